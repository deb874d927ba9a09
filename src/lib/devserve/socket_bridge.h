#pragma once
// Development mode's bridge socket: one WebSocket per page at /ipc-socket that
// carries the page's JSON calls, several in flight at once, answered by id in
// the channel form of bridge/wire. The page's token is offered at the upgrade
// as the subprotocol "sorv-token.<token>" beside "sorv-bridge", never in the
// address; Host and Origin are checked as for every other request. libsoup
// speaks the protocol (handshake, framing, UTF-8 and close checks, pings).

#include <libsoup/soup.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "devserve/loop.h"
#include "devserve/routes.h"

namespace sorv::devserve {

inline constexpr std::string_view kSocketPath = "/ipc-socket";
inline constexpr const char* kSocketProtocol = "sorv-bridge";

// A request for the socket's path that asks to become a WebSocket.
bool is_socket_upgrade(const Request& request);

// Whether the upgrade is one this server takes: a GET that offers the bridge's
// protocol and, as a protocol of its own, "sorv-token." with the right token.
bool acceptable_upgrade(const RouteContext& context, const Request& request);

// The open bridge sockets of one server; used on the loop's thread only.
class BridgeSockets {
 public:
  BridgeSockets(const RouteContext& context, std::shared_ptr<Mailbox> mailbox)
      : context_(context), mailbox_(std::move(mailbox)) {}
  ~BridgeSockets() { end_all(); }
  BridgeSockets(const BridgeSockets&) = delete;
  BridgeSockets& operator=(const BridgeSockets&) = delete;

  // Serves the calls of a socket that has just been opened, until either
  // side closes it.
  void adopt(SoupWebsocketConnection* connection);
  std::size_t open_count() const { return open_.size(); }
  // Asks every socket to close ("going away"), as the server stops.
  void close_all();
  // Ends the sockets that are still there without waiting for their peers.
  void end_all();

  struct Socket;

 private:
  void forget(Socket* socket);

  const RouteContext& context_;
  std::shared_ptr<Mailbox> mailbox_;
  std::unordered_map<Socket*, std::shared_ptr<Socket>> open_;
};

}  // namespace sorv::devserve
