// The development server on a real loopback socket, in front of a small
// bridge that records the calls it is given.
#include "devserve/dev_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "bridge/wire.h"
#include "devserve/routes.h"
#include "http_client.h"

namespace sorv::devserve {
namespace {

using testing::HttpClient;
using testing::RawResponse;

// A minimal page with a plain <head>, so the tests can check exactly where the server puts the
// token meta.
constexpr const char* kPage =
    "<!doctype html>\n<html lang=\"zh-CN\">\n  <head>\n    <meta charset=\"UTF-8\" />\n  </head>\n"
    "  <body><div id=\"root\"></div></body>\n</html>\n";

// Shared between the test and the backend's callbacks, some of which run on detached threads.
// `mutex` guards `calls` and `open`; `count` is atomic so it can be polled without the lock.
struct Recorder {
  std::mutex mutex;
  std::vector<bridge::InvokeRequest> calls;
  std::atomic<int> count{0};
  // "plugin:test|hold" calls are answered once this opens.
  std::condition_variable gate;
  // Set only by release(); "hold" calls wait on `gate` until it turns true, and once set it stays
  // set.
  bool open = false;

  void release() {
    std::lock_guard lock(mutex);
    open = true;
    gate.notify_all();
  }
  // Polls every 2 ms with no time limit. `count` is raised only after the call has been pushed, so
  // when this returns `calls` already holds at least n entries.
  void wait_for_calls(int n) {
    while (count.load() < n) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
};

DevBackend recording_backend(Recorder& recorder) {
  DevBackend backend;
  // /assets/app.js is a three-byte script. Every other path gets the index page, which is why
  // unknown routes such as /orders are still served as a page.
  backend.serve_asset = [](std::string_view path) -> std::optional<config::ServedAsset> {
    config::ServedAsset asset;
    if (path == "/assets/app.js") {
      asset = {"/assets/app.js", "text/javascript", {'x', '=', '1'}};
    } else {
      std::string page = kPage;
      asset = {"/index.html", "text/html", bridge::Bytes(page.begin(), page.end())};
    }
    return asset;
  };
  // The body is decoded first, and a body that fails is answered before it is recorded or counted.
  // That is why tests of bad input expect a count of 0.
  backend.invoke = [&recorder](bridge::InvokeRequest request,
                               std::function<void(bridge::InvokeResponse)> respond) {
    // As the application does on the worker that runs the command.
    if (auto decoded = bridge::wire::decode_body(request.body); !decoded)
      return respond(bridge::InvokeResponse::failure(decoded.error().message));
    {
      std::lock_guard lock(recorder.mutex);
      recorder.calls.push_back(request);
    }
    ++recorder.count;
    // Chooses a reply by command: "fail" answers an error, "bytes" a raw payload, "never" drops
    // the reply, "hold" waits for release(), and anything else echoes the call.
    if (request.command == "plugin:test|fail")
      return respond(bridge::InvokeResponse::failure("it went wrong"));
    if (request.command == "plugin:test|bytes")
      return respond(bridge::InvokeResponse::success(bridge::Payload::of_bytes({0, 1, 2, 255})));
    if (request.command == "plugin:test|never") return;  // a call that is never answered
    if (request.command == "plugin:test|hold") {
      // The thread holds the recorder by reference, so a test that sends "hold" must call
      // release() while the recorder is still alive.
      std::thread([&recorder, respond] {
        std::unique_lock lock(recorder.mutex);
        recorder.gate.wait(lock, [&] { return recorder.open; });
        // The lock is given up before answering, so respond never runs while the recorder's mutex
        // is held.
        lock.unlock();
        respond(bridge::InvokeResponse::success(bridge::Payload::of_json("held")));
      }).detach();
      return;
    }
    // Answers from another thread, as the worker pool does.
    std::thread([request, respond] {
      // The echo carries the decoded command and body, so the tests can read back what the server
      // passed on.
      nlohmann::json echo = {{"command", request.command}};
      echo["body"] = request.body.is_raw() ? nlohmann::json(request.body.raw) : request.body.json;
      respond(bridge::InvokeResponse::success(bridge::Payload::of_json(echo)));
    }).detach();
  };
  return backend;
}

class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port; port() then reports the one actually bound.
    auto started = start_dev_server(recording_backend(recorder_), 0);
    ASSERT_TRUE(started.ok()) << started.error().message;
    server_ = std::move(started.value());
    port_ = server_->port();
  }
  void TearDown() override {
    // server_ stays null if SetUp failed before the move, and a test may also have reset it
    // itself.
    if (server_) server_->stop();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  // `command` must already be percent-encoded, and each extra header must end in CRLF.
  std::string post(const std::string& command, const std::string& body, const std::string& extra_headers = "",
                   const std::string& type = "application/json") {
    return "POST /ipc/" + command + " HTTP/1.1\r\nHost: " + host() +
           "\r\nX-Bridge-Token: " + server_->token() + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra_headers + "\r\n" + body;
  }

  // Opens a fresh connection for each exchange, so no test relies on keep-alive unless it says so.
  RawResponse exchange(const std::string& request) {
    HttpClient client(port_);
    EXPECT_TRUE(client.connected());
    client.send_text(request);
    return client.read_response();
  }

  Recorder recorder_;
  std::unique_ptr<DevServer> server_;
  int port_ = 0;
};

TEST_F(DevServerTest, UrlAndTokenAreFitForTheReadyLine) {
  EXPECT_EQ(server_->url(), "http://127.0.0.1:" + std::to_string(port_) + "/");
  EXPECT_GT(port_, 0);
  // The token is 64 lowercase hex characters, and a second server started alongside gets a
  // different one.
  ASSERT_EQ(server_->token().size(), 64u);
  EXPECT_EQ(server_->token().find_first_not_of("0123456789abcdef"), std::string::npos);
  auto other = start_dev_server(recording_backend(recorder_), 0);
  ASSERT_TRUE(other.ok());
  EXPECT_NE(other.value()->token(), server_->token());
}

TEST_F(DevServerTest, ServesThePageWithTheTokenInItsHead) {
  for (const char* path : {"/", "/index.html", "/orders"}) {
    auto r = exchange(std::string("GET ") + path + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
    ASSERT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.headers["content-type"], "text/html");
    // Pages are marked no-store, so each load picks up the current token.
    EXPECT_EQ(r.headers["cache-control"], "no-store");
    std::string meta = "<meta name=\"sorv-bridge-token\" content=\"" + server_->token() + "\">";
    std::size_t at = r.body.find(meta);
    ASSERT_NE(at, std::string::npos) << r.body;
    // The meta must sit inside the head, after <head> and before </head>.
    EXPECT_LT(r.body.find("<head>"), at);
    EXPECT_LT(at, r.body.find("</head>"));
  }
  auto script = exchange("GET /assets/app.js HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.headers["content-type"], "text/javascript");
  EXPECT_EQ(script.body, "x=1");
}

TEST_F(DevServerTest, HeadAnswersHeadersOnly) {
  HttpClient client(port_);
  client.send_text("HEAD /assets/app.js HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  auto r = client.read_response(5000, true);
  EXPECT_EQ(r.status, 200);
  // Content-Length gives the size a GET would carry ("x=1" is 3 bytes), though no body is sent.
  EXPECT_EQ(r.headers["content-length"], "3");
  EXPECT_EQ(r.body, "");
  client.send_text("GET /assets/app.js HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  // No body followed the HEAD answer, so the next answer starts right after it.
  auto second = client.read_response();
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.body, "x=1");
}

TEST_F(DevServerTest, BridgeCallAnswersJson) {
  // %3A and %7C decode to ':' and '|', so the backend sees the command "plugin:sql|select".
  auto r = exchange(post("plugin%3Asql%7Cselect", R"({"db":"sqlite:sorv.db","values":[1,"a"]})"));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.headers["content-type"], "application/json");
  auto answer = nlohmann::json::parse(r.body);
  EXPECT_EQ(answer["command"], "plugin:sql|select");
  EXPECT_EQ(answer["body"]["values"], nlohmann::json({1, "a"}));
  std::lock_guard lock(recorder_.mutex);
  ASSERT_EQ(recorder_.calls.size(), 1u);
  const auto& call = recorder_.calls[0];
  // Every call is labelled as coming from the "main" window and webview with a Local origin.
  // page_origin is the server's own address without the trailing slash.
  EXPECT_EQ(call.window_label, "main");
  EXPECT_EQ(call.webview_label, "main");
  EXPECT_EQ(call.origin.kind, bridge::Origin::Kind::Local);
  EXPECT_EQ(call.page_origin, "http://127.0.0.1:" + std::to_string(port_));
}

TEST_F(DevServerTest, BridgeErrorIsA400WithTheJsonText) {
  auto r = exchange(post("plugin%3Atest%7Cfail", "{}"));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.headers["content-type"], "application/json");
  // A failure becomes a 400 whose body is the message as a JSON string, quotes included.
  EXPECT_EQ(r.body, "\"it went wrong\"");
}

TEST_F(DevServerTest, RawBodiesAndOptionsHeadersReachTheCall) {
  std::string bytes("\x00\x01\xff\x7f", 4);
  auto r =
      exchange(post("plugin%3Afs%7Cwrite_file", bytes,
                    "path: sorv-update.exe\r\nOptions: {\"baseDir\":7}\r\n", "application/octet-stream"));
  ASSERT_EQ(r.status, 200);
  std::lock_guard lock(recorder_.mutex);
  ASSERT_EQ(recorder_.calls.size(), 1u);
  const auto& call = recorder_.calls[0];
  ASSERT_TRUE(call.body.is_raw());
  // The four bytes 00 01 ff 7f arrive unchanged as {0, 1, 255, 127}, including the zero byte.
  EXPECT_EQ(call.body.raw, (bridge::Bytes{0, 1, 255, 127}));
  EXPECT_EQ(call.headers.at("path"), "sorv-update.exe");
  EXPECT_EQ(call.headers.at("options"), "{\"baseDir\":7}");
  EXPECT_EQ(call.headers.count("x-bridge-token"), 0u) << "the token is not handed to services";
}

TEST_F(DevServerTest, RawAnswersAreOctetStreams) {
  auto r = exchange(post("plugin%3Atest%7Cbytes", "{}"));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.headers["content-type"], "application/octet-stream");
  // A raw success answer is sent byte for byte as application/octet-stream.
  EXPECT_EQ(r.body, std::string("\x00\x01\x02\xff", 4));
}

TEST_F(DevServerTest, InvalidJsonIsRefusedWithItsText) {
  auto r = exchange(post("plugin%3Asql%7Cselect", "{not json"));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.headers["content-type"], "application/json");
  EXPECT_EQ(nlohmann::json::parse(r.body), "invalid JSON in the call's body");
  EXPECT_EQ(recorder_.count.load(), 0);
}

