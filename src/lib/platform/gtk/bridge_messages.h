#pragma once
// The window's message road for bridge calls with JSON on both sides: a
// script message handler with replies, living in a script world of its own.
// Only the bridge's script, injected into the top frame alone, runs in that
// world, so no frame of the page (a foreign one least of all) can reach the
// handler; the page's own code hands it calls through DOM events on its
// document, which a frame of another origin cannot dispatch. Each call is
// then checked, like the scheme's, by the view's page address at the time of
// the call. Calls with raw bytes either way keep to the scheme.

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

// Adds the handler and the bridge's script to the view's content manager.
void attach_bridge_messages(WebKitUserContentManager* manager, WebKitWebView* view);

}  // namespace sorv::platform::gtk
