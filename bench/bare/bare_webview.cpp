// A bare WebKitGTK program with the bridge's transports and nothing of the
// shell behind them, for the window benchmark to set beside the real window:
// the "sorv" scheme answers POST /ipc/<command> from a worker thread (the body
// read as the shell reads it, the answer finished back on the GTK thread), and
// the shell's script message handler, in the bridge's own script world with
// the shell's own script, replies the same way. Each command answers a fixed
// JSON value, an SQL select the rows that the benchmark's table holds. It
// loads a blank page of its own, runs the script file given as its argument as
// the body of an async function, prints the JSON value the script gives back,
// and ends.
//
//   bench_bare_webview SCRIPT.js

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/bridge_world_script.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The worker hop of the shell: a few threads and a queue.
class Workers {
 public:
  explicit Workers(int count) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { loop(); });
  }
  void submit(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
};

Workers* workers = nullptr;

// What the shell's select of the benchmark's table answers: 1,000 rows of
// 1,000 characters.
const std::string& selected_rows() {
  static const std::string rows = [] {
    std::string text = "[";
    for (int id = 1; id <= 1000; ++id)
      text += (id > 1 ? ",{\"id\":" : "{\"id\":") + std::to_string(id) + ",\"body\":\"" +
              std::string(1000, 'x') + "\"}";
    return text + "]";
  }();
  return rows;
}

std::string answer_for(const std::string& command) {
  if (command.find("path%7Cjoin") != std::string::npos || command == "plugin:path|join") return "\"a/b\"";
  if (command.find("execute") != std::string::npos) return "[1,1]";
  if (command.find("select") != std::string::npos) return selected_rows();
  if (command.find("load") != std::string::npos) return "\"sqlite:sorv.db\"";
  return "null";
}

void on_main(std::function<void()> task) {
  auto* moved = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      moved, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// ---- the scheme ---------------------------------------------------------------

void finish(WebKitURISchemeRequest* request, const std::string& type, std::string body) {
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  g_bytes_unref(bytes);
  g_object_unref(stream);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void read_all(GInputStream* stream, Bytes& body) {
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) return;
    body.insert(body.end(), buffer, buffer + n);
  }
}

void handle_scheme(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.rfind("/ipc/", 0) != 0)
    return finish(request, "text/html", "<!doctype html><html><head></head><body>bare</body></html>");
  g_object_ref(request);
  auto body = std::make_shared<Bytes>();
  if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
    read_all(stream, *body);
    g_object_unref(stream);
  }
  workers->submit([request, path, body] {
    std::string answer = answer_for(path.substr(5));
    on_main([request, answer] {
      finish(request, "application/json", answer);
      g_object_unref(request);
    });
  });
}

// ---- the message handler ----------------------------------------------------------

// "<id>\n<path>\n<body>" answered "<id>\n200\n<answer>", as the shell's channel form.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  char* raw = jsc_value_to_string(message);
  std::string text = raw != nullptr ? raw : "";
  g_free(raw);
  const std::size_t first = text.find('\n');
  const std::string id = text.substr(0, first);
  const std::string path = text.substr(first + 1, text.find('\n', first + 1) - first - 1);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  webkit_script_message_reply_ref(reply);
  workers->submit([reply, context, id, path] {
    std::string answer = id + "\n200\n" + answer_for(path.substr(5));
    on_main([reply, context, answer] {
      GBytes* bytes = g_bytes_new(answer.data(), answer.size());
      JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  });
  return TRUE;
}

std::string script_body;

void run_script(WebKitWebView* view) {
  webkit_web_view_call_async_javascript_function(
      view, script_body.c_str(), static_cast<gssize>(script_body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          std::printf("{\"error\":\"%s\"}\n", error != nullptr ? error->message : "script failed");
        } else {
          char* json = jsc_value_to_json(value, 0);
          std::printf("%s\n", json != nullptr ? json : "null");
          g_free(json);
          g_object_unref(value);
        }
        std::fflush(stdout);
        g_clear_error(&error);
        gtk_main_quit();
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SCRIPT.js\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  script_body = text.str();
  gtk_init(&argc, &argv);
  workers = new Workers(4);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "sorv", handle_scheme, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "sorv");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "sorv");

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  using namespace sorv::platform::gtk;
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler,
                                                                         kBridgeWorld);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), nullptr);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      bridge_world_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) run_script(v);
                   }),
                   nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "sorv://app/index.html");
  gtk_main();
  return 0;
}
