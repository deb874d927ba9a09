// Development mode's bridge socket: the WebSocket handshake and frames, the
// checks at the upgrade, and calls in flight at once answered by id.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "bridge/wire.h"
#include "devserve/dev_server.h"
#include "devserve/websocket.h"
#include "http_client.h"

namespace sorv::devserve {
namespace {

using testing::HttpClient;

TEST(WebSocketText, AcceptKeyShaAndBase64MatchTheirPublishedValues) {
  EXPECT_EQ(websocket::accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c :
       {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foobar", "Zm9vYmFy"}})
    EXPECT_EQ(websocket::base64(c.in), c.out) << c.in;
  EXPECT_EQ(websocket::base64(websocket::sha1("abc")), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  EXPECT_EQ(websocket::base64(websocket::sha1(std::string(1000, 'a'))), "KR6abGaZSUm1e6XmUDYemPw2sbo=");
}

TEST(WebSocketText, ServerFramesCarryTheirLengthInTheRightForm) {
  for (std::size_t size : {0u, 125u, 126u, 65535u, 65536u}) {
    const std::string frame = websocket::frame_bytes(websocket::kText, std::string(size, 'x'));
    const std::size_t head = size < 126 ? 2 : size <= 65535 ? 4 : 10;
    EXPECT_EQ(frame.size(), head + size) << size;
    EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x81) << size;
  }
}

// A client frame: masked, as browsers send them.
std::string client_frame(std::uint8_t opcode, std::string_view payload, bool fin = true) {
  std::string out;
  out += static_cast<char>((fin ? 0x80 : 0) | opcode);
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  if (payload.size() < 126) {
    out += static_cast<char>(0x80 | payload.size());
  } else {
    out += static_cast<char>(0x80 | 126);
    out += static_cast<char>(payload.size() >> 8);
    out += static_cast<char>(payload.size() & 0xFF);
  }
  out.append(mask, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) out += static_cast<char>(payload[i] ^ mask[i & 3]);
  return out;
}

class BridgeSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DevBackend backend;
    backend.serve_asset = [](std::string_view) { return std::optional<config::ServedAsset>(); };
    backend.invoke = [](bridge::InvokeRequest request, std::function<void(bridge::InvokeResponse)> respond) {
      if (auto decoded = bridge::wire::decode_body(request.body); !decoded)
        return respond(bridge::InvokeResponse::failure(decoded.error().message));
      if (request.command == "plugin:test|fail")
        return respond(bridge::InvokeResponse::failure("it went wrong"));
      if (request.command == "plugin:test|bytes")
        return respond(bridge::InvokeResponse::success(bridge::Payload::of_bytes({1, 2})));
      const int delay = request.body.json.value("delay", 0);
      std::thread([request, respond, delay] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        nlohmann::json echo = {{"command", request.command},
                               {"body", request.body.json},
                               {"local", request.origin.kind == bridge::Origin::Kind::Local}};
        respond(bridge::InvokeResponse::success(bridge::Payload::of_json(echo)));
      }).detach();
    };
    auto started = start_dev_server(std::move(backend), 0);
    ASSERT_TRUE(started.ok());
    server_ = std::move(started.value());
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

  std::string upgrade(const std::string& protocols, const std::string& origin_header) const {
    return "GET /ipc-socket HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: " +
           origin_header + "\r\nSec-WebSocket-Protocol: " + protocols + "\r\n\r\n";
  }

  // Opens the socket; answers the client with the 101 read.
  std::unique_ptr<HttpClient> open_socket() {
    auto client = std::make_unique<HttpClient>(server_->port());
    client->send_text(upgrade("sorv-bridge, sorv-token." + server_->token(), origin()));
    auto head = client->read_response(3000, true);
    EXPECT_EQ(head.status, 101);
    EXPECT_EQ(head.headers["sec-websocket-accept"], "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_EQ(head.headers["sec-websocket-protocol"], "sorv-bridge");
    return client;
  }

  std::unique_ptr<DevServer> server_;
};

TEST_F(BridgeSocketTest, UpgradesAreCheckedForTheTokenHostAndOrigin) {
  const std::string token = "sorv-token." + server_->token();
  std::string wrong = server_->token();
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  struct Case {
    const char* why;
    std::string protocols;
    std::string origin;
  };
  const std::vector<Case> cases = {
      {"no token", "sorv-bridge", origin()},
      {"wrong token", "sorv-bridge, sorv-token." + wrong, origin()},
      {"token without the bridge's protocol", token, origin()},
      {"foreign origin", "sorv-bridge, " + token, "http://evil.test"},
  };
  for (const auto& c : cases) {
    HttpClient client(server_->port());
    client.send_text(upgrade(c.protocols, c.origin));
    EXPECT_EQ(client.read_response(3000).status, 403) << c.why;
  }
}

TEST_F(BridgeSocketTest, CallsInFlightAtOnceAreAnsweredByIdInTheWireForm) {
  auto socket = open_socket();
  socket->send_text(client_frame(websocket::kText, "slow\n/ipc/plugin%3Aa%7Cslow\n{\"delay\":300}"));
  socket->send_text(client_frame(websocket::kText, "quick\n/ipc/plugin%3Aa%7Cquick\n{\"n\":1}"));
  socket->send_text(client_frame(websocket::kText, "bad\n/ipc/plugin%3Atest%7Cfail\n{}"));
  socket->send_text(
      client_frame(websocket::kText, "deep\n/ipc/x\n" + std::string(200, '[') + std::string(200, ']')));
  socket->send_text(client_frame(websocket::kText, "escape\n/ipc/x%zz\n{}"));
  socket->send_text(client_frame(websocket::kText, "bytes\n/ipc/plugin%3Atest%7Cbytes\n{}"));
  // A message in two fragments, with a ping between them.
  const std::string split = "parts\n/ipc/plugin%3Aa%7Cparts\n{\"n\":2}";
  socket->send_text(client_frame(websocket::kText, split.substr(0, 10), false));
  socket->send_text(client_frame(websocket::kPing, "p"));
  socket->send_text(client_frame(websocket::kContinuation, split.substr(10)));

  std::map<std::string, std::string> replies;
  bool ponged = false;
  SocketReader reader(socket->fd(), 3000);
  while (replies.size() < 7) {
    bridge::Bytes head;
    ASSERT_EQ(reader.read_exact(2, head), ReadStatus::Ok) << replies.size() << " replies";
    std::size_t length = head[1] & 0x7F;
    if (length == 126) {
      bridge::Bytes extended;
      ASSERT_EQ(reader.read_exact(2, extended), ReadStatus::Ok);
      length = (std::size_t{extended[0]} << 8) | extended[1];
    }
    bridge::Bytes payload;
    ASSERT_EQ(reader.read_exact(length, payload), ReadStatus::Ok);
    std::string text(payload.begin(), payload.end());
    if ((head[0] & 0x0F) == websocket::kPong) {
      ponged = text == "p";
      continue;
    }
    if (replies.empty()) {
      EXPECT_NE(text.rfind("slow\n", 0), 0u) << "the slow call does not hold up the others";
    }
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

TEST_F(BridgeSocketTest, BrokenFramesAndMessagesCloseTheSocket) {
  struct Case {
    const char* why;
    std::string bytes;
  };
  std::string unmasked = websocket::frame_bytes(websocket::kText, "1\n/ipc/x\n{}");
  const std::vector<Case> cases = {
      {"an unmasked frame", unmasked},
      {"a message without an id line", client_frame(websocket::kText, "no lines at all")},
      {"a binary message", client_frame(websocket::kBinary, "1\n/ipc/x\n{}")},
      {"a continuation without a start", client_frame(websocket::kContinuation, "x")},
  };
  for (const auto& c : cases) {
    auto socket = open_socket();
    socket->send_text(c.bytes);
    SocketReader reader(socket->fd(), 3000);
    bridge::Bytes head;
    ASSERT_EQ(reader.read_exact(2, head), ReadStatus::Ok) << c.why;
    EXPECT_EQ(head[0] & 0x0F, websocket::kClose) << c.why;
    bridge::Bytes code;
    ASSERT_EQ(reader.read_exact(head[1] & 0x7F, code), ReadStatus::Ok) << c.why;
    EXPECT_TRUE(socket->closed_by_server()) << c.why;
  }
}

}  // namespace
}  // namespace sorv::devserve
