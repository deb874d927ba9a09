// A click on a link that targets "_blank" with an address beginning
// "http://", "https://", "mailto:" or "tel:" opens it through
// "plugin:shell|open". It listens on the page body, so it acts before the
// opener's script on window, which then sees the click cancelled.
(function () {
  var prefixes = ['http://', 'https://', 'mailto:', 'tel:'];
  function token() {
    var meta = document.querySelector('meta[name="sorv-bridge-token"]');
    return meta ? meta.getAttribute('content') : null;
  }
  function onClick(event) {
    if (event.defaultPrevented) return;
    var link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || link.target !== '_blank') return;
    var href = link.href;
    if (!prefixes.some(function (p) { return href.indexOf(p) === 0; })) return;
    event.preventDefault();
    var headers = { 'Content-Type': 'application/json' };
    var t = token();
    if (t) headers['X-Bridge-Token'] = t;
    fetch('/ipc/' + encodeURIComponent('plugin:shell|open'), {
      method: 'POST', headers: headers, body: JSON.stringify({ path: href })
    }).catch(function () {});
  }
  function attach() { document.body.addEventListener('click', onClick); }
  if (document.body) attach(); else document.addEventListener('DOMContentLoaded', attach);
})();
