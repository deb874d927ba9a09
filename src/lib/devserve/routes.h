#pragma once
// What the development server answers to one request, apart from the socket.

#include <atomic>
#include <string>

#include "bridge/wire.h"
#include "devserve/dev_server.h"
#include "devserve/http_io.h"

namespace sorv::devserve {

struct RouteContext {
  const DevBackend& backend;
  std::string token;
  std::string host;    // "127.0.0.1:PORT"
  std::string origin;  // "http://127.0.0.1:PORT"
  const std::atomic<bool>& stopping;
};

// Whether the request may be served at all: Host names this server, and an
// Origin, when sent, is this server's. Checked before the body is read.
bool from_this_server(const RouteContext& context, const HttpRequest& request);

// Whether a bridge call carries the right token.
bool carries_token(const RouteContext& context, const HttpRequest& request);

bool is_bridge_call(const HttpRequest& request);

// Answers the request; a bridge call's body is moved into the call.
HttpResponse answer(const RouteContext& context, HttpRequest& request);

// The caller of every bridge call that passed the checks on the head.
bridge::wire::Caller page_caller(const RouteContext& context);

// The page with the token's meta element placed first in its head.
std::string with_token_meta(const std::string& html, const std::string& token);

}  // namespace sorv::devserve
