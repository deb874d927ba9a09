// The HTTP service against a real server on 127.0.0.1: requests prepared,
// sent and read chunk by chunk through the command handlers, with the
// application's real HTTP scope.
#include "services/http/http_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "app/app.h"
#include "bridge_harness.h"
#include "platform/platform.h"
#include "test_server.h"

namespace sorv::nettest {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// Copies raw bytes into a string so failure output and comparisons show them as text.
std::string text_of(const bridge::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Answers with the method, the target, every header and the body as received, so tests can read
// back exactly what arrived.
void echo_request(const TestRequest& request, int fd) {
  std::string body = request.method + " " + request.target + "\n";
  for (const auto& [name, value] : request.headers) body += name + ": " + value + "\n";
  body += "\n" + request.body;
  TestServer::respond(fd, 200, "OK", body, {"Content-Type: text/plain"});
}

class HttpServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.route("/echo", echo_request);
    // The second chunk goes once the test has read the first (or gives up
    // on that), so the two never arrive as one.
    server.route("/chunked", [first_read = first_chunk_read](const TestRequest&, int fd) {
      TestServer::send_all(
          fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\n");
      first_read.wait_for(std::chrono::seconds(20));
      TestServer::send_all(fd, "6\r\n world\r\n");
      TestServer::send_all(fd, "0\r\n\r\n");
    });
  }
  // Releases the /chunked handler in case the test never did, so the server can finish that
  // connection.
  void TearDown() override { first_chunk_was_read(); }
  void first_chunk_was_read() {
    // A promise's value may be set only once (a second set_value throws), hence the flag.
    if (!first_chunk_told_) first_chunk_.set_value();
    first_chunk_told_ = true;
  }

  json config(const std::string& url, json extra = json::object()) {
    // update() lets extra replace or add keys; for example, {"method":"HEAD"} replaces "GET".
    json c = {{"method", "GET"}, {"url", url}, {"headers", json::array()}, {"data", nullptr}};
    c.update(extra);
    return {{"clientConfig", c}};
  }
  // origin becomes the call's page origin, which the service uses for the Origin header it sends.
  Answer fetch(const std::string& url, json extra = json::object(), std::string origin = "sorv://app") {
    return caller.call(service,
                       Call{"fetch", bridge::Payload::of_json(config(url, std::move(extra))), {}, origin});
  }
  Answer send(std::uint64_t rid) { return caller.call(service, "fetch_send", {{"rid", rid}}); }
  Answer read(std::uint64_t rid) { return caller.call(service, "fetch_read_body", {{"rid", rid}}); }
  // Prepares and sends; fails the test when either step fails.
  json fetch_and_send(const std::string& url, json extra = json::object()) {
    // A null return tells callers that a step failed. Otherwise the head JSON with status,
    // statusText, url, headers and the body rid is returned.
    Answer prepared = fetch(url, std::move(extra));
    EXPECT_TRUE(prepared.ok) << prepared.error;
    if (!prepared.ok) return nullptr;
    Answer sent = send(prepared.json().get<std::uint64_t>());
    EXPECT_TRUE(sent.ok) << sent.error;
    return sent.ok ? sent.json() : nullptr;
  }
  // Reads the body to its end marker; the chunks without their marker byte.
  std::vector<std::string> read_chunks(std::uint64_t rid) {
    std::vector<std::string> chunks;
    // The cap of 100000 reads turns a body with no end marker into a failure instead of a hang.
    for (int i = 0; i < 100000; ++i) {
      Answer a = read(rid);
      EXPECT_TRUE(a.ok) << a.error;
      if (!a.ok) break;
      EXPECT_TRUE(a.payload.is_raw());
      const auto& raw = a.payload.raw;
      EXPECT_FALSE(raw.empty());
      // A payload of the single byte 1 ends the body; data chunks drop their trailing 0 byte.
      if (raw.size() == 1 && raw[0] == 1) break;
      EXPECT_EQ(raw.back(), 0);
      chunks.emplace_back(raw.begin(), raw.end() - 1);
    }
    return chunks;
  }
  std::string body_of(const json& response) {
    std::string body;
    for (const auto& chunk : read_chunks(response["rid"].get<std::uint64_t>())) body += chunk;
    return body;
  }

  // first_chunk_ is declared before first_chunk_read, so the promise exists when the shared future
  // is taken from it.
  std::promise<void> first_chunk_;
  std::shared_future<void> first_chunk_read = first_chunk_.get_future().share();
  bool first_chunk_told_ = false;
  TempHome home;
  TestServer server;
  BridgeCaller caller;
  http::HttpService service;
};

TEST_F(HttpServiceTest, ChunkedBodyOfTwoChunksTakesThreeReads) {
  json response = fetch_and_send(server.url("/chunked"));
  ASSERT_FALSE(response.is_null());
  EXPECT_EQ(response["status"], 200);
  EXPECT_EQ(response["statusText"], "OK");
  EXPECT_EQ(response["url"], server.url("/chunked"));
  const auto rid = response["rid"].get<std::uint64_t>();

  // The first read gets only "hello", because the handler sends " world" after
  // first_chunk_was_read().
  Answer first = read(rid);
  first_chunk_was_read();
  Answer second = read(rid), end = read(rid);
  ASSERT_TRUE(first.ok && second.ok && end.ok) << first.error << second.error << end.error;
  EXPECT_EQ(text_of(first.payload.raw), std::string("hello") + '\0');
  EXPECT_EQ(text_of(second.payload.raw), std::string(" world") + '\0');
  // The end marker takes a third read of its own after the two data chunks.
  EXPECT_EQ(end.payload.raw, bridge::Bytes{1});

  Answer after = read(rid);
  EXPECT_FALSE(after.ok);
  // Once the end has been read, the body's id is released, and later reads are refused.
  EXPECT_EQ(after.error, "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST_F(HttpServiceTest, StatusesWithoutBodyAnswerTheEndAtOnce) {
  // These statuses answer with no body; the end marker comes on the first read.
  for (int status : {204, 205, 304}) {
    SCOPED_TRACE(status);
    server.route("/status", [status](const TestRequest&, int fd) {
      TestServer::respond(fd, status, "Whatever", "", {"X-Seen: yes"});
    });
    json response = fetch_and_send(server.url("/status"));
    ASSERT_FALSE(response.is_null());
    EXPECT_EQ(response["status"], status);
    // Header names come back lowercased, in the order the response carried them.
    EXPECT_EQ(response["headers"],
              json::array({{"x-seen", "yes"}, {"content-length", "0"}, {"connection", "close"}}));
    EXPECT_EQ(read_chunks(response["rid"].get<std::uint64_t>()), std::vector<std::string>{});
  }
}

TEST_F(HttpServiceTest, HeadRequestHasNoBody) {
  // Although /echo always writes a body, a HEAD response yields an empty one.
  json response = fetch_and_send(server.url("/echo"), {{"method", "HEAD"}});
  ASSERT_FALSE(response.is_null());
  EXPECT_EQ(response["status"], 200);
  EXPECT_EQ(body_of(response), "");
  EXPECT_EQ(server.requests().back().method, "HEAD");
}

TEST_F(HttpServiceTest, ForbiddenHeadersAreDroppedAndOwnUserAgentAndOriginSent) {
  json headers = json::array({{"Accept-Charset", "utf-8"},
                              {"Accept-Encoding", "gzip, br"},
                              {"Access-Control-Request-Headers", "x"},
                              {"Access-Control-Request-Method", "PUT"},
                              {"Connection", "keep-alive"},
                              {"Content-Length", "99"},
                              {"Cookie", "a=b"},
                              {"Date", "yesterday"},
                              {"DNT", "1"},
                              {"Expect", "100-continue"},
                              {"Host", "evil.example"},
                              {"Origin", "http://evil.example"},
                              {"Referer", "http://evil.example/"},
                              {"Set-Cookie", "c=d"},
                              {"TE", "trailers"},
                              {"Trailer", "X"},
                              {"Transfer-Encoding", "chunked"},
                              {"Upgrade", "h2c"},
                              {"Via", "1.1 proxy"},
                              {"Proxy-Authorization", "Basic eA=="},
                              {"Sec-Fetch-Mode", "cors"},
                              {"X-Shop", "42"}});
  json response = fetch_and_send(server.url("/echo"), {{"headers", headers}});
  ASSERT_FALSE(response.is_null());
  const TestRequest seen = server.requests().back();
  // Every listed name is dropped before sending. Host and Origin are not forwarded either, but
  // replaced, as checked below.
  for (const char* dropped : {"accept-charset", "accept-encoding", "access-control-request-headers",
                              "access-control-request-method", "connection", "content-length", "cookie",
                              "date", "dnt", "expect", "referer", "set-cookie", "te", "trailer",
                              "transfer-encoding", "upgrade", "via", "proxy-authorization", "sec-fetch-mode"})
    EXPECT_FALSE(seen.has_header(dropped)) << dropped;
  // Host comes from the URL, not from the page's header; server.url uses localhost.
  EXPECT_EQ(seen.header("host"), "localhost:" + std::to_string(server.port()));
  EXPECT_EQ(seen.header("origin"), "sorv://app");
  // SORV_VERSION joins the literal at compile time, so the agent is sorv-http/ followed by the
  // version.
  EXPECT_EQ(seen.header("user-agent"), "sorv-http/" SORV_VERSION);
  EXPECT_EQ(seen.header("x-shop"), "42");
}

TEST_F(HttpServiceTest, PageUserAgentIsKeptAndDevelopmentOriginSent) {
  // A User-Agent the page sets is kept, and the development page origin is sent as Origin.
  Answer prepared = fetch(server.url("/echo"), {{"headers", json::array({{"User-Agent", "shop-updater/2"}})}},
                          "http://127.0.0.1:1420");
  ASSERT_TRUE(prepared.ok) << prepared.error;
  ASSERT_TRUE(send(prepared.json().get<std::uint64_t>()).ok);
  const TestRequest seen = server.requests().back();
  EXPECT_EQ(seen.header("user-agent"), "shop-updater/2");
  EXPECT_EQ(seen.header("origin"), "http://127.0.0.1:1420");
}

TEST_F(HttpServiceTest, PostSendsTheBytesWithoutAddedContentType) {
  // The lowercase "post" is sent as POST. The bytes, including 0 and 255, go unchanged, with
  // neither Content-Type nor Expect added.
  json response =
      fetch_and_send(server.url("/echo"), {{"method", "post"}, {"data", json::array({104, 105, 0, 255})}});
  ASSERT_FALSE(response.is_null());
  const TestRequest seen = server.requests().back();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, std::string("hi\0\xff", 4));
  EXPECT_FALSE(seen.has_header("content-type"));
  EXPECT_FALSE(seen.has_header("expect"));
}

TEST_F(HttpServiceTest, ResponseBodyIsPassedOnWithoutDecoding) {
  // Content-Encoding is gzip, but the body read back is the exact bytes the server sent.
  const std::string gzip_bytes(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20);
  server.route("/gzip", [&](const TestRequest&, int fd) {
    TestServer::respond(fd, 200, "OK", gzip_bytes, {"Content-Encoding: gzip"});
  });
  json response = fetch_and_send(server.url("/gzip"));
  ASSERT_FALSE(response.is_null());
  EXPECT_EQ(body_of(response), gzip_bytes);
}

TEST_F(HttpServiceTest, DataAddressesAreAnsweredWithTheirBytes) {
  struct Case {
    std::string url, type, body;
  };
  // data: addresses are answered without the network. Without a media type, the type is
  // text/plain;charset=US-ASCII; unpadded base64 ("SGk") is accepted.
  for (const Case& c : {Case{"data:,Hello%2C%20World", "text/plain;charset=US-ASCII", "Hello, World"},
                        Case{"data:text/plain;base64,SGVsbG8=", "text/plain", "Hello"},
                        Case{"data:application/octet-stream;base64,AAH/", "application/octet-stream",
                             std::string("\0\x01\xff", 3)},
                        Case{"data:;base64,SGk", "text/plain;charset=US-ASCII", "Hi"}}) {
    SCOPED_TRACE(c.url);
    json response = fetch_and_send(c.url);
    ASSERT_FALSE(response.is_null());
    EXPECT_EQ(response["status"], 200);
    EXPECT_EQ(response["headers"], json::array({{"content-type", c.type}}));
    EXPECT_EQ(body_of(response), c.body);
  }
  // Invalid base64 is refused at fetch, and no case reached the server.
  EXPECT_FALSE(fetch("data:text/plain;base64,@@@").ok);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpServiceTest, RefusesBeforeAnythingIsSent) {
  struct Case {
    std::string url;
    json extra;
    std::string error;
  };
  const std::string local = server.url("/echo");
  for (const Case& c : {Case{"ftp://localhost/file", json::object(), "scheme ftp not supported"},
                        Case{"file:///etc/passwd", json::object(), "scheme file not supported"},
                        Case{"https://example.org/x", json::object(),
                             "url not allowed on the configured scope: https://example.org/x"},
                        Case{"http://127.0.0.1:" + std::to_string(server.port()) + "/echo", json::object(),
                             "url not allowed on the configured scope: http://127.0.0.1:" +
                                 std::to_string(server.port()) + "/echo"},
                        Case{local,
                             {{"danger", {{"acceptInvalidCerts", true}}}},
                             "dangerous settings used but are not enabled"}}) {
    SCOPED_TRACE(c.url);
    Answer a = fetch(c.url, c.extra);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, c.error);
  }
  // Every refusal happened at fetch, before anything was sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpServiceTest, CancelBeforeSendFailsTheSendAndSendsNothing) {
  Answer prepared = fetch(server.url("/echo"));
  ASSERT_TRUE(prepared.ok);
  const auto rid = prepared.json().get<std::uint64_t>();
  // fetch_cancel on a prepared request answers null, and the later send then fails with "Request
  // canceled".
  Answer canceled = caller.call(service, "fetch_cancel", {{"rid", rid}});
  ASSERT_TRUE(canceled.ok) << canceled.error;
  EXPECT_TRUE(canceled.json().is_null());
  Answer sent = send(rid);
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.error, "Request canceled");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpServiceTest, CancelWhileWaitingForTheAnswerFailsTheSend) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The handler holds its answer until released or for up to 10 seconds, so the send is still
  // waiting when cancelled.
  server.route("/hang", [released](const TestRequest&, int fd) {
    released.wait_for(std::chrono::seconds(10));
    TestServer::respond(fd, 200, "OK", "late");
  });
  Answer prepared = fetch(server.url("/hang"));
  ASSERT_TRUE(prepared.ok);
  const auto rid = prepared.json().get<std::uint64_t>();
  // send runs on another thread, because it blocks until the handler answers.
  auto sending = std::async(std::launch::async, [&] { return send(rid); });
  // Polls up to 500 × 10 ms = 5 s, until the request reaches the server.
  for (int i = 0; i < 500 && server.requests().empty(); ++i) std::this_thread::sleep_for(milliseconds(10));
  ASSERT_TRUE(caller.call(service, "fetch_cancel", {{"rid", rid}}).ok);
  Answer sent = sending.get();
  // The handler is released only after the send has returned, so the canceled result cannot come
  // from the answer arriving.
  release.set_value();
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.error, "Request canceled");
}

