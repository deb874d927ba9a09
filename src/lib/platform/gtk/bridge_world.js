// Runs in the bridge's world of the top frame. A call event that it takes is
// cancelled, which tells the page's client that the road is there. The reply
// goes back to that client alone: a call's id is "<caller>.<number>", and the
// reply is the event "sorv-bridge-reply:<caller>", which only the client that
// chose <caller> listens for.
(() => {
  const handler = window.webkit.messageHandlers.sorvBridge;
  const reply = (id, text) => {
    const dot = id.indexOf('.');
    const caller = dot < 0 ? id : id.slice(0, dot);
    document.dispatchEvent(new CustomEvent('sorv-bridge-reply:' + caller, { detail: text }));
  };
  document.addEventListener('sorv-bridge-call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    event.preventDefault();
    const id = text.slice(0, text.indexOf('\n'));
    handler.postMessage(text).then(
      (answer) => reply(id, answer),
      (error) => reply(id, id + '\n500\n' + JSON.stringify(String(error))),
    );
  });
})();
