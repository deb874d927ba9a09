#include "platform/gtk/downloads.h"

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "core/paths.h"
#include "platform/download_target.h"
#include "platform/gtk/browser_window.h"

namespace sorv::platform::gtk {
namespace {

constexpr char kStateKey[] = "sorv-download";
// A data address of a whole picture is long; the console gets its start.
constexpr std::size_t kShownAddress = 120;

// What one download of ours has done so far.
struct DownloadState {
  std::string name;       // the file's name in the Download folder, once reserved
  std::string path;       // and its path
  bool reported = false;  // the page has been told already
};

DownloadState& state_of(WebKitDownload* download) {
  auto* state = static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), kStateKey));
  if (state == nullptr) {
    state = new DownloadState();
    g_object_set_data_full(G_OBJECT(download), kStateKey, state,
                           [](gpointer p) { delete static_cast<DownloadState*>(p); });
  }
  return *state;
}

std::string js_text(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string address_of(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  std::string address = uri != nullptr ? uri : "";
  if (address.size() > kShownAddress) address = address.substr(0, kShownAddress) + "…";
  return address;
}

// The page learns of it the way it learns of its own failures: an error in
// its console. Standard error gets it too, for whoever started the program.
void report(WebKitDownload* download, const std::string& label, const std::string& subject,
            const std::string& reason) {
  DownloadState& state = state_of(download);
  if (state.reported) return;
  state.reported = true;
  std::fprintf(stderr, "%s %s: %s\n", label.c_str(), subject.c_str(), reason.c_str());
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return;
  std::string script =
      "console.error(" + js_text(label) + ", " + js_text(subject) + ", " + js_text(reason) + ")";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void fail(WebKitDownload* download, const std::string& subject, const std::string& reason) {
  report(download, "下载失败:", subject, reason);
  webkit_download_cancel(download);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  std::string name = download_file_name(suggested != nullptr ? suggested : "");
  auto folder = paths::ensure_download_dir();
  if (!folder) {
    fail(download, name, folder.error().message);
    return TRUE;
  }
  auto reserved = reserve_download_file(folder.value(), name);
  if (!reserved) {
    fail(download, name, reserved.error().message);
    return TRUE;
  }
  DownloadState& state = state_of(download);
  state.path = reserved.value();
  state.name = state.path.substr(state.path.rfind('/') + 1);
  // The empty file is our reservation of the name; the download fills it.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, reserved.value().c_str());
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  DownloadState& state = state_of(download);
  // A half-written file is of no use to anyone, and the name is free again.
  if (!state.path.empty()) ::unlink(state.path.c_str());
  std::string subject = state.name.empty() ? address_of(download) : state.name;
  report(download, "下载失败:", subject, error != nullptr ? error->message : "unknown error");
}

// The window must show the application, and the address must be a blob the
// application's own origin made: a data: address or one elsewhere may come
// from any frame inside the page.
bool started_by_app_page(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr || BrowserWindow::from_view(view) == nullptr) return false;
  const char* page = webkit_web_view_get_uri(view);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* address = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return page != nullptr && is_app_page(page) && address != nullptr && is_app_blob(address);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  if (!started_by_app_page(download)) {
    report(download, "下载被拒绝:", address_of(download), "only the application's own pages may save files");
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

void handle_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace sorv::platform::gtk
