#pragma once
// What travels over the bridge in either direction: a JSON value or raw bytes.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sorv::bridge {

using Bytes = std::vector<std::uint8_t>;

struct Payload {
  // Json: `json` holds the value, and `json_text` may hold it written out.
  // Raw: `raw` holds bytes. JsonText: `raw` holds JSON text that has not been
  // checked or parsed yet (a call's body, until the thread that runs the
  // command decodes it; see wire::decode_body).
  enum class Kind { Json, Raw, JsonText };

  Kind kind = Kind::Json;
  nlohmann::json json;  // used when kind == Json
  Bytes raw;            // used when kind == Raw or JsonText
  // The same value as `json`, already written out, for answers whose object
  // keys keep an order that `json` (which sorts keys) cannot hold: the rows of
  // an SQL select keep their column order. Empty when `json` is all there is;
  // an answer made by of_json_text has only the text.
  std::string json_text;

  static Payload of_json(nlohmann::json value) { return Payload{Kind::Json, std::move(value), {}, {}}; }
  static Payload of_bytes(Bytes bytes) { return Payload{Kind::Raw, nullptr, std::move(bytes), {}}; }
  static Payload of_json(nlohmann::json value, std::string text) {
    return Payload{Kind::Json, std::move(value), {}, std::move(text)};
  }
  // An answer that exists only as its JSON text (written straight from the
  // source, such as SQL rows); `text` must be valid JSON.
  static Payload of_json_text(std::string text) { return Payload{Kind::Json, nullptr, {}, std::move(text)}; }
  static Payload of_unparsed_json(Bytes text) {
    return Payload{Kind::JsonText, nullptr, std::move(text), {}};
  }
  static Payload null() { return of_json(nullptr); }
  bool is_raw() const { return kind == Kind::Raw; }
  // The JSON value, parsed from the text when the answer has only its text.
  nlohmann::json value() const {
    if (kind == Kind::Json && json.is_null() && !json_text.empty()) return nlohmann::json::parse(json_text);
    return json;
  }
  // The JSON answer as it goes over the wire (invalid UTF-8 replaced).
  std::string json_dump() const {
    if (!json_text.empty()) return json_text;
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
};

// Where a call comes from: the application's own pages, or some other address.
struct Origin {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url;  // the calling page's address when remote

  static Origin local() { return {}; }
  static Origin remote(std::string url) { return Origin{Kind::Remote, std::move(url)}; }
};

struct InvokeRequest {
  std::string command;  // full name, e.g. "plugin:sql|execute"
  // Labels of the calling window and browser view: the window's own in the
  // window, "main" in development mode, which stands in for that window.
  std::string window_label = "main";
  std::string webview_label = "main";
  Origin origin;
  Payload body;
  // Call options, travelling as request headers; names are lower case.
  std::map<std::string, std::string> headers;
  // The origin of the calling page as the browser sees it ("sorv://app" in the
  // window, "http://127.0.0.1:PORT" in development mode); the HTTP service
  // sends it as the Origin header of the page's requests.
  std::string page_origin = "sorv://app";
};

struct InvokeResponse {
  bool ok = true;
  Payload payload;  // the answer, or on failure the error value (a JSON text)

  static InvokeResponse success(Payload p) { return {true, std::move(p)}; }
  static InvokeResponse failure(std::string message) { return {false, Payload::of_json(std::move(message))}; }
};

}  // namespace sorv::bridge
