#pragma once
// The wire form of a bridge call, the same on every road from a page to the
// shell (the window's own scheme, its message handler, the development
// server's HTTP and WebSocket): POST /ipc/<command, percent-encoded>, a JSON
// body or raw bytes by content type, call options as headers; the answer is a
// status (200, 400 for a command's own failure or a malformed call, 405 for
// another method), a content type and the body: the JSON answer, the raw
// bytes, or the error's JSON text. Every transport calls these functions, so
// the roads cannot drift apart.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/payload.h"
#include "core/result.h"

namespace sorv::bridge::wire {

inline constexpr std::string_view kCallPrefix = "/ipc/";
inline constexpr std::string_view kJsonType = "application/json";
inline constexpr std::string_view kBytesType = "application/octet-stream";
// The development server's token header; never passed on as a call option.
inline constexpr std::string_view kTokenHeader = "x-bridge-token";
// Deeper arguments are refused before any handler sees them: copying,
// writing out or freeing such a value recurses once per level, and one
// nested a hundred thousand deep ends the process on a worker's stack.
inline constexpr std::size_t kMaxJsonDepth = 128;

// A call as a transport received it.
struct Call {
  std::string method = "POST";
  std::string target;  // path as sent, still percent-encoded, maybe with "?query"
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
};

// Who made the call, as far as the transport can tell.
struct Caller {
  std::string page_url;     // address of the calling page at the time of the call
  std::string page_origin;  // the origin this transport serves the application's pages from
  std::string window_label;
  std::string webview_label;
};

struct Answer {
  int status = 200;
  std::string content_type;
  Bytes body;
};

// Why a call could not become a request: its status and error text.
struct Refusal {
  int status;
  std::string message;
};

bool is_call_path(std::string_view target);

// Strict percent-decoding: nothing for a "%" that is not followed by two
// hexadecimal digits.
std::optional<std::string> percent_decode(std::string_view text);

// "application/json; charset=utf-8" -> "application/json"
std::string media_type(std::string_view content_type);

// Turns a call into a bridge request. A JSON body is checked and parsed later,
// by decode_body, on the thread that runs the command.
std::variant<InvokeRequest, Refusal> to_request(Call call, const Caller& caller);

// Parses a body still held as JSON text (no-op for any other body), refusing
// malformed JSON and JSON nested deeper than kMaxJsonDepth.
Result<void> decode_body(Payload& body);

// How deep the JSON text nests (0 for a scalar); stops counting past `limit`.
std::size_t json_depth(std::string_view text, std::size_t limit);

Answer to_answer(InvokeResponse response);

// Calls over a message channel (the window's script message handler, the
// development server's WebSocket) carry JSON on both sides, so they need no
// headers: the call is "<id>\n<path>\n<JSON body>" and the reply
// "<id>\n<status>\n<answer's JSON text>". Calls with raw bytes either way
// keep to POST. The id is the page's own, handed back unchanged.
struct ChannelCall {
  std::string id;
  Call call;
};
std::optional<ChannelCall> parse_channel_call(std::string_view text);
// Nothing when the answer is raw bytes, which a channel does not carry.
std::optional<std::string> channel_reply(std::string_view id, const Answer& answer);
// The same reply made from the response itself, its JSON text copied once.
std::optional<std::string> channel_reply(std::string_view id, InvokeResponse response);
Answer refusal_answer(int status, std::string_view message);
inline Answer refusal_answer(const Refusal& refusal) {
  return refusal_answer(refusal.status, refusal.message);
}

}  // namespace sorv::bridge::wire