// /hop2 redirects to /hop1 and then to /echo, two redirects in all.
TEST_F(HttpServiceTest, RedirectsFollowUpToTheLimit) {
  server.route("/hop2", [](const TestRequest&, int fd) {
    TestServer::respond(fd, 302, "Found", "", {"Location: /hop1"});
  });
  server.route("/hop1", [](const TestRequest&, int fd) {
    TestServer::respond(fd, 301, "Moved", "", {"Location: /echo"});
  });

  json followed = fetch_and_send(server.url("/hop2"));
  ASSERT_FALSE(followed.is_null());
  EXPECT_EQ(followed["status"], 200);
  EXPECT_EQ(followed["url"], server.url("/echo"));
  // The echo's first line, 10 characters, shows the final request was a GET to /echo.
  EXPECT_EQ(body_of(followed).substr(0, 10), "GET /echo\n");

  // With maxRedirections 0, the 302 itself is returned, with its own url and an empty body.
  json stopped = fetch_and_send(server.url("/hop2"), {{"maxRedirections", 0}});
  ASSERT_FALSE(stopped.is_null());
  EXPECT_EQ(stopped["status"], 302);
  EXPECT_EQ(stopped["statusText"], "Found");
  EXPECT_EQ(stopped["url"], server.url("/hop2"));
  EXPECT_EQ(body_of(stopped), "");

  // With a limit of 1, the second redirect goes over it, and the send fails.
  Answer prepared = fetch(server.url("/hop2"), {{"maxRedirections", 1}});
  ASSERT_TRUE(prepared.ok);
  Answer over = send(prepared.json().get<std::uint64_t>());
  EXPECT_FALSE(over.ok);
  EXPECT_FALSE(over.error.empty());
}

