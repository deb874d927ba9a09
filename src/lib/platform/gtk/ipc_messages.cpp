/*
 * Turns a page's script message into an IPC HTTP request, runs it through the window host's
 * invoke, and sends the translated answer back as the message's reply. on_message reads the path,
 * headers and body, then checks the path and translates the request. Any failure is answered at
 * once with a 400-style error. A call that goes on to the host is wrapped in a shared
 * PendingReply, and the reply and its JS context are handed back to the main context. Every path
 * through on_message settles the reply exactly once.
 */
#include "platform/gtk/ipc_messages.h"

#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/browser_window.h"
#include "platform/ipc_request.h"

namespace sorv::platform::gtk {
namespace {

// ---- reading the page's message ------------------------------------------------

std::string string_property(JSCValue* object, const char* name) {
  // The returned value is a new reference even when the property is missing (undefined), so it is
  // unreffed on every path; any non-string gives "".
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw != nullptr ? raw : "";
    g_free(raw);
  }
  g_object_unref(value);
  return text;
}

void read_headers(JSCValue* message, IpcHttpRequest& http) {
  JSCValue* headers = jsc_value_object_get_property(message, "headers");
  if (jsc_value_is_object(headers)) {
    // enumerate_properties yields NULL for an object with no enumerable properties, which the
    // loop's first test covers. Every value is stringified, so a number header 5 becomes "5".
    gchar** names = jsc_value_object_enumerate_properties(headers);
    for (gchar** name = names; name != nullptr && *name != nullptr; ++name) {
      JSCValue* value = jsc_value_object_get_property(headers, *name);
      char* text = jsc_value_to_string(value);
      http.headers.emplace_back(*name, text != nullptr ? text : "");
      g_free(text);
      g_object_unref(value);
    }
    g_strfreev(names);
  }
  g_object_unref(headers);
}

// The body is a string (see message_body_bytes); an absent body is empty.
bool read_body(JSCValue* message, IpcHttpRequest& http) {
  JSCValue* body = jsc_value_object_get_property(message, "body");
  // Only a missing body counts as readable from the start; a number or an object body leaves ok
  // false, and the message is refused as not a bridge call.
  bool ok = jsc_value_is_undefined(body) || jsc_value_is_null(body);
  if (jsc_value_is_string(body)) {
    std::string type;
    // The header name is matched without regard to case, and the last matching header wins.
    for (const auto& [name, value] : http.headers)
      if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0) type = value;
    GBytes* utf8 = jsc_value_to_string_as_bytes(body);
    gsize size = 0;
    const char* text = static_cast<const char*>(g_bytes_get_data(utf8, &size));
    // A body that message_body_bytes cannot decode for this content type comes back empty, which
    // makes the whole message unreadable.
    auto bytes = message_body_bytes(type, std::string_view(text != nullptr ? text : "", size));
    g_bytes_unref(utf8);
    if (bytes) http.body = std::move(*bytes);
    ok = bytes.has_value();
  }
  g_object_unref(body);
  return ok;
}

// ---- answering ---------------------------------------------------------------

JSCValue* reply_value(JSCContext* context, const IpcHttpAnswer& answer) {
  std::string text = message_body_text(answer);
  GBytes* utf8 = g_bytes_new(text.data(), text.size());
  // Built from bytes with an explicit length, so text holding a NUL byte is not cut short.
  JSCValue* body = jsc_value_new_string_from_bytes(context, utf8);
  g_bytes_unref(utf8);
  JSCValue* status = jsc_value_new_number(context, answer.status);
  JSCValue* type = jsc_value_new_string(context, answer.content_type.c_str());
  JSCValue* reply = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_set_property(reply, "status", status);
  jsc_value_object_set_property(reply, "contentType", type);
  jsc_value_object_set_property(reply, "body", body);
  // The reply object holds its own references to the three property values, so the locals are
  // released.
  for (JSCValue* part : {body, status, type}) g_object_unref(part);
  return reply;
}

