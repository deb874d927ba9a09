#pragma once
// The page's alert(), confirm() and prompt() as dialogs of the application:
// titled like its window and with Chinese buttons ("确定", "取消"), where
// the engine's own would read "JavaScript - <address>" with the toolkit's
// buttons in whatever language the desktop runs.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

inline constexpr char kOkLabel[] = "确定";
inline constexpr char kCancelLabel[] = "取消";

// Dialogs of `view` open over `window` and take its title.
void use_app_script_dialogs(WebKitWebView* view, GtkWindow* window);

}  // namespace sorv::platform::gtk
