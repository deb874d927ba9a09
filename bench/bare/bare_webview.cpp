// The floor of the window bridge benchmark: a bare WebKitGTK program that
// answers a script message with a reply, the simplest road the toolkit offers
// between a page and its program, with nothing of the shell in between. The
// handler lives in the page's own world, is called with postMessage directly
// and answers on the GTK thread before it returns: no script world of its own,
// no events, no worker, no grants.
//
// A text message "<command>\n<JSON arguments>" is answered with the answer's
// JSON text, which the page parses: a path join answers "ab/cd", an SQL select
// the 1,000 rows of 1,000 characters that the benchmark's table holds.
//
// A script message carries no bytes (a Uint8Array reaches the program as an
// object with a key for each byte, after seconds; an ArrayBuffer as an empty
// object), so bytes take the toolkit's other road: a POST to the program's own
// "sorv" scheme, answered null on the GTK thread at once. One to /ipc/write is
// written beside $HOME/Downloads/sorv-bench-bare.bin first, synced and renamed
// into place as the shell writes a file; one to /ipc/road is only read. The
// scheme serves the blank page too.
//
// Once the page has loaded it reads scripts from its standard input, one a
// line, runs each as the body of an async function in that page and prints the
// JSON value it gives back on a line of its own, or {"error": text}; it ends
// when its input does. The benchmark keeps it running beside the real window
// and sends each program a short batch in turn.
//
//   bench_bare_webview < SCRIPTS

#include <fcntl.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the shell's select of the benchmark's table answers.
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

std::string answer_for(std::string_view command) {
  if (command == "plugin:path|join") return "\"ab/cd\"";
  if (command == "plugin:sql|select") return selected_rows();
  if (command == "plugin:sql|execute") return "[1,1]";
  if (command == "plugin:sql|load") return "\"sqlite:bench.db\"";
  return "null";
}

// As the shell writes a file: beside the target, synced, renamed over it.
void write_file(const void* data, std::size_t size) {
  const char* home = std::getenv("HOME");
  const std::string target = std::string(home != nullptr ? home : "/tmp") + "/Downloads/sorv-bench-bare.bin";
  const std::string temporary = target + ".part";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, at, size);
    if (n <= 0) break;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temporary.c_str(), target.c_str());
  int folder = ::open((target.substr(0, target.rfind('/'))).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// ---- the message handler ------------------------------------------------------

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  JSCContext* context = jsc_value_get_context(message);
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const std::string_view text(data != nullptr ? data : "", size);
  const std::string answer = answer_for(text.substr(0, text.find('\n')));
  g_bytes_unref(bytes);
  GBytes* out = g_bytes_new_static(answer.data(), answer.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, out);
  g_bytes_unref(out);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

// ---- the scheme -------------------------------------------------------------------

void finish(WebKitURISchemeRequest* request, const char* type, const std::string& body) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  g_bytes_unref(bytes);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void handle_scheme(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.rfind("/ipc/", 0) != 0)
    return finish(request, "text/html", "<!doctype html><html><head></head><body>bare</body></html>");
  std::vector<char> body;
  if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
    char buffer[64 * 1024];
    gssize n;
    while ((n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0)
      body.insert(body.end(), buffer, buffer + n);
    g_object_unref(stream);
  }
  if (path == "/ipc/write") write_file(body.data(), body.size());
  finish(request, "application/json", "null");
}

WebKitWebView* page = nullptr;

// One script a line on standard input, one JSON answer a line on standard
// output; the next line is read once the script has answered.
gboolean run_next(GIOChannel* input, GIOCondition, gpointer) {
  gchar* line = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(input, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  webkit_web_view_call_async_javascript_function(
      page, line, static_cast<gssize>(length), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          gchar* quoted = g_strescape(error != nullptr ? error->message : "script failed", nullptr);
          std::printf("{\"error\":\"%s\"}\n", quoted);
          g_free(quoted);
        } else {
          char* json = jsc_value_to_json(value, 0);
          std::printf("%s\n", json != nullptr ? json : "null");
          g_free(json);
          g_object_unref(value);
        }
        std::fflush(stdout);
        g_clear_error(&error);
        g_io_add_watch(static_cast<GIOChannel*>(data), GIOCondition(G_IO_IN | G_IO_HUP), run_next, data);
      },
      input);
  g_free(line);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "sorv", handle_scheme, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "sorv");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "sorv");

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(on_message), nullptr);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_FINISHED || page != nullptr) return;
                     page = v;
                     GIOChannel* input = g_io_channel_unix_new(0);
                     g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), run_next, input);
                   }),
                   nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "sorv://app/index.html");
  gtk_main();
  return 0;
}
