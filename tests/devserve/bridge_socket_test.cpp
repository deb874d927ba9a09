// Development mode's bridge socket: the checks at the upgrade, calls in flight
// at once answered by id, frames and messages that close the socket, and
// sockets that stay open beside everything else the server does.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "bridge/wire.h"
#include "devserve/dev_server.h"
#include "http_client.h"

namespace sorv::devserve {
namespace {

using testing::HttpClient;

// Opcode values from the WebSocket framing rules, used to build client frames and to check the
// server's.
enum Opcode : std::uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// A client frame: masked, as browsers send them (unless told otherwise).
std::string client_frame(std::uint8_t opcode, std::string_view payload, bool fin = true, bool masked = true) {
  // The first byte is the FIN bit (0x80) plus the opcode. The second holds the mask bit and a
  // 7-bit length, or 126 followed by a 16-bit big-endian length from 126 bytes up, so callers keep
  // payloads under 65536 bytes.
  std::string out;
  out += static_cast<char>((fin ? 0x80 : 0) | opcode);
  // Any fixed key works, because the server unmasks with the key sent inside the frame; byte i is
  // XORed with mask[i & 3], that is, i mod 4.
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  const char mask_bit = masked ? static_cast<char>(0x80) : 0;
  if (payload.size() < 126) {
    out += static_cast<char>(mask_bit | static_cast<char>(payload.size()));
  } else {
    out += static_cast<char>(mask_bit | 126);
    out += static_cast<char>(payload.size() >> 8);
    out += static_cast<char>(payload.size() & 0xFF);
  }
  // Without masking, no key is written and the payload goes out as it is; one test uses this to
  // provoke a protocol error.
  if (!masked) return out.append(payload);
  out.append(mask, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) out += static_cast<char>(payload[i] ^ mask[i & 3]);
  return out;
}

// The code is written as two big-endian bytes and the reason follows; 1000 becomes 0x03 0xE8.
std::string close_payload(std::uint16_t code, std::string_view reason = "") {
  std::string out{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return out.append(reason);
}

struct ServerFrame {
  std::uint8_t opcode = 0;
  std::string payload;
  // Returns -1 when the payload is too short to hold a code; otherwise it rebuilds the 16-bit
  // big-endian value.
  int close_code() const {
    if (payload.size() < 2) return -1;
    return (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
  }
};

// One frame as the server sends it (never masked).
std::optional<ServerFrame> read_frame(HttpClient& client, int timeout_ms = 5000) {
  // Reads the two header bytes, then a 2-byte length after a 126 marker or an 8-byte one after
  // 127. It expects no mask key, and it returns nullopt whenever a read fails or times out.
  std::string head;
  if (!client.read_bytes(2, head, timeout_ms)) return std::nullopt;
  std::size_t length = static_cast<unsigned char>(head[1]) & 0x7F;
  if (length >= 126) {
    std::string extended;
    if (!client.read_bytes(length == 126 ? 2 : 8, extended, timeout_ms)) return std::nullopt;
    length = 0;
    for (char c : extended) length = (length << 8) | static_cast<unsigned char>(c);
  }
  ServerFrame frame;
  // Only the low four bits are kept, so the FIN and reserved bits are ignored.
  frame.opcode = static_cast<unsigned char>(head[0]) & 0x0F;
  if (!client.read_bytes(length, frame.payload, timeout_ms)) return std::nullopt;
  return frame;
}

// Every path gets the same small page. Bodies that decode_body refuses, and two test commands, are
// answered at once. Other calls are answered from a detached thread after the body's optional
// "delay" in milliseconds, so answers can arrive out of order.
DevBackend echo_backend() {
  DevBackend backend;
  backend.serve_asset = [](std::string_view) {
    std::string page = "<html><head></head></html>";
    return std::optional<config::ServedAsset>(
        config::ServedAsset{"/index.html", "text/html", bridge::Bytes(page.begin(), page.end())});
  };
  backend.invoke = [](bridge::InvokeRequest request, std::function<void(bridge::InvokeResponse)> respond) {
    if (auto decoded = bridge::wire::decode_body(request.body); !decoded)
      return respond(bridge::InvokeResponse::failure(decoded.error().message));
    if (request.command == "plugin:test|fail")
      return respond(bridge::InvokeResponse::failure("it went wrong"));
    if (request.command == "plugin:test|bytes")
      return respond(bridge::InvokeResponse::success(bridge::Payload::of_bytes({1, 2})));
    const int delay = request.body.is_raw() ? 0 : request.body.json.value("delay", 0);
    // request and respond are copied into the thread because it outlives this call.
    std::thread([request, respond, delay] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      nlohmann::json echo = {{"command", request.command},
                             {"body", request.body.is_raw() ? nlohmann::json() : request.body.json},
                             {"local", request.origin.kind == bridge::Origin::Kind::Local}};
      respond(bridge::InvokeResponse::success(bridge::Payload::of_json(echo)));
    }).detach();
  };
  return backend;
}

class BridgeSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(ServerLimits limits) {
    // Port 0 is passed, and the tests always reach the server through port(), never through a
    // fixed number.
    auto started = start_dev_server(echo_backend(), 0, limits);
    ASSERT_TRUE(started.ok()) << started.error().message;
    server_ = std::move(started.value());
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(server_->port()); }
  std::string origin() const { return "http://" + host(); }
  // The page offers the bridge protocol together with the token as a separate "sorv-token.<token>"
  // item.
  std::string offer() const { return "sorv-bridge, sorv-token." + server_->token(); }

  // The key is fixed so the expected accept value can be written down ahead of time.
  std::string upgrade(const std::string& protocols, const std::string& origin_header) const {
    return "GET /ipc-socket HTTP/1.1\r\nHost: " + host() +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: " +
           origin_header + "\r\nSec-WebSocket-Protocol: " + protocols + "\r\n\r\n";
  }

  // Opens a socket as the page does; the client once the 101 is read.
  std::unique_ptr<HttpClient> open_socket() {
    auto client = std::make_unique<HttpClient>(server_->port());
    client->send_text(upgrade(offer(), origin()));
    auto head = client->read_response(5000, true);
    EXPECT_EQ(head.status, 101);
    // This is the accept value the WebSocket handshake derives from the fixed key (base64 of SHA-1
    // over the key and the standard GUID).
    EXPECT_EQ(head.headers["sec-websocket-accept"], "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // The server chooses only the bridge protocol and never echoes the token item back.
    EXPECT_EQ(head.headers["sec-websocket-protocol"], "sorv-bridge");
    return client;
  }

  // One call over an open socket, answered in the channel form.
  static std::string socket_call(HttpClient& socket, const std::string& id, const std::string& command) {
    // A message is an id line, "/ipc/" plus the percent-encoded command, and a JSON body; a reply
    // is the id, a status line and a body.
    socket.send_text(client_frame(kText, id + "\n/ipc/" + command + "\n{}"));
    auto frame = read_frame(socket);
    return frame ? frame->payload : "no answer";
  }

  // A plain HTTP call that carries the token in a header; it shows that ordinary calls keep
  // working beside sockets.
  int post(const std::string& command) {
    HttpClient client(server_->port());
    client.send_text("POST /ipc/" + command + " HTTP/1.1\r\nHost: " + host() + "\r\nX-Bridge-Token: " +
                     server_->token() + "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    return client.read_response().status;
  }

  std::unique_ptr<DevServer> server_;
};

TEST_F(BridgeSocketTest, UpgradesAreCheckedForTheTokenHostAndOrigin) {
  const std::string token = "sorv-token." + server_->token();
  std::string wrong = server_->token();
  // Flips the last character between '0' and '1', so the wrong token differs from the real one in
  // that character only.
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  struct Case {
    const char* why;
    std::string protocols;
    std::string origin;
    int status;
  };
  // Only an exact "sorv-bridge" item beside an exact token item, with a matching origin, passes.
  // Substrings, a suffix, a missing comma or a foreign origin get 403, while order and a missing
  // space after the comma do not matter.
  const std::vector<Case> cases = {
      {"no token", "sorv-bridge", origin(), 403},
      {"wrong token", "sorv-bridge, sorv-token." + wrong, origin(), 403},
      {"token without the bridge's protocol", token, origin(), 403},
      {"foreign origin", "sorv-bridge, " + token, "http://evil.test", 403},
      {"token inside another protocol's name", "sorv-bridge, x" + token, origin(), 403},
      {"token followed by more", "sorv-bridge, " + token + ".x", origin(), 403},
      {"token as part of one item", "sorv-bridge " + token, origin(), 403},
      {"the bridge's protocol inside another name", "xsorv-bridge, " + token, origin(), 403},
      {"token first, without a space", token + ",sorv-bridge", origin(), 101},
  };
  for (const auto& c : cases) {
    HttpClient client(server_->port());
    client.send_text(upgrade(c.protocols, c.origin));
    EXPECT_EQ(client.read_response(5000, true).status, c.status) << c.why;
  }
}

TEST_F(BridgeSocketTest, CallsInFlightAtOnceAreAnsweredByIdInTheWireForm) {
  auto socket = open_socket();
  // Every call is sent before anything is read. The slow one waits 300 ms before answering, so it
  // should finish last.
  socket->send_text(client_frame(kText, "slow\n/ipc/plugin%3Aa%7Cslow\n{\"delay\":300}"));
  socket->send_text(client_frame(kText, "quick\n/ipc/plugin%3Aa%7Cquick\n{\"n\":1}"));
  socket->send_text(client_frame(kText, "bad\n/ipc/plugin%3Atest%7Cfail\n{}"));
  // 200 '[' followed by 200 ']' nests the body 200 levels deep, past the limit of 128.
  socket->send_text(client_frame(kText, "deep\n/ipc/x\n" + std::string(200, '[') + std::string(200, ']')));
  socket->send_text(client_frame(kText, "escape\n/ipc/x%zz\n{}"));
  socket->send_text(client_frame(kText, "bytes\n/ipc/plugin%3Atest%7Cbytes\n{}"));
  // A message in two fragments, with a ping between them.
  const std::string split = "parts\n/ipc/plugin%3Aa%7Cparts\n{\"n\":2}";
  // The first 10 bytes, "parts\n/ipc", go out with FIN clear. A ping between the fragments is a
  // control frame, which may come in the middle, and the continuation completes the message.
  socket->send_text(client_frame(kText, split.substr(0, 10), false));
  socket->send_text(client_frame(kPing, "p"));
  socket->send_text(client_frame(kContinuation, split.substr(10)));

  std::map<std::string, std::string> replies;
  bool ponged = false;
  // Seven replies are expected: slow, quick, bad, deep, escape, bytes and parts. Pongs are noted
  // and skipped.
  while (replies.size() < 7) {
    auto frame = read_frame(*socket);
    ASSERT_TRUE(frame) << replies.size() << " replies";
    if (frame->opcode == kPong) {
      ponged = frame->payload == "p";
      continue;
    }
    ASSERT_EQ(frame->opcode, kText);
    const std::string& text = frame->payload;
    if (replies.empty()) {
      // rfind with position 0 tests for a prefix, so the first reply must not belong to the slow
      // call.
      EXPECT_NE(text.rfind("slow\n", 0), 0u) << "the slow call does not hold up the others";
    }
    // Replies are keyed by their id line; each value keeps the status line and the body.
    replies[text.substr(0, text.find('\n'))] = text.substr(text.find('\n') + 1);
  }
  EXPECT_TRUE(ponged);
  EXPECT_EQ(replies["quick"], "200\n{\"body\":{\"n\":1},\"command\":\"plugin:a|quick\",\"local\":true}");
  EXPECT_EQ(replies["slow"].substr(0, 4), "200\n");
  EXPECT_EQ(replies["parts"], "200\n{\"body\":{\"n\":2},\"command\":\"plugin:a|parts\",\"local\":true}");
  EXPECT_EQ(replies["bad"], "400\n\"it went wrong\"");
  EXPECT_EQ(replies["deep"], "400\n\"the call's arguments are nested deeper than 128 levels\"");
  EXPECT_EQ(replies["escape"], "400\n\"invalid command name in the request path\"");
  EXPECT_EQ(replies["bytes"], "400\n\"this command answers bytes: call it by POST\"");
}

TEST_F(BridgeSocketTest, BrokenFramesAndMessagesCloseTheSocketWithTheirCode) {
  // Close codes from the WebSocket rules: 1002 is a protocol error, 1003 unsupported data and 1007
  // invalid payload data.
  constexpr int kProtocolError = 1002, kUnsupported = 1003, kInvalidData = 1007;
  struct Case {
    const char* why;
    std::string bytes;
    int code;
  };
  // A one-byte payload cannot hold a code, 999 is below the valid range, 1005 may never be sent in
  // a frame, and control frames may not be fragmented.
  const std::vector<Case> cases = {
      {"an unmasked frame", client_frame(kText, "1\n/ipc/x\n{}", true, false), kProtocolError},
      {"a message without an id line", client_frame(kText, "no lines at all"), kInvalidData},
      {"a binary message", client_frame(kBinary, "1\n/ipc/x\n{}"), kUnsupported},
      {"a continuation without a start", client_frame(kContinuation, "x"), kProtocolError},
      {"a text that is not UTF-8", client_frame(kText, "1\n/ipc/x\n\"\xff\xfe\""), kInvalidData},
      {"UTF-8 cut between fragments and never finished",
       client_frame(kText, "1\n/ipc/x\n\"\xe4", false) + client_frame(kContinuation, "\"x"), kInvalidData},
      {"a close with a one-byte payload", client_frame(kClose, "\x03"), kProtocolError},
      {"a close with code 999", client_frame(kClose, close_payload(999)), kProtocolError},
      {"a close with code 1005, which is never sent", client_frame(kClose, close_payload(1005)),
       kProtocolError},
      {"a close whose reason is not UTF-8", client_frame(kClose, close_payload(1000, "\xff")),
       kProtocolError},
      {"a fragmented ping", client_frame(kPing, "p", false), kProtocolError},
      {"a clean close, answered in kind", client_frame(kClose, close_payload(1000, "bye")), 1000},
  };
  for (const auto& c : cases) {
    // Every case gets a new socket, because each case ends by closing it.
    auto socket = open_socket();
    socket->send_text(c.bytes);
    auto frame = read_frame(*socket);
    ASSERT_TRUE(frame) << c.why;
    EXPECT_EQ(frame->opcode, kClose) << c.why;
    EXPECT_EQ(frame->close_code(), c.code) << c.why;
    // As a browser does, the client answers the close; then the server ends the connection.
    socket->send_text(client_frame(kClose, close_payload(1000)));
    // Waits up to 5000 ms for the server to drop the connection.
    EXPECT_TRUE(socket->closed_by_server(5000)) << c.why;
  }
}

TEST_F(BridgeSocketTest, IdleSocketsDoNotStarveCallsOrNewSockets) {
  // More idle sockets than the server once had connections in all.
  std::vector<std::unique_ptr<HttpClient>> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(open_socket());
  // open_socket checks with EXPECT rather than ASSERT, so this stops the test if any of the 100
  // opens failed.
  ASSERT_FALSE(HasFailure());

  HttpClient page(server_->port());
  page.send_text("GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  EXPECT_EQ(page.read_response().status, 200);
  EXPECT_EQ(post("plugin%3Aa%7Cby_post"), 200);
  auto fresh = open_socket();
  EXPECT_EQ(socket_call(*fresh, "7", "plugin%3Aa%7Cfresh"),
            "7\n200\n{\"body\":{},\"command\":\"plugin:a|fresh\",\"local\":true}");
  // The idle ones are still served too.
  EXPECT_EQ(socket_call(*idle.front(), "8", "plugin%3Aa%7Cfirst").substr(0, 6), "8\n200\n");
}

TEST_F(BridgeSocketTest, SocketsBeyondTheirLimitAreRefusedWhileCallsGoOn) {
  // Destroys the default server before starting one that allows only two sockets.
  server_.reset();
  ServerLimits limits;
  limits.max_sockets = 2;
  start(limits);
  auto first = open_socket();
  auto second = open_socket();
  HttpClient third(server_->port());
  third.send_text(upgrade(offer(), origin()));
  // A third upgrade is refused with 503 while two sockets are open, yet an ordinary POST still
  // gets 200.
  EXPECT_EQ(third.read_response(5000, true).status, 503);
  EXPECT_EQ(post("plugin%3Aa%7Cmeanwhile"), 200);

  // A socket that closes makes room for another.
  first->send_text(client_frame(kClose, close_payload(1000)));
  // Reads the server's close reply before waiting for the disconnect.
  ASSERT_TRUE(read_frame(*first));
  ASSERT_TRUE(first->closed_by_server(5000));
  std::unique_ptr<HttpClient> again;
  // The freed slot shows up a little later, so the upgrade is retried up to 100 times, 20 ms
  // apart, which is about two seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    again = std::make_unique<HttpClient>(server_->port());
    again->send_text(upgrade(offer(), origin()));
    if (again->read_response(5000, true).status == 101) break;
    again.reset();
    std::this_thread::sleep_for(
        std::chrono::milliseconds(20));  // the server forgets the socket on its next turn
  }
  ASSERT_TRUE(again) << "no socket opened after one closed";
  EXPECT_EQ(socket_call(*again, "1", "plugin%3Aa%7Cagain").substr(0, 6), "1\n200\n");
}

TEST_F(BridgeSocketTest, StopClosesOpenSockets) {
  auto socket = open_socket();
  // Stopping must send each open socket a close with 1001 before the connection ends.
  server_->stop();
  auto frame = read_frame(*socket);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->opcode, kClose);
  EXPECT_EQ(frame->close_code(), 1001);
  EXPECT_TRUE(socket->closed_by_server(5000));
}

}  // namespace
}  // namespace sorv::devserve
