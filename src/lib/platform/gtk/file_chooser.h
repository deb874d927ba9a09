#pragma once
// <input type="file"> in the window's pages: the toolkit's file chooser, a
// modal dialog of the window, filtered to the types the input accepts.

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

void handle_file_choice(WebKitWebView* view);

}  // namespace sorv::platform::gtk
