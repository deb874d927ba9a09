/*
 * Receives bridge calls that the page sends as JSON text through a script message handler with
 * replies, and answers each one on the same reply object. on_message turns the text into a channel
 * call, finds the window that owns the view, and translates the call with that window as the
 * caller. A refusal, or a host with no invoke, is answered at once. Any other call goes to the
 * host's invoke together with a PendingReply, which takes the first answer from any thread and
 * hands the sending to the GTK thread.
 */
#include "platform/gtk/bridge_messages.h"

#include <jsc/jsc.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/wire.h"
#include "platform/gtk/bridge_caller.h"
#include "platform/gtk/bridge_world_script.h"
#include "platform/gtk/browser_window.h"
#include "platform/gtk/main_thread_queue.h"

namespace sorv::platform::gtk {
namespace {

// The text passes to the engine without another copy of its own.
void send_text(WebKitScriptMessageReply* reply, JSCContext* context, std::string text) {
  // The heap string belongs to the GBytes. Its free function deletes the string when the last
  // reference to the bytes goes, so the text is not copied again on the way into the engine.
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// channel_reply gives nothing when an answer cannot travel as text. Such answers are replaced by a
// 400 refusal that points the page to the scheme.
std::string reply_text(const std::string& id, const bridge::wire::Answer& answer) {
  if (auto text = bridge::wire::channel_reply(id, answer)) return std::move(*text);
  return *bridge::wire::channel_reply(
      id, bridge::wire::refusal_answer(400, "this command answers bytes: call it through the scheme"));
}

// Falls back to the Answer overload with the same refusal, so both paths give the page one kind of
// error.
std::string reply_text(const std::string& id, bridge::InvokeResponse response) {
  if (auto text = bridge::wire::channel_reply(id, std::move(response))) return std::move(*text);
  return reply_text(
      id, bridge::wire::refusal_answer(400, "this command answers bytes: call it through the scheme"));
}

// One call between the page and the bridge. The bridge's responder may run on
// any thread and may be copied; the reply and its script context are only
// used, and only released, on the GTK thread: the references taken here pass
// whole to the delivery that runs there (a script context released on a
// worker tears down engine state from the wrong thread). A call that is
// dropped without an answer is still settled, so the page never waits forever.
class PendingReply {
 public:
  // Takes its own references, so the reply and the context outlive the signal handler that
  // returned TRUE while the call was still open.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::string id)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        id_(std::move(id)) {}
  // After a real answer reply_ is already null, so this failure is dropped. Otherwise it is the
  // answer that settles the call.
  ~PendingReply() { answer(bridge::InvokeResponse::failure("the call ended without an answer")); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Only the first answer counts.
  void answer(bridge::InvokeResponse response) {
    std::unique_ptr<Delivery> delivery;
    {
      std::lock_guard lock(mutex_);
      if (reply_ == nullptr) return;
      // Both references move out under the lock. A second answer racing this one sees null and
      // returns, so each reference is released exactly once.
      delivery.reset(new Delivery{std::exchange(reply_, nullptr), std::exchange(context_, nullptr), {}});
    }
    // The JSON is built outside the lock and off the GTK thread. Only sending and unref wait for
    // the main thread.
    delivery->text = reply_text(id_, std::move(response));
    // The unique_ptr becomes a shared_ptr so that the lambda stays copyable. The send and both
    // unrefs run together on the GTK thread.
    run_on_main_thread([done = std::shared_ptr<Delivery>(std::move(delivery))] {
      send_text(done->reply, done->context, std::move(done->text));
      webkit_script_message_reply_unref(done->reply);
      g_object_unref(done->context);
    });
  }

 private:
  struct Delivery {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::string text;
  };

  std::mutex mutex_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::string id_;
};

// The view arrives as the user data given in attach_bridge_messages. Each path returns TRUE,
// meaning this handler owns the reply.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer view) {
  // Anything but a string is refused with a plain error message, not with a JSON reply.
  if (!jsc_value_is_string(message)) {
    webkit_script_message_reply_return_error_message(reply, "not a bridge call");
    return TRUE;
  }
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty string can give null data. It is read as "" with size 0, so the parser sees an empty
  // call.
  auto channel = bridge::wire::parse_channel_call(std::string_view(data != nullptr ? data : "", size));
  g_bytes_unref(bytes);
  // A view that is not one of ours, or whose window was destroyed, has no back pointer and gets
  // the same refusal.
  const BrowserWindow* window = BrowserWindow::from_view(WEBKIT_WEB_VIEW(view));
  if (!channel || window == nullptr) {
    webkit_script_message_reply_return_error_message(reply, "not a bridge call");
    return TRUE;
  }
  JSCContext* context = jsc_value_get_context(message);
  // The caller is built from the page address at this moment, so a page that navigated away is
  // checked against its new address.
  auto translated = bridge::wire::to_request(std::move(channel->call), window_caller(*window));
  if (auto* refusal = std::get_if<bridge::wire::Refusal>(&translated)) {
    send_text(reply, context, reply_text(channel->id, bridge::wire::refusal_answer(*refusal)));
    return TRUE;
  }
  // The shared_ptr keeps the host alive for the whole call, even if the window goes away
  // meanwhile.
  std::shared_ptr<const WindowHost> host = window->host();
  if (!host->invoke) {
    send_text(reply, context,
              reply_text(channel->id, bridge::wire::refusal_answer(400, "the bridge is not ready")));
    return TRUE;
  }
  // The responder holds the only owner of the call. If the bridge drops every copy without
  // answering, the destructor sends the failure.
  auto call = std::make_shared<PendingReply>(reply, context, std::move(channel->id));
  // get_if has just ruled out Refusal, so the variant must hold an InvokeRequest.
  host->invoke(std::get<bridge::InvokeRequest>(std::move(translated)),
               [call](bridge::InvokeResponse response) { call->answer(std::move(response)); });
  return TRUE;
}

}  // namespace

void attach_bridge_messages(WebKitUserContentManager* manager, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler,
                                                                         kBridgeWorld);
  // The detailed signal name limits on_message to messages for this handler.
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  // g_signal_connect_object ends the connection when the view goes, so on_message never receives a
  // freed view.
  g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(on_message), view, GConnectFlags(0));
  WebKitUserScript* script = webkit_user_script_new_for_world(
      bridge_world_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace sorv::platform::gtk
