// Listens on window in the bubbling phase, so handlers on the page (the
// process service's script on the body among them) run first and can cancel.
(function () {
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  function token() {
    var meta = document.querySelector('meta[name="sorv-bridge-token"]');
    return meta ? meta.getAttribute('content') : null;
  }
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try { url = new URL(link.href); } catch (e) { return; }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    var headers = { 'Content-Type': 'application/json' };
    var t = token();
    if (t) headers['X-Bridge-Token'] = t;
    fetch('/ipc/' + encodeURIComponent('plugin:opener|open_url'), {
      method: 'POST', headers: headers, body: JSON.stringify({ url: link.href })
    }).catch(function () {});
  });
})();
