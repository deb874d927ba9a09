// The window's bridge calls arrive as scheme requests; these cases check how
// they become InvokeRequests and how answers go back.

#include "platform/ipc_request.h"

#include <gtest/gtest.h>

namespace sorv::platform {
namespace {

// Builds a POST request with a JSON content type from the embedded index page; each test then
// overrides the fields it checks.
IpcHttpRequest json_call(std::string path, std::string body, std::string page = "sorv://app/index.html") {
  IpcHttpRequest http;
  http.method = "POST";
  http.path = std::move(path);
  http.headers = {{"Content-Type", "application/json"}};
  http.body.assign(body.begin(), body.end());
  http.page_url = std::move(page);
  return http;
}

// Records a failure when the conversion gives an error instead of a request, then takes the
// request out of the result.
bridge::InvokeRequest accepted(const IpcHttpRequest& http) {
  auto result = to_invoke_request(http);
  EXPECT_TRUE(std::holds_alternative<bridge::InvokeRequest>(result));
  return std::get<bridge::InvokeRequest>(std::move(result));
}

// Escapes are decoded in either letter case ("%3a", "%7c"). A name with a malformed escape ("%zz",
// or a cut-off "%4") is kept exactly as written, not partly decoded.
TEST(IpcRequest, CommandNameIsPercentDecoded) {
  struct Case {
    const char* path;
    const char* command;
  };
  for (const Case& c : {Case{"/ipc/plugin%3Asql%7Cselect", "plugin:sql|select"},
                        Case{"/ipc/plugin%3afs%7cwrite_file", "plugin:fs|write_file"},
                        Case{"/ipc/greet", "greet"}, Case{"/ipc/bad%zzescape%4", "bad%zzescape%4"}}) {
    EXPECT_EQ(accepted(json_call(c.path, "{}")).command, c.command) << c.path;
  }
}

// The content type is matched without regard to case, parameters after ';' are ignored, and a
// lower-case header name is found too.
TEST(IpcRequest, JsonBodyIsParsedAndCharsetIgnored) {
  auto http = json_call("/ipc/plugin%3Asql%7Cload", R"({"db":"sqlite:sorv.db"})");
  http.headers = {{"content-type", "Application/JSON; charset=UTF-8"}};
  auto request = accepted(http);
  ASSERT_FALSE(request.body.is_raw());
  EXPECT_EQ(request.body.json["db"], "sqlite:sorv.db");
}

// An empty JSON body becomes an empty object, not null, so commands can read their fields without
// a separate check.
TEST(IpcRequest, EmptyJsonBodyIsAnEmptyObject) {
  auto request = accepted(json_call("/ipc/plugin%3Asql%7Cclose", ""));
  EXPECT_TRUE(request.body.json.is_object());
  EXPECT_TRUE(request.body.json.empty());
}

TEST(IpcRequest, InvalidJsonIsRefusedWithStatus400) {
  auto result = to_invoke_request(json_call("/ipc/plugin%3Asql%7Cload", "{not json"));
  ASSERT_TRUE(std::holds_alternative<IpcRequestError>(result));
  EXPECT_EQ(std::get<IpcRequestError>(result).status, 400);
}

// A non-JSON content type keeps the body as raw bytes, zero and 255 included. Header names are
// lower-cased, so "path" is found and "Path" is not.
TEST(IpcRequest, RawBodyKeepsBytesAndHeadersAreLowerCased) {
  IpcHttpRequest http = json_call("/ipc/plugin%3Afs%7Cwrite_file", "");
  http.headers = {
      {"Content-Type", "application/octet-stream"}, {"Path", "sorv-update.exe"}, {"Options", "{}"}};
  http.body = {0, 1, 2, 255};
  auto request = accepted(http);
  ASSERT_TRUE(request.body.is_raw());
  EXPECT_EQ(request.body.raw, (bridge::Bytes{0, 1, 2, 255}));
  EXPECT_EQ(request.headers.at("path"), "sorv-update.exe");
  EXPECT_EQ(request.headers.at("options"), "{}");
  EXPECT_EQ(request.headers.count("Path"), 0u);
}

// The method is compared without regard to case, so "post" is accepted while GET, OPTIONS and PUT
// get 405.
TEST(IpcRequest, OnlyPostIsAccepted) {
  for (const char* method : {"GET", "OPTIONS", "PUT"}) {
    auto http = json_call("/ipc/plugin%3Asql%7Cload", "{}");
    http.method = method;
    auto result = to_invoke_request(http);
    ASSERT_TRUE(std::holds_alternative<IpcRequestError>(result)) << method;
    EXPECT_EQ(std::get<IpcRequestError>(result).status, 405) << method;
  }
  auto lower = json_call("/ipc/x", "{}");
  lower.method = "post";
  EXPECT_EQ(accepted(lower).command, "x");
}

// A path that ends right after "/ipc/" names no command and is refused with 400.
TEST(IpcRequest, MissingCommandIsRefused) {
  auto result = to_invoke_request(json_call("/ipc/", "{}"));
  ASSERT_TRUE(std::holds_alternative<IpcRequestError>(result));
  EXPECT_EQ(std::get<IpcRequestError>(result).status, 400);
}

TEST(IpcRequest, OriginIsLocalOnlyForTheEmbeddedPages) {
  struct Case {
    const char* page;
    const char* origin_header;  // nullptr: none sent
    bool local;
    const char* remote_url;
  };
  const Case cases[] = {
      {"sorv://app/index.html", nullptr, true, ""},
      {"sorv://app/index.html", "sorv://app", true, ""},
      {"sorv://app/orders", nullptr, true, ""},
      {"sorv://application/index.html", nullptr, false, "sorv://application/index.html"},
      {"http://localhost:8787/", nullptr, false, "http://localhost:8787/"},
      {"", nullptr, false, ""},
      // A frame of another origin inside the embedded page still counts as remote.
      {"sorv://app/index.html", "https://evil.example", false, "https://evil.example"},
  };
  for (const Case& c : cases) {
    auto http = json_call("/ipc/x", "{}", c.page);
    if (c.origin_header != nullptr) http.headers.emplace_back("Origin", c.origin_header);
    auto request = accepted(http);
    EXPECT_EQ(request.origin.kind == bridge::Origin::Kind::Local, c.local)
        << c.page << " " << (c.origin_header ? c.origin_header : "");
    if (!c.local) {
      EXPECT_EQ(request.origin.url, c.remote_url);
    }
    EXPECT_EQ(request.window_label, "main");
  }
}

// JSON success gives 200 with application/json, byte success gives 200 with
// application/octet-stream, and failure gives 400 with the message as a JSON string.
TEST(IpcAnswer, StatusAndContentTypeFollowTheResponse) {
  auto json_ok = to_http_answer(bridge::InvokeResponse::success(bridge::Payload::of_json({1, 2})));
  EXPECT_EQ(json_ok.status, 200);
  EXPECT_EQ(json_ok.content_type, "application/json");
  EXPECT_EQ(std::string(json_ok.body.begin(), json_ok.body.end()), "[1,2]");

  auto raw_ok = to_http_answer(bridge::InvokeResponse::success(bridge::Payload::of_bytes({7, 0, 1})));
  EXPECT_EQ(raw_ok.status, 200);
  EXPECT_EQ(raw_ok.content_type, "application/octet-stream");
  EXPECT_EQ(raw_ok.body, (bridge::Bytes{7, 0, 1}));

  auto refused = to_http_answer(bridge::InvokeResponse::failure("Command greet not found"));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.content_type, "application/json");
  EXPECT_EQ(std::string(refused.body.begin(), refused.body.end()), "\"Command greet not found\"");
}

// The stray 0xFF byte becomes U+FFFD (bytes EF BF BD) in the JSON text instead of making
// serialization fail.
TEST(IpcAnswer, InvalidUtf8InAnAnswerIsReplacedNotFatal) {
  auto answer =
      to_http_answer(bridge::InvokeResponse::success(bridge::Payload::of_json(std::string("a\xff"
                                                                                          "b"))));
  EXPECT_EQ(answer.status, 200);
  auto text = std::string(answer.body.begin(), answer.body.end());
  EXPECT_EQ(nlohmann::json::parse(text),
            "a\xEF\xBF\xBD"
            "b");
}

// nlohmann::json's default object stores its keys sorted, so serializing `row` would put "alpha"
// first. The answer sends the text given to the payload, which keeps "zeta" first.
TEST(IpcAnswer, AnswerKeepsThePayloadsOwnTextSoRowsKeepColumnOrder) {
  nlohmann::json row = {{"zeta", 1}, {"alpha", 2}};  // the value sorts its keys
  auto payload = bridge::Payload::of_json(nlohmann::json::array({row}), R"([{"zeta":1,"alpha":2}])");
  auto answer = to_http_answer(bridge::InvokeResponse::success(std::move(payload)));
  EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), R"([{"zeta":1,"alpha":2}])");
}

TEST(AppPageUrl, RelativePagesLiveOnTheAppOrigin) {
  EXPECT_EQ(app_page_url("index.html"), "sorv://app/index.html");
  EXPECT_EQ(app_page_url("/index.html"), "sorv://app/index.html");
  EXPECT_EQ(app_page_url("http://127.0.0.1:1420/"), "http://127.0.0.1:1420/");
}

}  // namespace
}  // namespace sorv::platform
