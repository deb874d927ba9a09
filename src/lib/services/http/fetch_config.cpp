#include "services/http/fetch_config.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/text.h"

namespace sorv::http {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 19> kForbiddenHeaders = {"accept-charset",
                                                                "accept-encoding",
                                                                "access-control-request-headers",
                                                                "access-control-request-method",
                                                                "connection",
                                                                "content-length",
                                                                "cookie",
                                                                "date",
                                                                "dnt",
                                                                "expect",
                                                                "host",
                                                                "origin",
                                                                "referer",
                                                                "set-cookie",
                                                                "te",
                                                                "trailer",
                                                                "transfer-encoding",
                                                                "upgrade",
                                                                "via"};

bool is_token_char(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

// A proxy is an address, or an object with the address and its extras.
Result<std::optional<ProxySetting>> read_proxy_setting(const bridge::Arguments& proxy, const char* key) {
  const json* value = proxy.find(key);
  if (value == nullptr) return std::optional<ProxySetting>();
  ProxySetting setting;
  if (value->is_string()) {
    setting.url = value->get<std::string>();
    return std::optional(std::move(setting));
  }
  auto object = proxy.object(key);
  if (!object) return proxy.invalid(key, "an address or {url, basicAuth, noProxy}");
  const bridge::Arguments& given = object.value();
  auto url = given.get<std::string>("url");
  if (!url) return url.error();
  setting.url = std::move(url).value();
  auto no_proxy = given.get_or<std::string>("noProxy", "");
  if (!no_proxy) return no_proxy.error();
  setting.no_proxy = std::move(no_proxy).value();
  if (given.has("basicAuth")) {
    auto auth = given.object("basicAuth");
    if (!auth) return auth.error();
    auto user = auth.value().get_or<std::string>("username", "");
    if (!user) return user.error();
    auto password = auth.value().get_or<std::string>("password", "");
    if (!password) return password.error();
    setting.basic_auth = std::make_pair(std::move(user).value(), std::move(password).value());
  }
  return std::optional(std::move(setting));
}

Result<std::optional<ProxyConfig>> read_proxy(const bridge::Arguments& config) {
  if (!config.has("proxy")) return std::optional<ProxyConfig>();
  auto given = config.object("proxy");
  if (!given) return given.error();
  ProxyConfig proxy;
  for (auto [key, slot] : {std::pair{"all", &proxy.all}, {"http", &proxy.http}, {"https", &proxy.https}}) {
    auto setting = read_proxy_setting(given.value(), key);
    if (!setting) return setting.error();
    *slot = std::move(setting).value();
  }
  return std::optional(std::move(proxy));
}

// Counts above a billion mean "no limit" to the page and overflow to curl.
Result<std::optional<long>> read_count(const bridge::Arguments& config, const char* key) {
  auto given = config.optional<std::uint64_t>(key);
  if (!given) return given.error();
  if (!given.value()) return std::optional<long>();
  return std::optional<long>(static_cast<long>(std::min<std::uint64_t>(*given.value(), 1UL << 30)));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bridge::Bytes percent_decode(std::string_view text) {
  bridge::Bytes out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<std::uint8_t>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(static_cast<std::uint8_t>(text[i]));
    }
  }
  return out;
}

int base64_value(std::uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The forgiving base64 of the browsers: white space ignored, padding optional.
std::optional<bridge::Bytes> base64_decode(const bridge::Bytes& input) {
  bridge::Bytes digits;
  for (auto c : input)
    if (!text::is_one_of(static_cast<char>(c), text::kAsciiSpace)) digits.push_back(c);
  if (digits.size() % 4 == 0 && !digits.empty() && digits.back() == '=') {
    digits.pop_back();
    if (!digits.empty() && digits.back() == '=') digits.pop_back();
  }
  if (digits.size() % 4 == 1) return std::nullopt;
  bridge::Bytes out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (auto c : digits) {
    int v = base64_value(c);
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

}  // namespace

const ProxySetting* ProxyConfig::for_scheme(std::string_view scheme) const {
  if (scheme == "http" && http) return &*http;
  if (scheme == "https" && https) return &*https;
  return all ? &*all : nullptr;
}

Result<FetchConfig> parse_fetch_config(const bridge::Arguments& args) {
  auto given = args.object("clientConfig");
  if (!given) return given.error();
  const bridge::Arguments& config = given.value();
  FetchConfig out;
  auto url = config.get<std::string>("url");
  if (!url) return url.error();
  out.url = std::move(url).value();
  auto method = config.get_or<std::string>("method", "GET");
  if (!method) return method.error();
  if (!is_token(method.value())) return config.invalid("method", "an HTTP method");
  out.method = std::move(method).value();
  auto headers = config.get_or("headers", HeaderList());
  if (!headers) return headers.error();
  out.headers = std::move(headers).value();
  auto data = config.optional<bridge::Bytes>("data");
  if (!data) return data.error();
  out.data = std::move(data).value();
  auto redirects = read_count(config, "maxRedirections");
  if (!redirects) return redirects.error();
  out.max_redirections = redirects.value();
  auto timeout = read_count(config, "connectTimeout");
  if (!timeout) return timeout.error();
  out.connect_timeout_ms = timeout.value();
  auto proxy = read_proxy(config);
  if (!proxy) return proxy.error();
  out.proxy = std::move(proxy).value();
  out.danger = config.has("danger");
  return out;
}

bool is_forbidden_request_header(std::string_view name) {
  std::string lower = text::ascii_lower(name);
  if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return true;
  return std::find(kForbiddenHeaders.begin(), kForbiddenHeaders.end(), lower) != kForbiddenHeaders.end();
}

Result<HeaderList> outgoing_headers(const HeaderList& headers) {
  HeaderList out;
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) return make_error("invalid header name: " + name);
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return make_error("invalid header value for " + name);
    if (!is_forbidden_request_header(name))
      out.emplace_back(name, std::string(text::trim(value, text::kAsciiSpace)));
  }
  return out;
}

Result<DataUrl> decode_data_url(std::string_view url) {
  if (url.size() < 5 || text::ascii_lower(url.substr(0, 5)) != "data:") return make_error("invalid data url");
  std::string_view rest = url.substr(5);
  rest = rest.substr(0, rest.find('#'));
  auto comma = rest.find(',');
  if (comma == std::string_view::npos) return make_error("invalid data url");
  std::string media(text::trim(rest.substr(0, comma), text::kAsciiSpace));
  bridge::Bytes body = percent_decode(rest.substr(comma + 1));
  bool base64 = false;
  if (auto semi = media.rfind(';');
      semi != std::string::npos && text::ascii_lower(text::trim(std::string_view(media).substr(semi + 1),
                                                                text::kAsciiSpace)) == "base64") {
    base64 = true;
    media = std::string(text::trim(std::string_view(media).substr(0, semi), text::kAsciiSpace));
  }
  if (media.empty() || media.front() == ';')
    media = "text/plain" + (media.empty() ? ";charset=US-ASCII" : media);
  if (!base64) return DataUrl{media, std::move(body)};
  auto decoded = base64_decode(body);
  if (!decoded) return make_error("invalid data url");
  return DataUrl{media, std::move(*decoded)};
}

}  // namespace sorv::http
