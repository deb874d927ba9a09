#pragma once
// Files that the application's pages save through a download link go
// straight into the Download folder; downloads from any other page are
// refused. Failures are reported to the page's console.

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

void handle_downloads(WebKitWebContext* context);

}  // namespace sorv::platform::gtk