void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, IpcHttpAnswer answer) {
  JSCValue* value = reply_value(context, answer);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// One call between the page and the bridge. The bridge's responder may run on
// any thread and may be copied; the reply and its script context are only
// touched, and only released, on the GTK thread. A call that is dropped without
// an answer is still settled, so the page never waits forever.
class PendingReply {
 public:
  // Takes its own references, so the reply and context outlive the signal handler until post's
  // callback drops them.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    // Never answered: the page still gets a 400 reply instead of waiting.
    if (reply_ != nullptr) post(reply_, context_, error_answer(400, "the call ended without an answer"));
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(IpcHttpAnswer answer) {
    // Clearing reply_ makes any second answer, and the destructor's fallback, do nothing.
    WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
    if (reply != nullptr) post(reply, context_, std::move(answer));
  }

 private:
  struct Delivery {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    IpcHttpAnswer answer;
  };
  // Takes over the reply's and the context's references.
  static void post(WebKitScriptMessageReply* reply, JSCContext* context, IpcHttpAnswer answer) {
    // With a null context this targets the default main context: the callback runs at once when
    // the caller already owns that context, and is queued for the loop otherwise.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          // The unique_ptr frees the Delivery once the reply is sent and both references are
          // dropped.
          std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
          send_reply(delivery->reply, delivery->context, std::move(delivery->answer));
          webkit_script_message_reply_unref(delivery->reply);
          g_object_unref(delivery->context);
          return G_SOURCE_REMOVE;
        },
        new Delivery{reply, context, std::move(answer)}, nullptr);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer view) {
  JSCContext* context = jsc_value_get_context(message);
  // Null once the view's window is gone; the page still gets an answer.
  const BrowserWindow* window = BrowserWindow::from_view(WEBKIT_WEB_VIEW(view));
  if (window == nullptr) {
    send_reply(reply, context, error_answer(400, "the window is gone"));
    return TRUE;
  }
  IpcHttpRequest http;
  http.method = "POST";
  bool readable = jsc_value_is_object(message);
  if (readable) {
    http.path = string_property(message, "path");
    read_headers(message, http);
    readable = read_body(message, http);
  }
  if (!readable || !is_ipc_path(http.path)) {
    send_reply(reply, context, error_answer(400, "not a bridge call"));
    return TRUE;
  }
  // The handler lives only in the main frame's world, so the view's own page
  // is the caller: the same rule as for the scheme decides whether it is ours.
  http.page_url = window->page_url();
  auto translated = to_invoke_request(http);
  if (auto* failure = std::get_if<IpcRequestError>(&translated)) {
    send_reply(reply, context, error_answer(failure->status, failure->message));
    return TRUE;
  }
  // Holding the host by shared_ptr keeps it alive for the duration of this call.
  std::shared_ptr<const WindowHost> host = window->host();
  if (!host->invoke) {
    send_reply(reply, context, error_answer(400, "the bridge is not ready"));
    return TRUE;
  }
  // Shared because the responder may be copied; the call is settled when the last copy is
  // destroyed, with an answer or with the fallback error.
  auto call = std::make_shared<PendingReply>(reply, context);
  host->invoke(std::get<bridge::InvokeRequest>(std::move(translated)),
               [call](bridge::InvokeResponse response) { call->answer(to_http_answer(response)); });
  // TRUE on every path tells the engine that this handler owns the reply.
  return TRUE;
}

}  // namespace

void register_ipc_messages(WebKitUserContentManager* manager, WebKitWebView* view) {
  // A null world name registers the handler in the default (main) world only.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kIpcMessageHandler,
                                                                         nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kIpcMessageHandler;
  // The detailed signal name limits the handler to this message name; connect_object drops the
  // connection once the view is finalized.
  g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(on_message), view, GConnectFlags(0));
}

}  // namespace sorv::platform::gtk
