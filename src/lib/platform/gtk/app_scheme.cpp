/*
 * Serves the window's sorv scheme. handle_request splits the address itself, then either gives the
 * path to the host's asset server on a worker thread or turns a call path into a bridge call.
 * Answers other than not found go through finish, which wraps the bytes in a memory stream with
 * no-store caching. A call first gathers its method, headers and body into an IpcJob, reading the
 * body without waiting where it can; dispatch then translates and invokes it, and PendingCall
 * carries the answer back to the GTK thread and settles the request even when the responder is
 * dropped.
 */
#include "platform/gtk/app_scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "bridge/wire.h"
#include "platform/app_origin.h"
#include "platform/gtk/bridge_caller.h"
#include "platform/gtk/browser_window.h"
#include "platform/gtk/gobject_ref.h"
#include "platform/gtk/main_thread_queue.h"

namespace sorv::platform::gtk {
namespace {

using bridge::wire::Answer;

// Size of each asynchronous read of a call's body once no more can be read without waiting.
constexpr gsize kBodyChunk = 256 * 1024;

void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type,
            bridge::Bytes body) {
  // The body moves to the heap and is freed by the GBytes free function when the last reference
  // goes, so the stream may outlive this call.
  auto* owned = new bridge::Bytes(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<bridge::Bytes*>(p); }, owned);
  auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  auto response = GRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  // Drops only this function's reference; the memory stream keeps its own.
  g_bytes_unref(bytes);
  // The engine puts the standard reason phrase to the status.
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  // The engine takes the response's type from the header map when there is
  // one, whatever was set on the response itself: the map must carry it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_answer(WebKitURISchemeRequest* request, Answer answer) {
  finish(request, answer.status, answer.content_type, std::move(answer.body));
}

void finish_not_found(WebKitURISchemeRequest* request) {
  // Not found reaches the page as a failed load, not as a 404 response.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// ---- embedded files: unpacked off the GTK thread, answered on it ----------

struct AssetJob {
  std::shared_ptr<const WindowHost> host;
  std::string path;
  std::optional<config::ServedAsset> asset;
};

void serve_asset(WebKitURISchemeRequest* request, std::shared_ptr<const WindowHost> host, std::string path) {
  // The job becomes the task's data and is deleted by the destroy function when the task is
  // finalised.
  auto* job = new AssetJob{std::move(host), std::move(path), std::nullopt};
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // Adopts the reference taken on the request as callback data, so it is released when this
        // callback returns.
        auto pending = GRef<WebKitURISchemeRequest>::adopt(static_cast<WebKitURISchemeRequest*>(data));
        auto* done = static_cast<AssetJob*>(g_task_get_task_data(G_TASK(result)));
        if (!done->asset) return finish_not_found(pending.get());
        finish(pending.get(), 200, done->asset->content_type, std::move(done->asset->body));
      },
      g_object_ref(request));
  g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<AssetJob*>(p); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    auto* work = static_cast<AssetJob*>(data);
    // A host without an asset server leaves the asset empty, which the callback answers as not
    // found.
    if (work->host->serve_asset) work->asset = work->host->serve_asset(work->path);
    g_task_return_boolean(t, TRUE);
  });
  // The running task holds its own reference until it completes.
  g_object_unref(task);
}

// ---- bridge calls ------------------------------------------------------------

// One call between the page and the bridge. The bridge's responder may run on
// any thread and may be copied; the scheme request is only touched, and only
// released, on the GTK thread. A call that is dropped without an answer is
// still settled, so the page never waits forever.
class PendingCall {
 public:
  explicit PendingCall(WebKitURISchemeRequest* request) : request_(request) { g_object_ref(request_); }
  ~PendingCall() {
    // A null request means answer() has already run.
    if (request_ == nullptr) return;
    // A call dropped without an answer is settled with 400, so the page does not wait forever.
    post_answer(request_, bridge::wire::refusal_answer(400, "the call ended without an answer"));
  }
  void answer(Answer answer) {
    // The exchange makes the answer happen once: a second answer, or the destructor, finds null
    // and does nothing.
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    if (request != nullptr) post_answer(request, std::move(answer));
  }

 private:
  struct Delivery {
    WebKitURISchemeRequest* request;
    Answer answer;
  };
  // Takes over the request's reference.
  static void post_answer(WebKitURISchemeRequest* request, Answer answer) {
    // The request's reference travels with the delivery and is released only after the answer is
    // finished on the main thread.
    run_on_main_thread([delivery = std::make_shared<Delivery>(Delivery{request, std::move(answer)})] {
      finish_answer(delivery->request, std::move(delivery->answer));
      g_object_unref(delivery->request);
    });
  }

  WebKitURISchemeRequest* request_;
};

struct IpcJob {
  GRef<WebKitURISchemeRequest> request;
  std::shared_ptr<const WindowHost> host;
  bridge::wire::Call call;
  bridge::wire::Caller caller;
  GRef<GInputStream> body;
};

