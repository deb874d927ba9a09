// Runs in the bridge's world of the top frame. A call event that it takes is
// cancelled, which tells the page's client that the road is there; the reply
// goes back as an event the page's client listens for.
(() => {
  const handler = window.webkit.messageHandlers.sorvBridge;
  const reply = (text) => document.dispatchEvent(new CustomEvent('sorv-bridge-reply', { detail: text }));
  document.addEventListener('sorv-bridge-call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    event.preventDefault();
    const id = text.slice(0, text.indexOf('\n'));
    handler.postMessage(text).then(reply, (error) => reply(id + '\n500\n' + JSON.stringify(String(error))));
  });
})();
