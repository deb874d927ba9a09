#pragma once
// The window's fast road for bridge calls: a script message handler with
// replies. The page posts {path, headers, body} with the path and headers it
// would send to the scheme's POST /ipc/<command>, and is answered {status,
// contentType, body} from the same translation, without the engine's fetch
// machinery. The engine hands byte arrays over as plain objects, so bodies
// travel as strings (see message_body_bytes).

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

// Name under which the page finds the handler: window.webkit.messageHandlers.sorvIpc.
inline constexpr char kIpcMessageHandler[] = "sorvIpc";

// Registers the handler in the page's main world of `manager` and answers its
// messages for the window that owns `view`. The connection ends with the view.
void register_ipc_messages(WebKitUserContentManager* manager, WebKitWebView* view);

}  // namespace sorv::platform::gtk
