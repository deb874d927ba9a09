#pragma once
// Who makes a bridge call from a window: the page its view shows at the time
// of the call, and the window's own label, which the grants are matched on.

#include <string>

#include "bridge/wire.h"
#include "platform/app_origin.h"
#include "platform/gtk/browser_window.h"

namespace sorv::platform::gtk {

inline bridge::wire::Caller window_caller(const BrowserWindow& window) {
  // Each window holds one browser view, labelled like the window.
  return bridge::wire::Caller{window.page_url(), std::string(kAppOrigin), window.label(), window.label()};
}

}  // namespace sorv::platform::gtk
