#pragma once
// What the development server answers to one request, apart from the HTTP
// library that carries it: the checks on the head (Host, Origin, token,
// methods, framing and size), the page files and the bridge calls.

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/wire.h"
#include "devserve/dev_server.h"

namespace sorv::devserve {

struct Request {
  std::string method;
  std::string target;                          // path percent-encoded, maybe with "?query"
  std::map<std::string, std::string> headers;  // names lower case; repeats joined with ", "
  bridge::Bytes body;

  const std::string* header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
  }
};

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  bridge::Bytes body;

  static Response text(int status, const std::string& body);
};

struct RouteContext {
  const DevBackend& backend;
  std::string token;
  std::string host;    // "127.0.0.1:PORT"
  std::string origin;  // "http://127.0.0.1:PORT"
};

// The largest body a bridge call may send (the installer, written by file);
// pages take none.
inline constexpr std::size_t kMaxBridgeBody = 256u << 20;

// Whether the request may be served at all: Host names this server, and an
// Origin, when sent, is this server's.
bool from_this_server(const RouteContext& context, const Request& request);

// Whether a bridge call carries the right token.
bool carries_token(const RouteContext& context, const Request& request);

bool is_bridge_call(const Request& request);

// Everything that can be refused on the head alone, before any body is read:
// a foreign Host or Origin, a call or socket without the token, a method that
// the path does not take, a body framed two ways or larger than the path
// takes. Nothing when the request may go on.
std::optional<Response> refusal_on_head(const RouteContext& context, const Request& head);

// The body's size as announced by Content-Length; nothing for a chunked body
// or none at all.
std::optional<std::size_t> announced_length(const Request& head);
bool announces_body(const Request& head);

// Answers a request that is not a bridge call: the page files, and OPTIONS.
Response answer_page(const RouteContext& context, const Request& request);

// A bridge call as the bridge takes it, or its refusal; the body is moved.
std::variant<bridge::InvokeRequest, Response> bridge_request(const RouteContext& context, Request& request);

Response from_wire(bridge::wire::Answer answer);

// The caller of every bridge call that passed the checks on the head.
bridge::wire::Caller page_caller(const RouteContext& context);

// The page with the token's meta element placed first in its head.
std::string with_token_meta(const std::string& html, const std::string& token);

}  // namespace sorv::devserve
