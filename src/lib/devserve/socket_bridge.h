#pragma once
// Development mode's bridge socket: one WebSocket per page at /ipc-socket that
// carries the page's JSON calls, several in flight at once, answered by id in
// the channel form of bridge/wire. The page's token is offered at the upgrade
// as the subprotocol "sorv-token.<token>" beside "sorv-bridge", never in the
// address; Host and Origin are checked as for every other request.

#include "devserve/http_io.h"
#include "devserve/routes.h"

namespace sorv::devserve {

inline constexpr std::string_view kSocketPath = "/ipc-socket";

// A GET of the socket's path that asks to become a WebSocket.
bool is_socket_upgrade(const HttpRequest& request);

// Whether the upgrade is one this server takes: version 13, a key, and the
// bridge's protocol with the right token among the offered ones.
bool acceptable_upgrade(const RouteContext& context, const HttpRequest& request);

// Answers the handshake, then serves the socket's calls until either side
// closes it or the server stops.
void serve_bridge_socket(int fd, SocketReader& reader, const RouteContext& context,
                         const HttpRequest& upgrade);

}  // namespace sorv::devserve
