#pragma once
// The browser engine's context shared by the application's views.

#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/gobject_ref.h"

namespace sorv::platform::gtk {

// Keeps local storage, cookies and caches under `data_directory`, so they
// survive a restart; without a folder the data lives in memory only.
GRef<WebKitWebContext> make_web_context(const std::string& data_directory);

}  // namespace sorv::platform::gtk
