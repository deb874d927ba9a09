#pragma once
// Turns a bridge call as the browser view delivers it to the window's own
// scheme (method, path, headers, body, calling page) into an InvokeRequest,
// and an InvokeResponse back into status, content type and bytes. Kept free of
// toolkit types so the translation can be tested without a display.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/payload.h"

namespace sorv::platform {

// The origin of the embedded files in the window. The host is fixed so that
// local storage and the Origin header the merchant service sees never change.
inline constexpr std::string_view kAppScheme = "sorv";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppOrigin = "sorv://app";
inline constexpr std::string_view kIpcPrefix = "/ipc/";

struct IpcHttpRequest {
  std::string method;
  std::string path;  // as requested, still percent-encoded: "/ipc/plugin%3Asql%7Cselect"
  std::vector<std::pair<std::string, std::string>> headers;
  bridge::Bytes body;
  std::string page_url;  // address of the page shown in the calling view
};

struct IpcHttpAnswer {
  int status = 200;
  std::string content_type;
  bridge::Bytes body;
};

bool is_ipc_path(std::string_view path);

// Decodes %XX sequences; a malformed sequence is kept as it stands.
std::string percent_decode(std::string_view text);

// The page address for a configured page such as "index.html"; absolute
// addresses are kept.
std::string app_page_url(std::string_view page);

// Why a call could not be turned into a request: the status and error text
// the page is answered with.
struct IpcRequestError {
  int status;
  std::string message;
};
std::variant<bridge::InvokeRequest, IpcRequestError> to_invoke_request(const IpcHttpRequest& http);

IpcHttpAnswer to_http_answer(const bridge::InvokeResponse& response);
IpcHttpAnswer error_answer(int status, std::string_view message);

}  // namespace sorv::platform
