#include "platform/gtk/drop_guard.h"

namespace sorv::platform::gtk {
namespace {

// Listens on window in the bubbling phase, so the page's own handlers have
// had their say (and set defaultPrevented) first. While a drag moves, the
// engine shows a file from the desktop as an address list ("text/uri-list"),
// not yet as "Files"; addresses dragged in are refused alike, since the
// engine's only use for them would be to open them in place of the page.
constexpr char kDropGuardScript[] = R"JS((function () {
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
})();)JS";

}  // namespace

void refuse_unclaimed_file_drops(WebKitWebView* view) {
  WebKitUserScript* script = webkit_user_script_new(kDropGuardScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

}  // namespace sorv::platform::gtk
