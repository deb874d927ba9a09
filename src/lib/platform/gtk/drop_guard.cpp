/*
 * Installs the embedded drop-guard script into the view's content manager, so it runs in the top
 * frame before any of the page's own scripts.
 */
#include "platform/gtk/drop_guard.h"

#include <string_view>

namespace sorv::embedded {
extern const std::string_view script_drop_guard;  // drop_guard.js
}

namespace sorv::platform::gtk {

void refuse_unclaimed_file_drops(WebKitWebView* view) {
  WebKitUserScript* script =
      webkit_user_script_new(embedded::script_drop_guard.data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  // The content manager holds its own reference to the script, so the one from
  // webkit_user_script_new is dropped here.
  webkit_user_script_unref(script);
}

}  // namespace sorv::platform::gtk
