#pragma once
// Files dragged onto the window from outside. The engine would open a file
// dropped on the page in place of the application, or type its address into
// the text field under the pointer; instead the window refuses a file drop
// that no handler of the page takes (a handler takes one by cancelling the
// drag events, as HTML drag and drop does). Addresses dragged in (a link from
// a browser) are refused the same way. A file field still takes files, and
// text, and drags of the page's own elements, are left as they are.

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

void refuse_unclaimed_file_drops(WebKitWebView* view);

}  // namespace sorv::platform::gtk
