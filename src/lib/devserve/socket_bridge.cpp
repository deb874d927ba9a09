/*
 * Carries bridge calls over WebSocket connections on the loop's thread. is_socket_upgrade and
 * acceptable_upgrade judge the handshake; adopt then keeps each connection in open_ as a shared
 * Socket and connects its message and closed signals. Each text message is parsed as a channel
 * call, translated and passed to the backend. The reply may come from a worker thread, so it is
 * posted through the mailbox and sent only if the socket is still open. forget lets a connection
 * go; close_all and end_all end them with or without the closing handshake.
 */
#include "devserve/socket_bridge.h"

#include <exception>
#include <string>

#include "bridge/wire.h"
#include "devserve/token.h"

namespace sorv::devserve {
namespace {

// The token is offered as one subprotocol item: this prefix followed by the token itself.
constexpr std::string_view kTokenProtocol = "sorv-token.";
// JSON calls only; raw bodies go by POST.
constexpr guint64 kMaxMessage = 64u << 20;

std::string_view path_of(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

}  // namespace

// One open socket. Workers hold it while their calls run; the connection is
// let go on the loop's thread when the socket closes, so a late answer finds
// none and is dropped.
struct BridgeSockets::Socket {
  BridgeSockets* owner;
  SoupWebsocketConnection* connection;

  void send(const std::string& text) {
    if (connection == nullptr || soup_websocket_connection_get_state(connection) != SOUP_WEBSOCKET_STATE_OPEN)
      return;
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    soup_websocket_connection_send_message(connection, SOUP_WEBSOCKET_DATA_TEXT, bytes);
    g_bytes_unref(bytes);
  }

  void answer(std::string id, bridge::wire::Call call) {
    const RouteContext& context = owner->context_;
    // The shared reference from open_ goes into the reply. The Socket therefore outlives forget
    // for as long as a worker still holds the reply.
    auto self = owner->open_.at(this);
    auto mailbox = owner->mailbox_;
    auto reply = [self, mailbox, id](const bridge::wire::Answer& answer) {
      auto text = bridge::wire::channel_reply(id, answer);
      // channel_reply gives nothing for an answer it cannot carry as text, and that call then gets
      // a 400 instead.
      if (!text)
        text = bridge::wire::channel_reply(
            id, bridge::wire::refusal_answer(400, "this command answers bytes: call it by POST"));
      // send runs on the loop's thread; once the mailbox is closed, the task is dropped instead.
      mailbox->post([self, text = std::move(*text)] { self->send(text); });
    };
    auto translated = bridge::wire::to_request(std::move(call), page_caller(context));
    if (auto* refusal = std::get_if<bridge::wire::Refusal>(&translated))
      return reply(bridge::wire::refusal_answer(*refusal));
    auto respond = [reply](bridge::InvokeResponse response) {
      reply(bridge::wire::to_answer(std::move(response)));
    };
    // Every call must settle, even when the bridge itself fails to take it.
    try {
      context.backend.invoke(std::get<bridge::InvokeRequest>(std::move(translated)), respond);
    } catch (const std::exception& e) {
      respond(bridge::InvokeResponse::failure(e.what()));
    }
  }

  static void on_message(SoupWebsocketConnection* connection, gint type, GBytes* message, gpointer data) {
    auto* socket = static_cast<Socket*>(data);
    // Binary frames are not part of this channel, so the connection is closed rather than the
    // frame ignored.
    if (type != SOUP_WEBSOCKET_DATA_TEXT) {
      soup_websocket_connection_close(connection, SOUP_WEBSOCKET_CLOSE_UNSUPPORTED_DATA, nullptr);
      return;
    }
    // libsoup has checked that a text message is UTF-8.
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
    // A null data pointer, as for an empty message, is read as the empty string.
    auto channel = bridge::wire::parse_channel_call(std::string_view(bytes == nullptr ? "" : bytes, size));
    if (!channel) {
      soup_websocket_connection_close(connection, SOUP_WEBSOCKET_CLOSE_BAD_DATA, nullptr);
      return;
    }
    socket->answer(std::move(channel->id), std::move(channel->call));
  }

  static void on_closed(SoupWebsocketConnection*, gpointer data) {
    auto* socket = static_cast<Socket*>(data);
    socket->owner->forget(socket);
  }
};

bool is_socket_upgrade(const Request& request) {
  const std::string* upgrade = request.header("upgrade");
  return path_of(request.target) == kSocketPath && upgrade != nullptr &&
         soup_header_contains(upgrade->c_str(), "websocket");
}

bool acceptable_upgrade(const RouteContext& context, const Request& request) {
  const std::string* offered = request.header("sec-websocket-protocol");
  if (request.method != "GET" || offered == nullptr) return false;
  // Each offered protocol is one item of the list, compared whole.
  bool bridge = false, token = false;
  GSList* items = soup_header_parse_list(offered->c_str());
  for (GSList* at = items; at != nullptr; at = at->next) {
    // Both flags are needed. An item must equal the bridge protocol, or the prefix plus a matching
    // token, exactly, so a header holding only the token item is refused.
    const std::string_view item(static_cast<const char*>(at->data));
    if (item == kSocketProtocol) bridge = true;
    if (item.substr(0, kTokenProtocol.size()) == kTokenProtocol &&
        same_token(item.substr(kTokenProtocol.size()), context.token))
      token = true;
  }
  soup_header_free_list(items);
  return bridge && token;
}

void BridgeSockets::adopt(SoupWebsocketConnection* connection) {
  auto socket = std::make_shared<Socket>(Socket{this, connection});
  g_object_ref(connection);
  soup_websocket_connection_set_max_incoming_payload_size(connection, kMaxMessage);
  // The signals get the raw pointer, while the map entry keeps the Socket alive until forget
  // disconnects them.
  g_signal_connect(connection, "message", G_CALLBACK(Socket::on_message), socket.get());
  g_signal_connect(connection, "closed", G_CALLBACK(Socket::on_closed), socket.get());
  open_.emplace(socket.get(), std::move(socket));
}

void BridgeSockets::forget(Socket* socket) {
  auto it = open_.find(socket);
  if (it == open_.end()) return;
  SoupWebsocketConnection* connection = socket->connection;
  // Nulling the connection first makes any late send do nothing; erasing below drops only the
  // map's reference.
  socket->connection = nullptr;
  g_signal_handlers_disconnect_by_data(connection, socket);
  g_object_unref(connection);
  open_.erase(it);
}

void BridgeSockets::close_all() {
  // This only starts the closing handshake; entries leave open_ when each closed signal calls
  // forget.
  for (auto& [socket, held] : open_)
    if (soup_websocket_connection_get_state(socket->connection) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(socket->connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
}

void BridgeSockets::end_all() {
  while (!open_.empty()) {
    Socket* socket = open_.begin()->first;
    // The stream is referenced before forget, whose unref of the connection could free it, and
    // closed afterwards. Each pass erases one entry, so the loop ends.
    GIOStream* stream =
        G_IO_STREAM(g_object_ref(soup_websocket_connection_get_io_stream(socket->connection)));
    forget(socket);
    g_io_stream_close(stream, nullptr, nullptr);
    g_object_unref(stream);
  }
}

}  // namespace sorv::devserve
