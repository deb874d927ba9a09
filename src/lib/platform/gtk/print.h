#pragma once
// Printing from the window's pages: a frame's print() prints that frame's
// document through the toolkit's print dialog, with the window as its parent.

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

void handle_printing(WebKitWebView* view);

}  // namespace sorv::platform::gtk
