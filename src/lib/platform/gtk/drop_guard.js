// Listens on window in the bubbling phase, so the page's own handlers have
// had their say (and set defaultPrevented) first. While a drag moves, the
// engine shows a file from the desktop as an address list ("text/uri-list"),
// not yet as "Files"; addresses dragged in are refused alike, since the
// engine's only use for them would be to open them in place of the page.
(function () {
  var carried = ['Files', 'text/uri-list'];
  function unclaimed(event) {
    if (event.defaultPrevented || !event.dataTransfer) return false;
    var types = Array.prototype.slice.call(event.dataTransfer.types);
    if (!carried.some(function (type) { return types.indexOf(type) >= 0; })) return false;
    var target = event.target;
    return !(target instanceof HTMLInputElement && target.type === 'file');
  }
  function refuse(event) {
    if (!unclaimed(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'none';
  }
  window.addEventListener('dragenter', refuse);
  window.addEventListener('dragover', refuse);
  window.addEventListener('drop', function (event) {
    if (unclaimed(event)) event.preventDefault();
  });
})();
