/*
 * Translates a bridge call between its HTTP form and the bridge's request and response types.
 * to_invoke_request checks the method, decodes the command from the path, lowercases header names,
 * derives the caller's origin, and chooses a JSON or raw body from the content type.
 * to_http_answer maps a response back to a status, content type and bytes, and error_answer reuses
 * it.
 */
#include "platform/ipc_request.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace sorv::platform {
namespace {

// Goes through unsigned char so bytes above 0x7F never reach tolower as negative values.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "application/json; charset=utf-8" -> "application/json"
std::string media_type(std::string_view content_type) {
  auto end = content_type.find(';');
  std::string_view type = content_type.substr(0, end);
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.remove_suffix(1);
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) type.remove_prefix(1);
  return lower(type);
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A call counts as the application's own only when the view shows one of the
// embedded pages and the browser did not mark it as coming from elsewhere
// (a frame of another origin would send its own Origin header).
bridge::Origin caller_origin(const IpcHttpRequest& http, const std::map<std::string, std::string>& headers) {
  const std::string page_prefix = std::string(kAppOrigin) + "/";
  auto origin = headers.find("origin");
  if (origin != headers.end() && origin->second != kAppOrigin) return bridge::Origin::remote(origin->second);
  if (!starts_with(http.page_url, page_prefix)) return bridge::Origin::remote(http.page_url);
  return bridge::Origin::local();
}

}  // namespace

bool is_ipc_path(std::string_view path) { return starts_with(path, kIpcPrefix); }

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must be present, so a trailing "%" or "%4" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // For example, "%3A" gives 3*16+10 = 58, which is ':'; i then skips the two digits.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string app_page_url(std::string_view page) {
  if (page.find("://") != std::string_view::npos) return std::string(page);
  while (starts_with(page, "/")) page.remove_prefix(1);
  return std::string(kAppOrigin) + "/" + std::string(page);
}

std::variant<bridge::InvokeRequest, IpcRequestError> to_invoke_request(const IpcHttpRequest& http) {
  if (lower(http.method) != "post") return IpcRequestError{405, "bridge calls must use POST"};
  // Assumes the path begins with kIpcPrefix, as is_ipc_path checks; "plugin%3Asql%7Cselect"
  // decodes to "plugin:sql|select".
  std::string command = percent_decode(std::string_view(http.path).substr(kIpcPrefix.size()));
  if (command.empty()) return IpcRequestError{400, "missing command name"};

  bridge::InvokeRequest request;
  request.command = std::move(command);
  // Lowercased names let the later lookups of "origin" and "content-type" match any casing; a
  // repeated header keeps its last value.
  for (const auto& [name, value] : http.headers) request.headers[lower(name)] = value;
  request.origin = caller_origin(http, request.headers);

  auto type = request.headers.find("content-type");
  if (type != request.headers.end() && media_type(type->second) == "application/json") {
    // An empty JSON body becomes an empty object rather than a parse error.
    if (http.body.empty()) {
      request.body = bridge::Payload::of_json(nlohmann::json::object());
    } else {
      // With exceptions turned off, bad input gives a discarded value instead of a throw.
      auto parsed = nlohmann::json::parse(http.body.begin(), http.body.end(), nullptr, false);
      if (parsed.is_discarded()) return IpcRequestError{400, "invalid JSON in the call's body"};
      request.body = bridge::Payload::of_json(std::move(parsed));
    }
  } else {
    // Any other content type, or none, passes the body through as raw bytes.
    request.body = bridge::Payload::of_bytes(http.body);
  }
  return request;
}

IpcHttpAnswer to_http_answer(const bridge::InvokeResponse& response) {
  IpcHttpAnswer answer;
  // Every failure maps to 400 here; error_answer replaces it with its own status.
  answer.status = response.ok ? 200 : 400;
  if (response.payload.is_raw()) {
    answer.content_type = "application/octet-stream";
    answer.body = response.payload.raw;
    return answer;
  }
  // The payload's own text keeps the column order of SQL rows; texts from files
  // or processes may hold invalid UTF-8, which is replaced rather than failing
  // the whole answer.
  std::string text = response.payload.json_dump();
  answer.content_type = "application/json";
  answer.body.assign(text.begin(), text.end());
  return answer;
}

IpcHttpAnswer error_answer(int status, std::string_view message) {
  IpcHttpAnswer answer = to_http_answer(bridge::InvokeResponse::failure(std::string(message)));
  answer.status = status;
  return answer;
}

}  // namespace sorv::platform
