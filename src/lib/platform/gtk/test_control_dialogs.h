#pragma once
// The test control's look at the dialogs open over the application's
// windows, as a user sees them: title, text, buttons, entry. Test executable
// only, like the rest of the test control.

#include <nlohmann/json.hpp>
#include <string>

namespace sorv::platform::gtk {

// [{"xid", "title", "text", "buttons": [...], "entry": text or null}, ...]
nlohmann::json open_dialogs();
// Clicks the button labelled `label` in the open dialog that has one.
bool press_dialog_button(const std::string& label);

}  // namespace sorv::platform::gtk
