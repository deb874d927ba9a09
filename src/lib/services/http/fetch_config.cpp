/*
 * Turns the page's `clientConfig` JSON into a FetchConfig, checking each field's type and failing
 * with a message that names the field. It also supplies the filters the HTTP service applies
 * before sending: header names and values checked and forbidden names dropped, proxies picked by
 * scheme, and `data:` addresses decoded without any network request. Parsing is a chain of small
 * readers, each returning a Result that parse_fetch_config passes straight back on failure. No
 * function here keeps state.
 */
#include "services/http/fetch_config.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/text.h"

namespace sorv::http {
namespace {

using nlohmann::json;

// Compared against the lowercased name, so every entry must be lowercase; the "proxy-" and "sec-"
// prefixes are checked separately in is_forbidden_request_header.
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

Error config_error(std::string_view what) {
  return make_error("invalid args `clientConfig` for command `fetch`: " + std::string(what));
}

// The token characters of HTTP methods and field names: letters, digits and the listed symbols, so
// space, colon and '(' are all rejected.
bool is_token_char(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

// Every element must be an integer in 0..255; 256, -1, 1.5 or a string fails the whole array
// rather than being clamped.
Result<bridge::Bytes> read_bytes(const json& value) {
  if (!value.is_array()) return config_error("`data` must be an array of bytes or null");
  bridge::Bytes bytes;
  bytes.reserve(value.size());
  for (const auto& b : value) {
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      return config_error("`data` holds a non-byte");
    bytes.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
  }
  return bytes;
}

// Null means no headers. Each entry must be a two-string array, and duplicate names are kept in
// their order.
Result<HeaderList> read_headers(const json& value) {
  HeaderList headers;
  if (value.is_null()) return headers;
  if (!value.is_array()) return config_error("`headers` must be an array of [name, value]");
  for (const auto& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return config_error("`headers` must be an array of [name, value]");
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return headers;
}

// A plain string is the proxy address alone. The object form needs a string `url`; a non-string
// `noProxy` is ignored, and missing basicAuth fields become empty strings.
Result<ProxySetting> read_proxy_setting(const json& value) {
  ProxySetting setting;
  if (value.is_string()) {
    setting.url = value.get<std::string>();
    return setting;
  }
  if (!value.is_object() || !value.contains("url") || !value["url"].is_string())
    return config_error("a proxy must be an address or {url, basicAuth, noProxy}");
  setting.url = value["url"].get<std::string>();
  if (value.contains("noProxy") && value["noProxy"].is_string()) setting.no_proxy = value["noProxy"];
  if (value.contains("basicAuth") && value["basicAuth"].is_object()) {
    const auto& auth = value["basicAuth"];
    setting.basic_auth =
        std::make_pair(auth.value("username", std::string()), auth.value("password", std::string()));
  }
  return setting;
}

Result<ProxyConfig> read_proxy(const json& value) {
  ProxyConfig proxy;
  if (!value.is_object()) return config_error("`proxy` must be an object");
  // The pointers let one loop fill the three optional slots. An absent or null key leaves its slot
  // empty, and the first bad setting fails the whole proxy.
  for (auto [key, slot] : {std::pair{"all", &proxy.all}, {"http", &proxy.http}, {"https", &proxy.https}}) {
    if (!value.contains(key) || value[key].is_null()) continue;
    auto setting = read_proxy_setting(value[key]);
    if (!setting) return setting.error();
    *slot = std::move(setting.value());
  }
  return proxy;
}

// Absent or null gives no value, while negatives and non-integers fail. Large values are capped at
// 2^30, so 5000000000 becomes 1073741824, which fits in any long.
Result<std::optional<long>> read_count(const json& config, const char* key) {
  if (!config.contains(key) || config[key].is_null()) return std::optional<long>{};
  if (!config[key].is_number_integer() || config[key].get<std::int64_t>() < 0)
    return config_error(std::string("`") + key + "` must be a whole number");
  auto n = config[key].get<std::int64_t>();
  return std::optional<long>{static_cast<long>(std::min<std::int64_t>(n, 1L << 30))};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' followed by two hex digits becomes one byte; any other '%' is kept as is, so "%4" stays
// two bytes and "%41" becomes 'A'.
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
  // Up to two '=' are dropped, and only when the digit count is a multiple of four. Any other '='
  // later fails as a non-base64 digit.
  if (digits.size() % 4 == 0 && !digits.empty() && digits.back() == '=') {
    digits.pop_back();
    if (!digits.empty() && digits.back() == '=') digits.pop_back();
  }
  // A single leftover digit carries only 6 bits, too few for a byte, so that length cannot be
  // valid.
  if (digits.size() % 4 == 1) return std::nullopt;
  bridge::Bytes out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (auto c : digits) {
    int v = base64_value(c);
    if (v < 0) return std::nullopt;
    // Digits are fed in 6 bits at a time, and a byte is taken whenever 8 are pending. For "QUI":
    // Q=16 then U=20 gives byte 65 ('A') with 4 bits left, and I=8 gives byte 66 ('B'); the 2
    // spare bits are dropped.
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

// A scheme's own proxy wins over `all`; nullptr, when neither is set, means no proxy.
const ProxySetting* ProxyConfig::for_scheme(std::string_view scheme) const {
  if (scheme == "http" && http) return &*http;
  if (scheme == "https" && https) return &*https;
  return all ? &*all : nullptr;
}

Result<FetchConfig> parse_fetch_config(const json& args) {
  if (!args.is_object() || !args.contains("clientConfig") || !args["clientConfig"].is_object())
    return make_error("invalid args `clientConfig` for command `fetch`: missing or not an object");
  const json& config = args["clientConfig"];
  FetchConfig out;
  if (!config.contains("url") || !config["url"].is_string()) return config_error("`url` must be a text");
  out.url = config["url"].get<std::string>();
  // A missing or non-string method keeps the default GET. Whatever is kept must still be a token,
  // so "" or "GE T" fails.
  if (config.contains("method") && config["method"].is_string()) out.method = config["method"];
  if (!is_token(out.method)) return config_error("`method` is no HTTP method");
  auto headers = read_headers(config.value("headers", json()));
  if (!headers) return headers.error();
  out.headers = std::move(headers.value());
  if (config.contains("data") && !config["data"].is_null()) {
    auto data = read_bytes(config["data"]);
    if (!data) return data.error();
    out.data = std::move(data.value());
  }
  auto redirects = read_count(config, "maxRedirections");
  if (!redirects) return redirects.error();
  out.max_redirections = redirects.value();
  auto timeout = read_count(config, "connectTimeout");
  if (!timeout) return timeout.error();
  out.connect_timeout_ms = timeout.value();
  if (config.contains("proxy") && !config["proxy"].is_null()) {
    auto proxy = read_proxy(config["proxy"]);
    if (!proxy) return proxy.error();
    out.proxy = std::move(proxy.value());
  }
  // Any present non-null `danger` value sets the flag, whatever it holds.
  out.danger = config.contains("danger") && !config["danger"].is_null();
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
    // Names and values are checked before the forbidden filter, so a forbidden name with a bad
    // value fails the whole list instead of being dropped.
    if (!is_token(name)) return make_error("invalid header name: " + name);
    // The explicit length keeps the NUL in the set; a plain literal would end at it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return make_error("invalid header value for " + name);
    if (!is_forbidden_request_header(name))
      out.emplace_back(name, std::string(text::trim(value, text::kAsciiSpace)));
  }
  return out;
}

Result<DataUrl> decode_data_url(std::string_view url) {
  // The scheme is matched without case, so "DATA:" is accepted. A fragment after '#' is cut off
  // before the comma is searched for.
  if (url.size() < 5 || text::ascii_lower(url.substr(0, 5)) != "data:") return make_error("invalid data url");
  std::string_view rest = url.substr(5);
  rest = rest.substr(0, rest.find('#'));
  auto comma = rest.find(',');
  if (comma == std::string_view::npos) return make_error("invalid data url");
  std::string media(text::trim(rest.substr(0, comma), text::kAsciiSpace));
  // Percent decoding comes before base64 decoding, so an escaped "%2B" reads as the digit '+'.
  bridge::Bytes body = percent_decode(rest.substr(comma + 1));
  bool base64 = false;
  // Only a final ";base64" parameter, compared without case or surrounding space, selects base64,
  // and it is removed from the media type.
  if (auto semi = media.rfind(';');
      semi != std::string::npos && text::ascii_lower(text::trim(std::string_view(media).substr(semi + 1),
                                                                text::kAsciiSpace)) == "base64") {
    base64 = true;
    media = std::string(text::trim(std::string_view(media).substr(0, semi), text::kAsciiSpace));
  }
  // An empty type becomes "text/plain;charset=US-ASCII", and bare parameters get "text/plain" in
  // front. For example, "data:;charset=utf-8,x" gives "text/plain;charset=utf-8", and
  // "data:;base64,QUI=" gives the default type with the bytes "AB".
  if (media.empty() || media.front() == ';')
    media = "text/plain" + (media.empty() ? ";charset=US-ASCII" : media);
  if (!base64) return DataUrl{media, std::move(body)};
  auto decoded = base64_decode(body);
  if (!decoded) return make_error("invalid data url");
  return DataUrl{media, std::move(*decoded)};
}

}  // namespace sorv::http
