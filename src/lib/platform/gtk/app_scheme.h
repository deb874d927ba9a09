#pragma once
// The window's own URI scheme, "sorv://app/": embedded files for every path,
// and bridge calls for POST /ipc/<command>.

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

// Registers the scheme on the context and marks it secure and CORS-enabled,
// so pages served from it keep local storage and may call the merchant service.
void register_app_scheme(WebKitWebContext* context);

}  // namespace sorv::platform::gtk
