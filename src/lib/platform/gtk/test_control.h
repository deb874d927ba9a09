#pragma once
// What the test executable adds to the desktop platform: a control socket
// for the GUI tests and a page of the test's own in place of the embedded
// front end. Only the test executable links test_control.cpp; the shipped
// program links test_control_off.cpp, which adds nothing, so none of this
// code is in the program a shop runs.

#include <memory>
#include <optional>
#include <string>

namespace sorv::platform::gtk {

class GtkPlatform;

// Test-only extras that the platform holds while its loop runs.
class TestControl {
 public:
  virtual ~TestControl() = default;
};

// Opens the control socket that SORV_TEST_CONTROL names; none without it.
std::unique_ptr<TestControl> start_test_control(GtkPlatform& platform);
// The address that SORV_TEST_PAGE names, loaded instead of the front end.
std::optional<std::string> test_page();
// The label that SORV_TEST_WINDOW_LABEL gives the window instead of "main".
std::optional<std::string> test_window_label();

}  // namespace sorv::platform::gtk