TEST_F(DevServerTest, EmptyJsonBodyIsAnEmptyArgumentObject) {
  // An empty JSON body is passed to the call as an empty object, not as null.
  auto r = exchange(post("plugin%3Asql%7Cclose", ""));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(nlohmann::json::parse(r.body)["body"], nlohmann::json::object());
}

TEST_F(DevServerTest, RefusesCallsWithoutTheRightTokenHostOrOrigin) {
  std::string origin = "http://127.0.0.1:" + std::to_string(port_);
  // `good` carries no Host or token, so each case supplies exactly the headers it tests, and
  // everything except a missing Host must answer 403.
  std::string good =
      "POST /ipc/plugin%3Asql%7Cselect HTTP/1.1\r\nContent-Type: application/json\r\n"
      "Content-Length: 2\r\n";
  std::string token = "X-Bridge-Token: " + server_->token() + "\r\n";
  std::string wrong_token = server_->token();
  // Flips the last character between '0' and '1', giving a token of the right length that differs
  // in one place.
  wrong_token.back() = wrong_token.back() == '0' ? '1' : '0';
  struct Case {
    const char* why;
    std::string headers;
    int status = 403;
  };
  std::vector<Case> cases = {
      {"no token", "Host: " + host() + "\r\n"},
      {"wrong token", "Host: " + host() + "\r\nX-Bridge-Token: " + wrong_token + "\r\n"},
      {"token prefix", "Host: " + host() + "\r\nX-Bridge-Token: " + server_->token().substr(0, 10) + "\r\n"},
      {"empty token", "Host: " + host() + "\r\nX-Bridge-Token: \r\n"},
      // HTTP/1.1 demands a Host: the HTTP layer refuses the request itself.
      {"no host", token, 400},
      {"localhost host", "Host: localhost:" + std::to_string(port_) + "\r\n" + token},
      {"rebound host", "Host: evil.test:" + std::to_string(port_) + "\r\n" + token},
      {"other port", "Host: 127.0.0.1:1\r\n" + token},
      {"two hosts", "Host: " + host() + "\r\nHost: " + host() + "\r\n" + token},
      {"foreign origin", "Host: " + host() + "\r\n" + token + "Origin: http://evil.test\r\n"},
      {"null origin", "Host: " + host() + "\r\n" + token + "Origin: null\r\n"},
      {"https origin",
       "Host: " + host() + "\r\n" + token + "Origin: https://127.0.0.1:" + std::to_string(port_) + "\r\n"},
  };
  for (const auto& c : cases) {
    auto r = exchange(good + c.headers + "\r\n{}");
    EXPECT_EQ(r.status, c.status) << c.why;
  }
  // None of the refused requests reached the backend.
  EXPECT_EQ(recorder_.count.load(), 0) << "nothing ran";
  // An Origin equal to the server's own http origin is accepted.
  auto same_origin = exchange(good + "Host: " + host() + "\r\n" + token + "Origin: " + origin + "\r\n\r\n{}");
  EXPECT_EQ(same_origin.status, 200);
}

