// The shipped program's side of the test extras: there are none.
#include "platform/gtk/test_control.h"
#include "platform/gtk/test_hooks.h"

namespace sorv::platform::gtk {

std::unique_ptr<TestControl> start_test_control(GtkPlatform&) { return nullptr; }
std::optional<std::string> test_page() { return std::nullopt; }
std::optional<std::string> test_window_label() { return std::nullopt; }
bool answer_file_choice_for_test(WebKitFileChooserRequest*, GtkFileFilter*, const std::string&) {
  return false;
}
void print_for_test(WebKitPrintOperation*) {}

}  // namespace sorv::platform::gtk
