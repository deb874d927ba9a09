#include "bridge/wire.h"

#include <cstdint>
#include <map>

#include "core/text.h"

namespace sorv::bridge::wire {
namespace {

using text::ascii_lower;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

// A call counts as the application's own only when the calling page is one of
// the pages this transport serves and the browser did not mark the request as
// coming from elsewhere (a frame of another origin sends its own Origin).
Origin caller_origin(const Caller& caller, const std::map<std::string, std::string>& headers) {
  auto origin = headers.find("origin");
  if (origin != headers.end() && origin->second != caller.page_origin) return Origin::remote(origin->second);
  const std::string_view page(caller.page_url);
  const bool own_page = !caller.page_origin.empty() &&
                        page.substr(0, caller.page_origin.size()) == caller.page_origin &&
                        (page.size() == caller.page_origin.size() || page[caller.page_origin.size()] == '/');
  return own_page ? Origin::local() : Origin::remote(caller.page_url);
}

}  // namespace

bool is_call_path(std::string_view target) { return target.substr(0, kCallPrefix.size()) == kCallPrefix; }

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

std::string media_type(std::string_view content_type) {
  return ascii_lower(text::trim(content_type.substr(0, content_type.find(';'))));
}

std::variant<InvokeRequest, Refusal> to_request(Call call, const Caller& caller) {
  if (ascii_lower(call.method) != "post") return Refusal{405, "bridge calls must use POST"};
  const std::string_view path = path_of(call.target);
  if (!is_call_path(path)) return Refusal{400, "not a bridge call: " + std::string(path)};
  auto command = percent_decode(path.substr(kCallPrefix.size()));
  if (!command) return Refusal{400, "invalid command name in the request path"};
  if (command->empty()) return Refusal{400, "missing command name"};

  InvokeRequest request;
  request.command = std::move(*command);
  for (auto& [name, value] : call.headers) {
    std::string key = ascii_lower(name);
    if (key == kTokenHeader) continue;  // a service that logs its options must not see the secret
    auto [at, inserted] = request.headers.emplace(std::move(key), value);
    if (!inserted) at->second += ", " + value;
  }
  request.origin = caller_origin(caller, request.headers);
  if (!caller.window_label.empty()) request.window_label = caller.window_label;
  if (!caller.webview_label.empty()) request.webview_label = caller.webview_label;
  if (!caller.page_origin.empty()) request.page_origin = caller.page_origin;

  auto type = request.headers.find("content-type");
  const bool json = type != request.headers.end() && media_type(type->second) == kJsonType;
  request.body =
      json ? Payload::of_unparsed_json(std::move(call.body)) : Payload::of_bytes(std::move(call.body));
  return request;
}

std::size_t json_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest && (deepest = depth) > limit) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Result<void> decode_body(Payload& body) {
  if (body.kind != Payload::Kind::JsonText) return ok();
  const std::string_view text(reinterpret_cast<const char*>(body.raw.data()), body.raw.size());
  nlohmann::json value = nlohmann::json::object();
  if (!text.empty()) {
    if (json_depth(text, kMaxJsonDepth) > kMaxJsonDepth)
      return make_error("the call's arguments are nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
    value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return make_error("invalid JSON in the call's body");
  }
  body = Payload::of_json(std::move(value));
  return ok();
}

namespace {

// The JSON text of an answer that is not raw bytes (of a raw failure: null).
// The payload's own text keeps the column order of SQL rows; texts from files
// or processes may hold invalid UTF-8, which is replaced rather than failing
// the whole answer. An answer written out already (SQL rows) is moved, not
// copied once more.
std::string answer_text(InvokeResponse response) {
  if (response.payload.is_raw()) return "null";
  if (response.payload.json_text.empty()) return response.payload.json_dump();
  return std::move(response.payload.json_text);
}

}  // namespace

Answer to_answer(InvokeResponse response) {
  Answer answer;
  answer.status = response.ok ? 200 : 400;
  if (response.payload.is_raw() && response.ok) {
    answer.content_type = kBytesType;
    answer.body = std::move(response.payload.raw);
    return answer;
  }
  const std::string text = answer_text(std::move(response));
  answer.content_type = kJsonType;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  answer.body.assign(bytes, bytes + text.size());
  return answer;
}

std::optional<ChannelCall> parse_channel_call(std::string_view text) {
  const std::size_t first = text.find('\n');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('\n', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  ChannelCall channel;
  channel.id = std::string(text.substr(0, first));
  channel.call.target = std::string(text.substr(first + 1, second - first - 1));
  channel.call.headers = {{"content-type", std::string(kJsonType)}};
  const std::string_view body = text.substr(second + 1);
  channel.call.body.assign(body.begin(), body.end());
  return channel;
}

std::optional<std::string> channel_reply(std::string_view id, const Answer& answer) {
  if (answer.content_type != kJsonType) return std::nullopt;
  std::string reply;
  reply.reserve(id.size() + answer.body.size() + 8);
  reply.append(id);
  reply += '\n';
  reply += std::to_string(answer.status);
  reply += '\n';
  reply.append(reinterpret_cast<const char*>(answer.body.data()), answer.body.size());
  return reply;
}

std::optional<std::string> channel_reply(std::string_view id, InvokeResponse response) {
  if (response.ok && response.payload.is_raw()) return std::nullopt;
  const std::string_view status = response.ok ? "200" : "400";
  std::string lead;
  lead.reserve(id.size() + status.size() + 2);
  lead.append(id).append(1, '\n').append(status).append(1, '\n');
  // Put in front of the answer within its own buffer where that has room (an
  // SQL select leaves some), so a large answer is not copied into another.
  std::string reply = answer_text(std::move(response));
  reply.insert(0, lead);
  return reply;
}

Answer refusal_answer(int status, std::string_view message) {
  Answer answer = to_answer(InvokeResponse::failure(std::string(message)));
  answer.status = status;
  return answer;
}

}  // namespace sorv::bridge::wire
