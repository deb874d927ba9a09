// The shipped program's side of the test extras: there are none.
#include "platform/gtk/test_control.h"

namespace sorv::platform::gtk {

std::unique_ptr<TestControl> start_test_control(GtkPlatform&) { return nullptr; }
std::optional<std::string> test_page() { return std::nullopt; }
std::optional<std::string> test_window_label() { return std::nullopt; }

}  // namespace sorv::platform::gtk
