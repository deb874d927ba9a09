#include "devserve/socket_bridge.h"

#include <exception>
#include <memory>
#include <mutex>

#include "bridge/wire.h"
#include "devserve/token.h"
#include "devserve/websocket.h"

namespace sorv::devserve {
namespace {

constexpr std::string_view kProtocol = "sorv-bridge";
constexpr std::string_view kTokenProtocol = "sorv-token.";
// JSON calls only; raw bodies go by POST.
constexpr std::size_t kMaxMessage = 64u << 20;
constexpr std::uint16_t kProtocolError = 1002, kUnsupported = 1003, kInvalidData = 1007, kTooBig = 1009;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool has_word(const std::string* header, std::string_view word) {
  if (header == nullptr) return false;
  const std::string text = lower(*header);
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t comma = text.find(',', at);
    std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (part == word) return true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return false;
}

// Writes frames for the socket's reader and for every worker that answers a
// call; after the socket is done, late answers are dropped.
class SocketWriter {
 public:
  explicit SocketWriter(int fd) : fd_(fd) {}
  bool send(std::uint8_t opcode, std::string_view payload) {
    const std::string frame = websocket::frame_bytes(opcode, payload);
    std::lock_guard lock(mutex_);
    return open_ && send_all(fd_, frame.data(), frame.size());
  }
  void close_with(std::uint16_t code) {
    const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    send(websocket::kClose, std::string_view(payload, 2));
  }
  void done() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }

 private:
  std::mutex mutex_;
  int fd_;
  bool open_ = true;
};

void answer_call(const RouteContext& context, const std::shared_ptr<SocketWriter>& writer, std::string id,
                 bridge::wire::Call call) {
  auto reply = [writer, id](const bridge::wire::Answer& answer) {
    auto text = bridge::wire::channel_reply(id, answer);
    if (!text)
      text = bridge::wire::channel_reply(
          id, bridge::wire::refusal_answer(400, "this command answers bytes: call it by POST"));
    writer->send(websocket::kText, *text);
  };
  auto translated = bridge::wire::to_request(std::move(call), page_caller(context));
  if (auto* refusal = std::get_if<bridge::wire::Refusal>(&translated))
    return reply(bridge::wire::refusal_answer(*refusal));
  auto respond = [reply](bridge::InvokeResponse response) {
    reply(bridge::wire::to_answer(std::move(response)));
  };
  // Every call must settle, even when the bridge itself fails to take it.
  try {
    context.backend.invoke(std::get<bridge::InvokeRequest>(std::move(translated)), respond);
  } catch (const std::exception& e) {
    respond(bridge::InvokeResponse::failure(e.what()));
  }
}

}  // namespace

bool is_socket_upgrade(const HttpRequest& request) {
  const std::string_view target(request.target);
  return target.substr(0, target.find('?')) == kSocketPath &&
         has_word(request.header("upgrade"), "websocket");
}

bool acceptable_upgrade(const RouteContext& context, const HttpRequest& request) {
  if (request.method != "GET" || !has_word(request.header("connection"), "upgrade")) return false;
  const std::string* version = request.header("sec-websocket-version");
  const std::string* key = request.header("sec-websocket-key");
  if (version == nullptr || *version != "13" || key == nullptr || key->empty()) return false;
  const std::string* offered = request.header("sec-websocket-protocol");
  if (!has_word(offered, kProtocol)) return false;
  std::size_t at = offered->find(kTokenProtocol);
  if (at == std::string::npos) return false;
  std::string token = offered->substr(at + kTokenProtocol.size());
  token = token.substr(0, token.find_first_of(", "));
  return same_token(token, context.token);
}

void serve_bridge_socket(int fd, SocketReader& reader, const RouteContext& context,
                         const HttpRequest& upgrade) {
  const std::string handshake =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      websocket::accept_key(*upgrade.header("sec-websocket-key")) +
      "\r\nSec-WebSocket-Protocol: " + std::string(kProtocol) + "\r\n\r\n";
  if (!send_all(fd, handshake.data(), handshake.size())) return;
  auto writer = std::make_shared<SocketWriter>(fd);
  reader.set_idle_timeout(-1);
  std::string message;
  bool in_message = false;
  std::uint8_t message_opcode = websocket::kText;
  while (!context.stopping.load()) {
    websocket::Frame frame;
    ReadStatus status = websocket::read_frame(reader, frame, kMaxMessage - message.size());
    if (status == ReadStatus::TooLarge) writer->close_with(kTooBig);
    if (status == ReadStatus::Bad) writer->close_with(kProtocolError);
    if (status != ReadStatus::Ok) break;
    if (frame.opcode == websocket::kPing) {
      writer->send(websocket::kPong, frame.payload);
      continue;
    }
    if (frame.opcode == websocket::kPong) continue;
    if (frame.opcode == websocket::kClose) {
      writer->send(websocket::kClose, std::string_view(frame.payload).substr(0, 2));
      break;
    }
    if ((frame.opcode == websocket::kContinuation) != in_message || frame.opcode > websocket::kBinary) {
      writer->close_with(kProtocolError);
      break;
    }
    if (!in_message) message_opcode = frame.opcode;
    message += frame.payload;
    in_message = !frame.fin;
    if (in_message) continue;
    if (message_opcode != websocket::kText) {
      writer->close_with(kUnsupported);
      break;
    }
    auto channel = bridge::wire::parse_channel_call(message);
    message.clear();
    if (!channel) {
      writer->close_with(kInvalidData);
      break;
    }
    answer_call(context, writer, std::move(channel->id), std::move(channel->call));
  }
  writer->done();
}

}  // namespace sorv::devserve
