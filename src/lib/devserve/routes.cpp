#include "devserve/routes.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

#include "devserve/token.h"

namespace sorv::devserve {
namespace {

using bridge::Bytes;

constexpr std::string_view kBridgePrefix = "/ipc/";

std::string path_of(const std::string& target) { return target.substr(0, target.find_first_of("?#")); }

std::optional<std::string> percent_decode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
    i += 2;
  }
  return out;
}

HttpResponse json_text_answer(int status, const std::string& text) {
  HttpResponse r;
  r.status = status;
  r.content_type = "application/json";
  r.body.assign(text.begin(), text.end());
  r.headers.push_back({"Cache-Control", "no-store"});
  return r;
}

HttpResponse json_answer(int status, const nlohmann::json& value) {
  return json_text_answer(status, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

HttpResponse bridge_answer(const bridge::InvokeResponse& response) {
  if (!response.ok)
    return json_answer(400, response.payload.is_raw() ? nlohmann::json(nullptr) : response.payload.json);
  // The payload's own text keeps the column order of SQL rows.
  if (!response.payload.is_raw()) return json_text_answer(200, response.payload.json_dump());
  HttpResponse r;
  r.content_type = "application/octet-stream";
  r.body = response.payload.raw;
  r.headers.push_back({"Cache-Control", "no-store"});
  return r;
}

bool is_json(const std::string* content_type) {
  if (!content_type) return false;
  std::string type = content_type->substr(0, content_type->find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  for (char& c : type)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return type == "application/json";
}

// The call options are the request's headers, without the token: a service
// that logs its options must not see the secret.
std::map<std::string, std::string> call_options(const HttpRequest& request) {
  auto headers = request.headers;
  headers.erase("x-bridge-token");
  return headers;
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

HttpResponse bridge_call(const RouteContext& context, const HttpRequest& request) {
  if (request.method != "POST") {
    HttpResponse r = HttpResponse::text(405, "bridge calls are POST requests");
    r.headers.push_back({"Allow", "POST, OPTIONS"});
    return r;
  }
  auto command = percent_decode(std::string_view(path_of(request.target)).substr(kBridgePrefix.size()));
  if (!command) return json_answer(400, "invalid command name in the request path");
  bridge::InvokeRequest call;
  call.command = *command;
  call.origin = bridge::Origin::local();
  call.page_origin = context.origin;
  call.headers = call_options(request);
  if (is_json(request.header("content-type"))) {
    if (request.body.empty()) {
      call.body = bridge::Payload::of_json(nlohmann::json::object());
    } else {
      auto parsed = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
      if (parsed.is_discarded()) return json_answer(400, "invalid JSON in the request body");
      call.body = bridge::Payload::of_json(std::move(parsed));
    }
  } else {
    call.body = bridge::Payload::of_bytes(request.body);
  }
  auto response = run_call(context, std::move(call));
  if (!response) return json_answer(503, "the development server is stopping");
  return bridge_answer(*response);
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

bool is_bridge_call(const HttpRequest& request) {
  return std::string_view(request.target).substr(0, kBridgePrefix.size()) == kBridgePrefix;
}

HttpResponse answer(const RouteContext& context, const HttpRequest& request) {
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
