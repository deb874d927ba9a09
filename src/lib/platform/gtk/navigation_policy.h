#pragma once
// Holds the browser view to the application's pages: whatever the navigation
// rule does not allow the window to show is never shown in it, neither the
// answer of such an address nor, when it cannot be reached, the engine's error
// page about it. The page that was there stays, working.

#include <webkit2/webkit2.h>

#include "platform/navigation_rule.h"

namespace sorv::platform::gtk {

void keep_to_app_pages(WebKitWebView* view, NavigationRule rule);

}  // namespace sorv::platform::gtk