void dispatch(std::unique_ptr<IpcJob> job) {
  // to_request may refuse the call; a refusal is answered at once, without the host.
  auto translated = bridge::wire::to_request(std::move(job->call), job->caller);
  if (auto* refusal = std::get_if<bridge::wire::Refusal>(&translated))
    return finish_answer(job->request.get(), bridge::wire::refusal_answer(*refusal));
  if (!job->host->invoke)
    return finish_answer(job->request.get(), bridge::wire::refusal_answer(400, "the bridge is not ready"));
  // Shared so that every copy of the responder holds the same call; when the last copy goes
  // without answering, the destructor sends the 400.
  auto call = std::make_shared<PendingCall>(job->request.get());
  job->host->invoke(std::get<bridge::InvokeRequest>(std::move(translated)),
                    [call](bridge::InvokeResponse response) {
                      call->answer(bridge::wire::to_answer(std::move(response)));
                    });
}

void read_body_chunk(std::unique_ptr<IpcJob> job);

void append(bridge::Bytes& body, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  body.insert(body.end(), bytes, bytes + size);
}

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the job that read_body_chunk released as callback data.
  std::unique_ptr<IpcJob> job(static_cast<IpcJob*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (chunk == nullptr) {
    g_clear_error(&error);
    return finish_answer(job->request.get(),
                         bridge::wire::refusal_answer(400, "failed to read the call's body"));
  }
  gsize size = 0;
  const void* bytes = g_bytes_get_data(chunk, &size);
  if (size > 0) append(job->call.body, bytes, size);
  g_bytes_unref(chunk);
  // A zero-length chunk marks the end of the stream, so the call is dispatched with the whole
  // body.
  if (size == 0) return dispatch(std::move(job));
  read_body_chunk(std::move(job));
}

// The engine usually hands the body over already in memory: take what can be
// read without waiting at once, and wait only for a stream that is not ready.
void read_body_chunk(std::unique_ptr<IpcJob> job) {
  GInputStream* stream = job->body.get();
  // Only a stream that can really be polled is read without blocking; any other goes straight to
  // the asynchronous read.
  if (G_IS_POLLABLE_INPUT_STREAM(stream) &&
      g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream))) {
    std::uint8_t buffer[64 * 1024];
    while (true) {
      GError* error = nullptr;
      gssize n = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(stream), buffer,
                                                          sizeof buffer, nullptr, &error);
      if (n == 0) return dispatch(std::move(job));
      if (n > 0) {
        append(job->call.body, buffer, static_cast<std::size_t>(n));
        continue;
      }
      // WOULD_BLOCK means no more data yet: the loop ends and the asynchronous read below waits,
      // then continues in on_body_chunk.
      bool would_block = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
      g_clear_error(&error);
      if (!would_block)
        return finish_answer(job->request.get(),
                             bridge::wire::refusal_answer(400, "failed to read the call's body"));
      break;
    }
  }
  // The job's ownership rides in the callback data until on_body_chunk takes it back.
  g_input_stream_read_bytes_async(stream, kBodyChunk, G_PRIORITY_DEFAULT, nullptr, on_body_chunk,
                                  job.release());
}

void collect_header(const char* name, const char* value, gpointer data) {
  static_cast<bridge::wire::Call*>(data)->headers.emplace_back(name, value);
}

void start_call(WebKitURISchemeRequest* request, const BrowserWindow& window, std::string path) {
  auto job = std::make_unique<IpcJob>();
  job->request = GRef<WebKitURISchemeRequest>::share(request);
  job->host = window.host();
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request without a method counts as a GET.
  job->call.method = method != nullptr ? method : "GET";
  job->call.target = std::move(path);
  job->caller = window_caller(window);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
    soup_message_headers_foreach(headers, collect_header, &job->call);
  job->body = GRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  // Without a body stream the call goes out at once with an empty body.
  if (!job->body) return dispatch(std::move(job));
  read_body_chunk(std::move(job));
}

void handle_request(WebKitURISchemeRequest* request, gpointer) {
  const BrowserWindow* window = BrowserWindow::from_view(webkit_uri_scheme_request_get_web_view(request));
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The address is split by hand: the toolkit's parser refuses a malformed
  // "%XX" outright, and the page would see a failed load instead of the
  // answer every other road gives.
  auto target = uri != nullptr ? app_target(uri) : std::nullopt;
  if (window == nullptr || !target) return finish_not_found(request);
  // The fragment is cut and the query kept: "/ipc/x?y#z" becomes "/ipc/x?y".
  std::string path(target->substr(0, target->find('#')));
  // Call paths go to the bridge; every other path is served as an embedded file.
  if (bridge::wire::is_call_path(path)) return start_call(request, *window, std::move(path));
  serve_asset(request, window->host(), std::move(path));
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), handle_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marks the scheme secure for the page's storage and calls, then allows CORS requests from it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace sorv::platform::gtk
