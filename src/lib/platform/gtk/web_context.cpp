/*
 * Builds the WebKit context with website data kept on disk under the given folder, or in memory
 * when there is no folder to use. It also sets the preferred languages, registers the app scheme
 * and installs download handling.
 */
#include "platform/gtk/web_context.h"

#include "core/paths.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/downloads.h"

namespace sorv::platform::gtk {

GRef<WebKitWebContext> make_web_context(const std::string& data_directory) {
  WebKitWebsiteDataManager* data = nullptr;
  // If the folder cannot be made private, data falls back to memory. For example, "/home/u/.sorv"
  // gives cookies in "/home/u/.sorv/webview/cookies.sqlite".
  if (!data_directory.empty() && paths::ensure_private_dir(data_directory)) {
    const std::string base = data_directory + "/webview";
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                           (base + "/cache").c_str(), nullptr);
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
    webkit_cookie_manager_set_persistent_storage(cookies, (base + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  auto context = GRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data));
  // The context keeps its own hold on the manager, so the local reference is released here.
  g_object_unref(data);
  // The shop's language wherever the engine chooses words itself (form
  // validation, the Accept-Language of requests, navigator.language).
  const char* const languages[] = {"zh-CN", nullptr};
  webkit_web_context_set_preferred_languages(context.get(), languages);
  register_app_scheme(context.get());
  handle_downloads(context.get());
  return context;
}

}  // namespace sorv::platform::gtk
