#pragma once
// What the page asks the HTTP service to send: the `clientConfig` of
// "plugin:http|fetch", read and cleaned before anything goes out.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/payload.h"
#include "core/result.h"

namespace sorv::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ProxySetting {
  std::string url;
  std::string no_proxy;  // comma-separated hosts that bypass it; empty: none
  std::optional<std::pair<std::string, std::string>> basic_auth;  // user, password
};

// Proxies by scheme of the request's address; `all` applies when the scheme
// has none of its own.
struct ProxyConfig {
  std::optional<ProxySetting> all, http, https;
  const ProxySetting* for_scheme(std::string_view scheme) const;
};

struct FetchConfig {
  std::string method = "GET";
  std::string url;
  HeaderList headers;                 // as the page gave them, names unchanged
  std::optional<bridge::Bytes> data;  // no body when absent
  std::optional<long> max_redirections;
  std::optional<long> connect_timeout_ms;
  std::optional<ProxyConfig> proxy;
  bool danger = false;  // the page asked to relax certificate or host checks
};

// Reads the `clientConfig` argument; fails on a malformed object.
Result<FetchConfig> parse_fetch_config(const nlohmann::json& args);

// Header names that a page may not set on a request (compared without case),
// including every "proxy-" and "sec-" name.
bool is_forbidden_request_header(std::string_view name);

// The headers that go out: forbidden names dropped without notice. Fails on a
// name or value that would break the request line (CR, LF, NUL, or a name that
// is no token).
Result<HeaderList> outgoing_headers(const HeaderList& headers);

// A "data:" address decoded: its media type and bytes (base64 or percent form).
struct DataUrl {
  std::string media_type;
  bridge::Bytes bytes;
};
Result<DataUrl> decode_data_url(std::string_view url);

}  // namespace sorv::http