TEST_F(DevServerTest, PagesRefuseForeignHostsAndOrigins) {
  // A page on a rebound name must not read the token out of index.html.
  EXPECT_EQ(exchange("GET / HTTP/1.1\r\nHost: evil.test:" + std::to_string(port_) + "\r\n\r\n").status, 403);
  // HTTP/1.0 may leave out Host, so this request reaches the host check and gets 403 there, while
  // HTTP/1.1 without a Host is a 400.
  EXPECT_EQ(exchange("GET / HTTP/1.0\r\n\r\n").status, 403);
  EXPECT_EQ(exchange("GET / HTTP/1.1\r\n\r\n").status, 400) << "HTTP/1.1 without a Host";
  // An asset request with a foreign Origin is refused too, not only the page.
  EXPECT_EQ(
      exchange("GET /assets/app.js HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: http://evil.test\r\n\r\n")
          .status,
      403);
}

// A same-origin OPTIONS gets 204, and a cross-origin preflight gets 403. Neither answer carries
// Access-Control-Allow-Origin.
TEST_F(DevServerTest, OptionsGrantsNoCrossOriginAccess) {
  auto same = exchange("OPTIONS /ipc/plugin%3Asql%7Cselect HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  EXPECT_EQ(same.status, 204);
  EXPECT_EQ(same.headers.count("access-control-allow-origin"), 0u);
  auto preflight = exchange("OPTIONS /ipc/plugin%3Asql%7Cselect HTTP/1.1\r\nHost: " + host() +
                            "\r\nOrigin: http://evil.test\r\nAccess-Control-Request-Method: POST\r\n\r\n");
  EXPECT_EQ(preflight.status, 403);
  EXPECT_EQ(preflight.headers.count("access-control-allow-origin"), 0u);
}

// A GET to the bridge and a POST to a page are both 405, and neither reaches the backend.
TEST_F(DevServerTest, WrongMethodsAreRefused) {
  auto get_bridge = exchange("GET /ipc/plugin%3Asql%7Cselect HTTP/1.1\r\nHost: " + host() +
                             "\r\nX-Bridge-Token: " + server_->token() + "\r\n\r\n");
  EXPECT_EQ(get_bridge.status, 405);
  auto post_page = exchange("POST /index.html HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(post_page.status, 405);
  EXPECT_EQ(recorder_.count.load(), 0);
}

TEST_F(DevServerTest, KeepsConnectionsAliveAndReadsChunkedBodies) {
  HttpClient client(port_);
  // Two requests pipelined in one write are answered in order on the same connection.
  client.send_text(post("plugin%3Aa%7Cone", "{\"n\":1}") + post("plugin%3Aa%7Ctwo", "{\"n\":2}"));
  EXPECT_EQ(nlohmann::json::parse(client.read_response().body)["body"]["n"], 1);
  EXPECT_EQ(nlohmann::json::parse(client.read_response().body)["body"]["n"], 2);
  // The chunk sizes are hex: 4 bytes {"n" and 3 bytes :3} (the second size carries an extension)
  // join into {"n":3}. The zero chunk ends the body, and its trailer is read and ignored.
  client.send_text("POST /ipc/plugin%3Aa%7Cthree HTTP/1.1\r\nHost: " + host() +
                   "\r\nX-Bridge-Token: " + server_->token() +
                   "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                   "4\r\n{\"n\"\r\n3;ext=1\r\n:3}\r\n0\r\nX-Trailer: t\r\n\r\n");
  auto third = client.read_response();
  ASSERT_EQ(third.status, 200) << third.body;
  EXPECT_EQ(nlohmann::json::parse(third.body)["body"]["n"], 3);
  // With Connection: close, the server answers and then closes the socket.
  client.send_text("GET / HTTP/1.1\r\nHost: " + host() + "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(client.read_response().status, 200);
  EXPECT_TRUE(client.closed_by_server());
}

TEST_F(DevServerTest, ContinuesAnnouncedBodiesAndClosesOldStyleConnections) {
  HttpClient client(port_);
  std::string body = "{\"n\":4}";
  // With Expect: 100-continue, the head goes alone; the server must send 100 before the body
  // arrives, then the final answer.
  std::string request = post("plugin%3Aa%7Cfour", body, "Expect: 100-continue\r\n");
  client.send_text(request.substr(0, request.size() - body.size()));
  EXPECT_EQ(client.read_response().status, 100);
  client.send_text(body);
  auto answer = client.read_response();
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(nlohmann::json::parse(answer.body)["body"]["n"], 4);

  HttpClient old_style(port_);
  // An HTTP/1.0 request without keep-alive is answered and then closed.
  old_style.send_text("GET / HTTP/1.0\r\nHost: " + host() + "\r\n\r\n");
  EXPECT_EQ(old_style.read_response().status, 200);
  EXPECT_TRUE(old_style.closed_by_server());
}

TEST_F(DevServerTest, MalformedFramingIsRefusedAndClosed) {
  std::string start = "POST /ipc/plugin%3Aa%7Cb HTTP/1.1\r\nHost: " + host() +
                      "\r\nX-Bridge-Token: " + server_->token() + "\r\nContent-Type: application/json\r\n";
  struct Case {
    const char* why;
    std::string rest;
    int status = 400;
  };
  // Each framing conflict is a 400 followed by a close. An unknown transfer coding such as gzip is
  // a 501 instead.
  std::vector<Case> cases = {
      {"length and chunked", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}"},
      {"two lengths", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}"},
      {"bad length", "Content-Length: 2x\r\n\r\n{}"},
      {"a coding the server does not know", "Transfer-Encoding: gzip\r\n\r\n{}", 501},
      {"chunked twice",
       "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    HttpClient client(port_);
    client.send_text(start + c.rest);
    EXPECT_EQ(client.read_response().status, c.status) << c.why;
    EXPECT_TRUE(client.closed_by_server()) << c.why;
  }
  EXPECT_EQ(exchange("GARBAGE\r\n\r\n").status, 400);
  // A length far past the server's limit is refused with 413 from the head alone.
  EXPECT_EQ(exchange(start + "Content-Length: 999999999999\r\n\r\n").status, 413);
  EXPECT_EQ(recorder_.count.load(), 0);
}

TEST_F(DevServerTest, BadlyEncodedCommandNameIsRefused) {
  // "%7" is a cut-off escape, so the command name cannot be decoded and nothing runs.
  auto r = exchange(post("plugin%3Asql%7", "{}"));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(recorder_.count.load(), 0);
}

TEST_F(DevServerTest, StopEndsConnectionsAndUnansweredCalls) {
  HttpClient idle(port_);
  HttpClient waiting(port_);
  ASSERT_TRUE(idle.connected() && waiting.connected());
  waiting.send_text(post("plugin%3Atest%7Cnever", "{}"));
  recorder_.wait_for_calls(1);
  // The pending call gets a 503 with a JSON string body, and the idle connection is closed.
  server_->stop();  // returns without the call's answer (a stop that waited for it would never return)
  auto refused = waiting.read_response();
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, "\"the development server is stopping\"");
  EXPECT_TRUE(idle.closed_by_server());
  HttpClient late(port_);
  // True only if a new connection could be made, a request sent and some answer read; after stop()
  // this must fail somewhere along the way.
  EXPECT_FALSE(late.connected() && late.send_text("GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n") &&
               late.read_response(500).status != 0);
  // Resetting here lets TearDown skip its own stop().
  server_.reset();
}

TEST_F(DevServerTest, RefusesOnTheHeadBeforeAnyBodyIsRead) {
  // Each head announces a body that never comes: the answer must not wait for it.
  struct Case {
    const char* why;
    std::string head;
    int status;
  };
  // 268435456 is 2^28 bytes (256 MiB), far more than is ever sent; every answer below must come
  // from the head alone.
  const std::string big = "Content-Length: 268435456\r\n";
  const std::vector<Case> cases = {
      {"page POST without the token", "POST / HTTP/1.1\r\nHost: " + host() + "\r\n" + big, 405},
      {"page PUT", "PUT /index.html HTTP/1.1\r\nHost: " + host() + "\r\n" + big, 405},
      {"bridge call without the token",
       "POST /ipc/plugin%3Asql%7Cload HTTP/1.1\r\nHost: " + host() + "\r\n" + big, 403},
      {"foreign host",
       "POST /ipc/x HTTP/1.1\r\nHost: evil.test\r\nX-Bridge-Token: " + server_->token() + "\r\n" + big, 403},
      {"page GET with a body", "GET / HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 10\r\n", 413},
  };
  for (const auto& c : cases) {
    HttpClient client(port_);
    client.send_text(c.head + "\r\n");
    // Well within the wait for a body that never comes (30 s without a byte).
    EXPECT_EQ(client.read_response(15'000).status, c.status) << c.why;
  }
  EXPECT_EQ(recorder_.count.load(), 0);
}

TEST_F(DevServerTest, NulsInTheHeadAreRefused) {
  const std::string token = "X-Bridge-Token: " + server_->token() + "\r\n";
  const std::string nul(1, '\0');
  struct Case {
    const char* why;
    std::string request;
  };
  // A NUL byte, raw in the target or a header value or %00-encoded in a bridge command, is a 400
  // followed by a close.
  const std::vector<Case> cases = {
      {"NUL in the target", "GET /index.html" + nul + ".js HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"},
      {"NUL in a bridge call's target", "POST /ipc/plugin%3Asql%7Cload" + nul + "x HTTP/1.1\r\nHost: " +
                                            host() + "\r\n" + token + "Content-Length: 2\r\n\r\n{}"},
      {"encoded NUL in a bridge call's target", "POST /ipc/plugin%3Asql%7Cload%00x HTTP/1.1\r\nHost: " +
                                                    host() + "\r\n" + token + "Content-Length: 2\r\n\r\n{}"},
      {"NUL in a header value", "GET / HTTP/1.1\r\nX-Note: a" + nul + "b\r\nHost: " + host() + "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    HttpClient client(port_);
    client.send_text(c.request);
    EXPECT_EQ(client.read_response(2000).status, 400) << c.why;
    EXPECT_TRUE(client.closed_by_server()) << c.why;
  }
  EXPECT_EQ(recorder_.count.load(), 0);
}

TEST_F(DevServerTest, BareCarriageReturnsNeverSplitAHeader) {
  // A CR that a later reader could take for a line's end must not smuggle a
  // header (here a second length) past the checks, nor reach a service.
  struct Case {
    const char* why;
    std::string header;
    std::string seen;
  };
  // A bare CR inside a value is read as a space, so "a\rContent-Length: 5" stays one header and
  // the real length of 2 still holds. A CR just before CRLF is dropped.
  const std::vector<Case> cases = {
      {"CR inside a header value", "X-Note: a\rContent-Length: 5\r\n", "a Content-Length: 5"},
      {"CR ending a header line alone", "X-Note: a\r\r\n", "a"},
  };
  for (const auto& c : cases) {
    auto r = exchange(post("plugin%3Aa%7Cnote", "{}", c.header));
    ASSERT_EQ(r.status, 200) << c.why;
    std::lock_guard lock(recorder_.mutex);
    const auto& call = recorder_.calls.back();
    EXPECT_EQ(call.headers.at("x-note"), c.seen) << c.why;
    EXPECT_EQ(call.headers.at("content-length"), "2") << c.why;
  }
}

TEST(DevServerLimits, AHeadThatTricklesInIsCutOff) {
  Recorder recorder;
  // A 400 ms limit for the whole head, against one byte sent every 100 ms.
  ServerLimits limits;
  limits.head_timeout_ms = 400;
  auto server = start_dev_server(recording_backend(recorder), 0, limits);
  ASSERT_TRUE(server.ok());
  HttpClient client(server.value()->port());
  const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(40, 'a');
  bool cut = false;
  for (char byte : head) {
    // Stops as soon as a send fails or the server answers or closes within the 100 ms each pass
    // waits. The head is about 81 bytes, so at this pace it would take about 8.1 s, twenty times
    // the 400 ms limit.
    if (!client.send_text(std::string(1, byte)) || client.server_spoke(100)) {
      cut = true;
      break;
    }
  }
  // The whole head would take eight seconds at this pace, twenty times the limit.
  EXPECT_TRUE(cut) << "a head sent one byte every 100 ms was still being read";
}

TEST(DevServerLimits, ClientsThatHoldEveryConnectionDoNotKeepARealCallOut) {
  Recorder recorder;
  ServerLimits limits;
  // Sixteen holders, twice the 8 requests the server takes at once, each with an unfinished head
  // and no token.
  limits.max_requests = 8;
  // The holders' heads are never cut off for slowness while the test runs:
  // only giving up a holder's connection can let the caller in.
  limits.head_timeout_ms = 120'000;
  auto started = start_dev_server(recording_backend(recorder), 0, limits);
  ASSERT_TRUE(started.ok());
  auto& server = *started.value();
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  std::vector<std::unique_ptr<HttpClient>> holders;
  for (int i = 0; i < 16; ++i) {
    holders.push_back(std::make_unique<HttpClient>(server.port()));
    holders.back()->send_text("GET / HTTP/1.1\r\nHo");  // a head begun, never finished, without the token
  }
  // Connected after them, the caller comes after every holder in the
  // listening socket's queue.
  HttpClient caller(server.port());
  caller.send_text("POST /ipc/plugin%3Aa%7Cb HTTP/1.1\r\nHost: " + host + "\r\nX-Bridge-Token: " +
                   server.token() + "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
  // The caller must still be answered within 60 s, so the server must give up holders' connections
  // rather than wait on them.
  EXPECT_EQ(caller.read_response(60'000).status, 200);
}

// Starts a server with `limits` in front of the recorder; the request line
// and headers of a bridge call to it.
struct LimitedServer {
  // EXPECT rather than ASSERT, since a constructor cannot return early; `server` stays null on
  // failure, and tests check it before using it.
  explicit LimitedServer(Recorder& recorder, ServerLimits limits = {}) {
    auto started = start_dev_server(recording_backend(recorder), 0, limits);
    EXPECT_TRUE(started.ok());
    if (started.ok()) server = std::move(started.value());
  }
  // Every call it builds has the body {} with Content-Length 2.
  std::string call(const std::string& command) const {
    return "POST /ipc/" + command + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
           "\r\nX-Bridge-Token: " + server->token() +
           "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  }
  std::unique_ptr<DevServer> server;
};

TEST(DevServerLimits, EveryCallerOfRepeatedBurstsIsAnswered) {
  Recorder recorder;
  LimitedServer limited(recorder);
  ASSERT_TRUE(limited.server);
  const int port = limited.server->port();
  const std::string request = limited.call("plugin%3Aa%7Cb");
  // 5 rounds of 200 concurrent callers, 1000 calls in all. The map counts -1 for a connect or send
  // that failed and 0 for a close without an answer.
  constexpr int kRounds = 5, kCallers = 200;
  std::mutex mutex;
  std::map<int, int> statuses;  // 0: the connection closed without an answer
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
      // Captures by reference are valid because each round's threads are joined before the next
      // round starts.
      callers.emplace_back([&] {
        HttpClient client(port);
        int status = -1;
        if (client.connected() && client.send_text(request)) status = client.read_response(30'000).status;
        {
          std::lock_guard lock(mutex);
          ++statuses[status];
        }
        // Keeps the connection open a moment after the answer, as a browser does.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      });
    }
    for (auto& t : callers) t.join();
  }
  // More requests than the server takes at once wait for a turn: none is
  // dropped, and none waits long enough here to be refused.
  EXPECT_EQ(statuses[200], kRounds * kCallers)
      << "answered 200: " << statuses[200] << ", closed unanswered: " << statuses[0]
      << ", refused 503: " << statuses[503];
}

TEST(DevServerLimits, ARequestBeyondTheLimitWaitsForATurn) {
  Recorder recorder;
  ServerLimits limits;
  // Two "hold" calls take both turns, so the third call must wait until release() frees one.
  limits.max_requests = 2;
  LimitedServer limited(recorder, limits);
  ASSERT_TRUE(limited.server);
  HttpClient first(limited.server->port()), second(limited.server->port()), third(limited.server->port());
  first.send_text(limited.call("plugin%3Atest%7Chold"));
  second.send_text(limited.call("plugin%3Atest%7Chold"));
  recorder.wait_for_calls(2);
  third.send_text(limited.call("plugin%3Aa%7Cthird"));
  // A connection made after the third call was sent is answered only after
  // the server has read that call's head (the third connection was ready to
  // read first), so the call now waits for a turn...
  HttpClient later(limited.server->port());
  // Used as a marker: once this answer comes back, the server has read the third call's head, so a
  // count still at 2 shows that call is waiting.
  later.send_text("GARBAGE\r\n\r\n");
  EXPECT_EQ(later.read_response().status, 400);
  EXPECT_EQ(recorder.count.load(), 2);
  recorder.release();
  EXPECT_EQ(first.read_response().status, 200);
  EXPECT_EQ(second.read_response().status, 200);
  // ...and it is answered once a turn is free.
  auto answer = third.read_response(30'000);
  EXPECT_EQ(answer.status, 200);
  std::lock_guard lock(recorder.mutex);
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[2].command, "plugin:a|third");
}

TEST(DevServerLimits, ARequestWhoseTurnDoesNotComeIsRefusedWith503) {
  Recorder recorder;
  ServerLimits limits;
  limits.max_requests = 1;
  // With one turn taken by a "hold" call and a 200 ms wait for a turn, the late call is refused
  // rather than queued.
  limits.turn_timeout_ms = 200;
  LimitedServer limited(recorder, limits);
  ASSERT_TRUE(limited.server);
  HttpClient holder(limited.server->port()), late(limited.server->port());
  holder.send_text(limited.call("plugin%3Atest%7Chold"));
  recorder.wait_for_calls(1);
  late.send_text(limited.call("plugin%3Aa%7Clate"));
  auto refused = late.read_response(30'000);
  EXPECT_EQ(refused.status, 503);
  // Unlike the stopping answer, this refusal body is plain text, not a JSON string.
  EXPECT_EQ(refused.body, "the development server is busy");
  EXPECT_TRUE(late.closed_by_server());
  recorder.release();
  EXPECT_EQ(holder.read_response().status, 200);
  EXPECT_EQ(recorder.count.load(), 1) << "the refused call never ran";
}

TEST(DevServerLimits, ABodyThatStopsComingIsAnswered408) {
  Recorder recorder;
  ServerLimits limits;
  // With a 300 ms limit between body bytes, sending one of the two announced bytes gets a 408 and
  // a close, and the call never runs.
  limits.body_idle_timeout_ms = 300;
  LimitedServer limited(recorder, limits);
  ASSERT_TRUE(limited.server);
  HttpClient client(limited.server->port());
  std::string request = limited.call("plugin%3Aa%7Cslow");
  client.send_text(request.substr(0, request.size() - 2) + "{");  // one byte of the two announced
  auto answer = client.read_response(30'000);
  EXPECT_EQ(answer.status, 408);
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_EQ(recorder.count.load(), 0);
}

TEST(DevServerStart, ReportsAPortInUse) {
  Recorder recorder;
  auto first = start_dev_server(recording_backend(recorder), 0);
  ASSERT_TRUE(first.ok());
  auto second = start_dev_server(recording_backend(recorder), first.value()->port());
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.error().message.find("127.0.0.1:" + std::to_string(first.value()->port())),
            std::string::npos);
}

TEST(TokenMeta, GoesIntoTheHeadWhateverItsSpelling) {
  // The head tag matches in any case and with attributes; the meta goes right after it, preceded
  // by a newline and four spaces.
  EXPECT_EQ(with_token_meta("<html><HEAD lang=x><title>t</title></HEAD></html>", "T"),
            "<html><HEAD lang=x>\n    <meta name=\"sorv-bridge-token\" "
            "content=\"T\"><title>t</title></HEAD></html>");
  // <header> is not taken for <head>; with no head tag, the meta is put at the very start of the
  // text.
  EXPECT_EQ(with_token_meta("<header></header>", "T"),
            "<meta name=\"sorv-bridge-token\" content=\"T\"><header></header>");
}

}  // namespace
}  // namespace sorv::devserve
