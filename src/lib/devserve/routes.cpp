#include "devserve/routes.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

#include "bridge/wire.h"
#include "devserve/token.h"

namespace sorv::devserve {
namespace {

using bridge::Bytes;

std::string path_of(const std::string& target) { return target.substr(0, target.find_first_of("?#")); }

HttpResponse wire_answer(bridge::wire::Answer answer) {
  HttpResponse r;
  r.status = answer.status;
  r.content_type = std::move(answer.content_type);
  r.body = std::move(answer.body);
  r.headers.push_back({"Cache-Control", "no-store"});
  return r;
}

// Waits for the bridge's answer; a server that is being stopped stops waiting.
std::optional<bridge::InvokeResponse> run_call(const RouteContext& context, bridge::InvokeRequest call) {
  struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<bridge::InvokeResponse> response;
  };
  auto pending = std::make_shared<Pending>();
  auto respond = [pending](bridge::InvokeResponse response) {
    std::lock_guard lock(pending->mutex);
    if (!pending->response) pending->response = std::move(response);
    pending->done.notify_all();
  };
  // Every call must settle, even when the bridge itself fails to take it.
  try {
    context.backend.invoke(std::move(call), respond);
  } catch (const std::exception& e) {
    respond(bridge::InvokeResponse::failure(e.what()));
  }
  std::unique_lock lock(pending->mutex);
  while (!pending->response) {
    if (context.stopping.load()) return std::nullopt;
    pending->done.wait_for(lock, std::chrono::milliseconds(100));
  }
  return std::move(pending->response);
}

HttpResponse bridge_call(const RouteContext& context, HttpRequest& request) {
  bridge::wire::Call wire;
  wire.method = request.method;
  wire.target = request.target;
  for (const auto& header : request.headers) wire.headers.push_back(header);
  wire.body = std::move(request.body);
  auto translated = bridge::wire::to_request(std::move(wire), page_caller(context));
  if (auto* refusal = std::get_if<bridge::wire::Refusal>(&translated)) {
    HttpResponse r = wire_answer(bridge::wire::refusal_answer(*refusal));
    if (refusal->status == 405) r.headers.push_back({"Allow", "POST, OPTIONS"});
    return r;
  }
  auto response = run_call(context, std::get<bridge::InvokeRequest>(std::move(translated)));
  if (!response) return wire_answer(bridge::wire::refusal_answer(503, "the development server is stopping"));
  return wire_answer(bridge::wire::to_answer(std::move(*response)));
}

HttpResponse page_file(const RouteContext& context, const HttpRequest& request) {
  if (request.method != "GET" && request.method != "HEAD") {
    HttpResponse r = HttpResponse::text(405, "only GET and HEAD are served here");
    r.headers.push_back({"Allow", "GET, HEAD, OPTIONS"});
    return r;
  }
  auto served = context.backend.serve_asset(path_of(request.target));
  if (!served) return HttpResponse::text(404, "not found");
  HttpResponse r;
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

bool from_this_server(const RouteContext& context, const HttpRequest& request) {
  const std::string* host = request.header("host");
  if (!host || *host != context.host) return false;
  const std::string* origin = request.header("origin");
  return !origin || *origin == context.origin;
}

bool carries_token(const RouteContext& context, const HttpRequest& request) {
  const std::string* token = request.header("x-bridge-token");
  return token && same_token(*token, context.token);
}

bool is_bridge_call(const HttpRequest& request) { return bridge::wire::is_call_path(request.target); }

bridge::wire::Caller page_caller(const RouteContext& context) {
  // Only the served page holds the token and only this server's origin passes
  // the checks on the head, so a call that gets this far comes from the page.
  return bridge::wire::Caller{context.origin + "/", context.origin, "main", "main"};
}

HttpResponse answer(const RouteContext& context, HttpRequest& request) {
  if (request.method == "OPTIONS") {
    // Only same-origin requests reach here, and they need no CORS grant; a
    // preflight from another origin was refused by from_this_server.
    HttpResponse r;
    r.status = 204;
    r.headers.push_back({"Allow", is_bridge_call(request) ? "POST, OPTIONS" : "GET, HEAD, OPTIONS"});
    return r;
  }
  return is_bridge_call(request) ? bridge_call(context, request) : page_file(context, request);
}

std::string with_token_meta(const std::string& html, const std::string& token) {
  std::string meta = "<meta name=\"sorv-bridge-token\" content=\"" + token + "\">";
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    std::string tag = html.substr(at, 6);
    for (char& c : tag)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (tag.rfind("<head", 0) != 0 || tag.size() < 6 ||
        (tag[5] != '>' && tag[5] != ' ' && tag[5] != '\n' && tag[5] != '\t' && tag[5] != '\r'))
      continue;
    std::size_t close = html.find('>', at);
    if (close == std::string::npos) break;
    return html.substr(0, close + 1) + "\n    " + meta + html.substr(close + 1);
  }
  return meta + html;
}

}  // namespace sorv::devserve
