#pragma once
// Holds the browser view to the application's pages: every navigation that
// the navigation rule refuses is stopped before the view leaves its page.

#include <webkit2/webkit2.h>

#include "platform/navigation_rule.h"

namespace sorv::platform::gtk {

void keep_to_app_pages(WebKitWebView* view, NavigationRule rule);

}  // namespace sorv::platform::gtk
