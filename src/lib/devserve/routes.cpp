/*
 * Decides what the server does with each request, working on plain Request and Response values.
 * refusal_on_head runs first, on the head alone, and checks Host and Origin, socket upgrades, the
 * bridge token, methods, and body framing and size. A request that passes is answered by
 * answer_page, which serves assets and OPTIONS, or by bridge_request, which turns it into a bridge
 * invocation made as page_caller. HTML pages get the token added by with_token_meta.
 */
#include "devserve/routes.h"

#include <libsoup/soup.h>

#include "core/text.h"
#include "devserve/socket_bridge.h"
#include "devserve/token.h"

namespace sorv::devserve {
namespace {

// Fifteen decimal digits stay below 10^15, which fits easily in a 64-bit size_t, so the loop in
// announced_length cannot overflow there.
constexpr std::size_t kMaxLengthDigits = 15;

// Cuts off the query and fragment: "/app.js?v=2" gives "/app.js".
std::string path_of(const std::string& target) { return target.substr(0, target.find_first_of("?#")); }

Response refusal(int status, const std::string& text, const char* allow = nullptr) {
  Response r = Response::text(status, text);
  if (allow != nullptr) r.headers.push_back({"Allow", allow});
  return r;
}

Response page_file(const RouteContext& context, const Request& request) {
  if (request.method != "GET" && request.method != "HEAD")
    return refusal(405, "only GET and HEAD are served here", "GET, HEAD, OPTIONS");
  auto served = context.backend.serve_asset(path_of(request.target));
  if (!served) return Response::text(404, "not found");
  Response r;
  r.content_type = served->content_type;
  r.headers.push_back({"X-Content-Type-Options", "nosniff"});
  if (served->content_type.rfind("text/html", 0) == 0) {
    // The page holds the token, so no cache may keep it.
    std::string html = with_token_meta(std::string(served->body.begin(), served->body.end()), context.token);
    r.body.assign(html.begin(), html.end());
    r.headers.push_back({"Cache-Control", "no-store"});
  } else {
    r.body = std::move(served->body);
    r.headers.push_back({"Cache-Control", "no-cache"});
  }
  return r;
}

}  // namespace

Response Response::text(int status, const std::string& body) {
  Response r;
  r.status = status;
  r.content_type = "text/plain; charset=utf-8";
  r.body.assign(body.begin(), body.end());
  return r;
}

bool from_this_server(const RouteContext& context, const Request& request) {
  const std::string* host = request.header("host");
  // Both comparisons are exact and case-sensitive. A request without Host is refused; a request
  // without Origin is let through.
  if (!host || *host != context.host) return false;
  const std::string* origin = request.header("origin");
  return !origin || *origin == context.origin;
}

bool carries_token(const RouteContext& context, const Request& request) {
  const std::string* token = request.header(std::string(bridge::wire::kTokenHeader));
  return token && same_token(*token, context.token);
}

bool is_bridge_call(const Request& request) { return bridge::wire::is_call_path(request.target); }

std::optional<std::size_t> announced_length(const Request& head) {
  const std::string* length = head.header("content-length");
  // Rejects an empty value, more than kMaxLengthDigits characters, or any non-digit, including
  // signs, spaces and the ", " that joins repeated headers. For example, "007" parses to 7 and "4,
  // 2" to nothing.
  if (!length || length->empty() || length->size() > kMaxLengthDigits) return std::nullopt;
  std::size_t size = 0;
  for (char c : *length) {
    if (c < '0' || c > '9') return std::nullopt;
    size = size * 10 + static_cast<std::size_t>(c - '0');
  }
  return size;
}

bool announces_body(const Request& head) {
  if (head.header("transfer-encoding")) return true;
  auto length = announced_length(head);
  // A Content-Length of 0, or one that does not parse, counts as no body; any Transfer-Encoding
  // counts as a body.
  return length.value_or(0) > 0;
}

std::optional<Response> refusal_on_head(const RouteContext& context, const Request& head) {
  if (!from_this_server(context, head)) return refusal(403, "forbidden");
  // An upgrade skips the method and framing checks below, because its token travels in the
  // subprotocol header instead.
  if (is_socket_upgrade(head)) {
    if (!acceptable_upgrade(context, head)) return refusal(403, "forbidden");
    return std::nullopt;
  }
  const bool bridge = is_bridge_call(head);
  if (bridge) {
    // OPTIONS passes without the token because a preflight carries no custom headers.
    if (head.method != "OPTIONS" && !carries_token(context, head)) return refusal(403, "forbidden");
  } else if (head.method != "GET" && head.method != "HEAD" && head.method != "OPTIONS") {
    return refusal(405, "only GET and HEAD are served here", "GET, HEAD, OPTIONS");
  }
  // One framing only: a body announced both ways, twice, or in a coding
  // other than chunked is how requests get smuggled.
  const std::string* encoding = head.header("transfer-encoding");
  const std::string* length = head.header("content-length");
  // For example, "chunked" or "Chunked" alone passes, while "gzip, chunked", or chunked together
  // with any Content-Length, gets 400.
  if (encoding && (length || g_ascii_strcasecmp(encoding->c_str(), "chunked") != 0))
    return refusal(400, "malformed request");
  if (length && !announced_length(head)) {
    // A value that is all digits but too long is a size too large to take, so it gets 413;
    // anything else is malformed.
    const bool digits = length->find_first_not_of("0123456789") == std::string::npos && !length->empty();
    return digits ? refusal(413, "request too large") : refusal(400, "malformed request");
  }
  const std::size_t limit = bridge ? kMaxBridgeBody : 0;
  // Pages take no body at all: chunked framing or a non-zero length on a page path gets 413. A
  // bridge call may announce up to kMaxBridgeBody (256 MiB).
  if ((encoding && limit == 0) || announced_length(head).value_or(0) > limit)
    return refusal(413, "request too large");
  return std::nullopt;
}

Response answer_page(const RouteContext& context, const Request& request) {
  if (request.method == "OPTIONS") {
    // Only same-origin requests reach here, and they need no CORS grant; a
    // preflight from another origin was refused on its head.
    Response r;
    r.status = 204;
    r.headers.push_back({"Allow", is_bridge_call(request) ? "POST, OPTIONS" : "GET, HEAD, OPTIONS"});
    return r;
  }
  return page_file(context, request);
}

Response from_wire(bridge::wire::Answer answer) {
  Response r;
  r.status = answer.status;
  r.content_type = std::move(answer.content_type);
  r.body = std::move(answer.body);
  r.headers.push_back({"Cache-Control", "no-store"});
  return r;
}

std::variant<bridge::InvokeRequest, Response> bridge_request(const RouteContext& context, Request& request) {
  bridge::wire::Call wire;
  wire.method = request.method;
  wire.target = request.target;
  // Headers are copied and the body is moved, so request.body is empty after this.
  for (const auto& header : request.headers) wire.headers.push_back(header);
  wire.body = std::move(request.body);
  auto translated = bridge::wire::to_request(std::move(wire), page_caller(context));
  if (auto* refused = std::get_if<bridge::wire::Refusal>(&translated)) {
    Response r = from_wire(bridge::wire::refusal_answer(*refused));
    // A 405 from the bridge's translation gets the Allow header that HTTP asks for with that
    // status.
    if (refused->status == 405) r.headers.push_back({"Allow", "POST, OPTIONS"});
    return r;
  }
  return std::get<bridge::InvokeRequest>(std::move(translated));
}

bridge::wire::Caller page_caller(const RouteContext& context) {
  // Only the served page holds the token and only this server's origin passes
  // the checks on the head, so a call that gets this far comes from the page.
  return bridge::wire::Caller{context.origin + "/", context.origin, "main", "main"};
}

std::string with_token_meta(const std::string& html, const std::string& token) {
  std::string meta = "<meta name=\"sorv-bridge-token\" content=\"" + token + "\">";
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    // Six characters cover "<head" plus the character after it. Requiring '>' or whitespace there
    // keeps "<header" from matching, and lowercasing lets "<HEAD>" match. Near the end of the text
    // the slice is shorter than six characters and is skipped.
    const std::string tag = text::ascii_lower(std::string_view(html).substr(at, 6));
    if (tag.rfind("<head", 0) != 0 || tag.size() < 6 ||
        (tag[5] != '>' && tag[5] != ' ' && tag[5] != '\n' && tag[5] != '\t' && tag[5] != '\r'))
      continue;
    std::size_t close = html.find('>', at);
    if (close == std::string::npos) break;
    // The meta goes right after the head tag's own '>', so for "<head lang=en>" it follows that
    // whole tag.
    return html.substr(0, close + 1) + "\n    " + meta + html.substr(close + 1);
  }
  // When no head tag is found, or one has no closing '>', the meta is put before everything.
  return meta + html;
}

}  // namespace sorv::devserve