// Binds port 0 so the system picks a free loopback port, then closes the socket, leaving nothing
// listening there.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST_F(HttpServiceTest, ConnectionFailureAnswersTheClientsText) {
  Answer prepared =
      fetch("http://localhost:" + std::to_string(closed_port()) + "/", {{"connectTimeout", 500}});
  ASSERT_TRUE(prepared.ok) << prepared.error;
  Answer sent = send(prepared.json().get<std::uint64_t>());
  EXPECT_FALSE(sent.ok);
  // Matching "onnect" accepts both "Connect" and "connect" in the client's error text.
  EXPECT_NE(sent.error.find("onnect"), std::string::npos) << sent.error;
}

// A listener whose accept queue is full: further connection attempts get no
// answer at all, so only the connect timeout can end them.
struct SilentListener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // filler connects and is never accepted, taking the place left by listen(fd, 0). Connections
  // after it get no answer.
  int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  SilentListener() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  // The queued filler is closed before the listener.
  ~SilentListener() {
    ::close(filler);
    ::close(fd);
  }
};

TEST_F(HttpServiceTest, ConnectTimeoutEndsAConnectionThatNeverCompletes) {
  SilentListener silent;
  // Only the 300 connect timeout can end this attempt, because the listener never answers.
  Answer prepared = fetch("http://localhost:" + std::to_string(silent.port) + "/", {{"connectTimeout", 300}});
  ASSERT_TRUE(prepared.ok) << prepared.error;
  Answer sent = send(prepared.json().get<std::uint64_t>());
  EXPECT_FALSE(sent.ok);
  // libcurl words it "Timeout was reached" or "Connection timeout after N ms",
  // depending on the phase the handshake was in when the time ran out.
  EXPECT_THAT(sent.error, ::testing::ContainsRegex("[Tt]imeout")) << sent.error;
}

