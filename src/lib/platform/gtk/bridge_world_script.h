#pragma once
// The bridge's own script world in the window: its name, the message
// handler's name, and the script that runs there (see bridge_messages.h).

namespace sorv::platform::gtk {

inline constexpr char kBridgeWorld[] = "sorv-bridge";
inline constexpr char kBridgeHandler[] = "sorvBridge";

// Runs in the bridge's world of the top frame. A call event that it takes is
// cancelled, which tells the page's client that the road is there; the reply
// goes back as an event the page's client listens for.
inline constexpr char kBridgeWorldScript[] = R"js((() => {
  const handler = window.webkit.messageHandlers.sorvBridge;
  const reply = (text) => document.dispatchEvent(new CustomEvent('sorv-bridge-reply', { detail: text }));
  document.addEventListener('sorv-bridge-call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    event.preventDefault();
    const id = text.slice(0, text.indexOf('\n'));
    handler.postMessage(text).then(reply, (error) => reply(id + '\n500\n' + JSON.stringify(String(error))));
  });
})();)js";

}  // namespace sorv::platform::gtk