TEST_F(HttpServiceTest, LargeBodyArrivesWholeInBoundedChunks) {
  // 8 << 20 is 8388608 bytes, many chunks' worth. The pattern below also changes with each
  // 4096-byte block, so a lost, repeated or reordered chunk changes the result.
  constexpr std::size_t kSize = 8 << 20;
  std::string big(kSize, '\0');
  for (std::size_t i = 0; i < kSize; ++i) big[i] = static_cast<char>((i * 31 + i / 4096) & 0xff);
  server.route("/big", [&](const TestRequest&, int fd) { TestServer::respond(fd, 200, "OK", big); });
  json response = fetch_and_send(server.url("/big"));
  ASSERT_FALSE(response.is_null());
  std::string body;
  for (const auto& chunk : read_chunks(response["rid"].get<std::uint64_t>())) {
    EXPECT_LE(chunk.size(), http::Transfer::kChunkLimit);
    body += chunk;
  }
  EXPECT_EQ(body.size(), kSize);
  // A plain comparison avoids printing 8 MiB of bytes on failure.
  EXPECT_TRUE(body == big);
}

TEST_F(HttpServiceTest, CancelledBodyIsReleased) {
  json response = fetch_and_send(server.url("/chunked"));
  ASSERT_FALSE(response.is_null());
  const auto rid = response["rid"].get<std::uint64_t>();
  // fetch_cancel_body releases the body before it is read; TearDown still releases the waiting
  // /chunked handler.
  Answer canceled = caller.call(service, "fetch_cancel_body", {{"rid", rid}});
  ASSERT_TRUE(canceled.ok) << canceled.error;
  EXPECT_TRUE(canceled.json().is_null());
  EXPECT_EQ(read(rid).error, "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST_F(HttpServiceTest, RequestAndBodyIdsAreNotInterchangeable) {
  json response = fetch_and_send(server.url("/echo"));
  ASSERT_FALSE(response.is_null());
  const auto body_rid = response["rid"].get<std::uint64_t>();
  // A body rid passed to fetch_send is refused with the same text as an id that was never issued.
  EXPECT_EQ(send(body_rid).error, "The resource id " + std::to_string(body_rid) + " is invalid.");
  EXPECT_EQ(send(987654).error, "The resource id 987654 is invalid.");
}

TEST_F(HttpServiceTest, CookiesLastBetweenRuns) {
  server.route("/login", [](const TestRequest&, int fd) {
    TestServer::respond(fd, 200, "OK", "welcome", {"Set-Cookie: session=abc123; Path=/; Max-Age=3600"});
  });
  const std::string jar = (home.root() / ".cookies").string();
  {
    http::HttpService first;
    // The jar is opened at a path under the temporary home before the first request.
    ASSERT_TRUE(first.open_cookie_jar(jar).ok());
    Answer prepared = caller.call(first, "fetch", config(server.url("/login")));
    ASSERT_TRUE(prepared.ok);
    ASSERT_TRUE(caller.call(first, "fetch_send", {{"rid", prepared.json()}}).ok);
    // shutdown() runs before the stat below, and the jar file then exists with mode 0600, readable
    // only by its owner.
    first.shutdown();
  }
  struct stat info {};
  ASSERT_EQ(::stat(jar.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  http::HttpService second;
  // A second service opening the same jar sends the stored cookie with its next request.
  ASSERT_TRUE(second.open_cookie_jar(jar).ok());
  Answer prepared = caller.call(second, "fetch", config(server.url("/echo")));
  ASSERT_TRUE(prepared.ok);
  ASSERT_TRUE(caller.call(second, "fetch_send", {{"rid", prepared.json()}}).ok);
  EXPECT_EQ(server.requests().back().header("cookie"), "session=abc123");
}

TEST_F(HttpServiceTest, SetupCreatesAnEmptyOwnerOnlyCookieJar) {
  // A headless platform lets setup run without a window.
  App app(caller.context(), platform::make_headless_platform(), {}, {}, {}, {});
  http::HttpService fresh;
  // setup creates the jar under the local data folder, empty and owner-only (0600).
  ASSERT_TRUE(fresh.setup(app).ok());
  const auto jar = home.local_data() / ".cookies";
  struct stat info {};
  ASSERT_EQ(::stat(jar.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace sorv::nettest
