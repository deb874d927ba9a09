// The wire form of a bridge call that every road (the window's scheme and
// message handler, the development server) shares: how a call becomes a
// request, how its body is decoded, and how answers go back.

#include "bridge/wire.h"

#include <gtest/gtest.h>

#include "platform/app_origin.h"

namespace sorv::bridge::wire {
namespace {

Caller window_caller(std::string page = "sorv://app/index.html", std::string label = "main") {
  return Caller{std::move(page), "sorv://app", label, label};
}

Call json_call(std::string target, std::string body) {
  Call call;
  call.target = std::move(target);
  call.headers = {{"Content-Type", "application/json"}};
  call.body.assign(body.begin(), body.end());
  return call;
}

InvokeRequest accepted(Call call, const Caller& caller = window_caller()) {
  auto result = to_request(std::move(call), caller);
  EXPECT_TRUE(std::holds_alternative<InvokeRequest>(result))
      << std::get<Refusal>(result).status << " " << std::get<Refusal>(result).message;
  return std::get<InvokeRequest>(std::move(result));
}

Refusal refused(Call call, const Caller& caller = window_caller()) {
  auto result = to_request(std::move(call), caller);
  EXPECT_TRUE(std::holds_alternative<Refusal>(result));
  return std::holds_alternative<Refusal>(result) ? std::get<Refusal>(result) : Refusal{0, ""};
}

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(WireRequest, CommandNameIsPercentDecodedAndTheQueryIgnored) {
  struct Case {
    const char* target;
    const char* command;
  };
  for (const Case& c : {Case{"/ipc/plugin%3Asql%7Cselect", "plugin:sql|select"},
                        Case{"/ipc/plugin%3afs%7cwrite_file", "plugin:fs|write_file"},
                        Case{"/ipc/plugin:path|join", "plugin:path|join"}, Case{"/ipc/greet?x=1", "greet"},
                        Case{"/ipc/greet#top", "greet"}, Case{"/ipc/%E4%B8%AD", "\xE4\xB8\xAD"}}) {
    EXPECT_EQ(accepted(json_call(c.target, "{}")).command, c.command) << c.target;
  }
}

TEST(WireRequest, MalformedCallsAreRefusedWithTheirStatus) {
  struct Case {
    const char* method;
    const char* target;
    int status;
  };
  for (const Case& c :
       {Case{"GET", "/ipc/x", 405}, Case{"OPTIONS", "/ipc/x", 405}, Case{"PUT", "/ipc/x", 405},
        Case{"POST", "/ipc/", 400}, Case{"POST", "/ipc/bad%zzescape", 400}, Case{"POST", "/ipc/cut%4", 400},
        Case{"POST", "/ipc/cut%", 400}, Case{"POST", "/index.html", 400}}) {
    Call call = json_call(c.target, "{}");
    call.method = c.method;
    EXPECT_EQ(refused(call).status, c.status) << c.method << " " << c.target;
  }
  Call lower = json_call("/ipc/x", "{}");
  lower.method = "post";
  EXPECT_EQ(accepted(lower).command, "x");
}

TEST(WireRequest, JsonBodyWaitsForTheWorkerAndCharsetIsIgnored) {
  Call call = json_call("/ipc/plugin%3Asql%7Cload", R"({"db":"sqlite:sorv.db"})");
  call.headers = {{"content-type", "Application/JSON; charset=UTF-8"}};
  auto request = accepted(call);
  EXPECT_EQ(request.body.kind, Payload::Kind::JsonText);
  ASSERT_TRUE(decode_body(request.body).ok());
  ASSERT_EQ(request.body.kind, Payload::Kind::Json);
  EXPECT_EQ(request.body.json["db"], "sqlite:sorv.db");
}

TEST(WireRequest, RawBodyKeepsBytesOptionsAreLowerCasedAndTheTokenIsDropped) {
  Call call;
  call.target = "/ipc/plugin%3Afs%7Cwrite_file";
  call.headers = {{"Content-Type", "application/octet-stream"},
                  {"Path", "sorv-update.exe"},
                  {"Options", "{}"},
                  {"X-Bridge-Token", "secret"}};
  call.body = {0, 1, 2, 255};
  auto request = accepted(call);
  ASSERT_TRUE(request.body.is_raw());
  EXPECT_EQ(request.body.raw, (Bytes{0, 1, 2, 255}));
  EXPECT_EQ(request.headers.at("path"), "sorv-update.exe");
  EXPECT_EQ(request.headers.at("options"), "{}");
  EXPECT_EQ(request.headers.count("Path"), 0u);
  EXPECT_EQ(request.headers.count("x-bridge-token"), 0u);
  EXPECT_TRUE(decode_body(request.body).ok());  // bytes are left as they are
  EXPECT_TRUE(request.body.is_raw());
}

TEST(WireRequest, OriginIsLocalOnlyForTheTransportsOwnPages) {
  struct Case {
    const char* page;
    const char* own_origin;
    const char* origin_header;  // nullptr: none sent
    bool local;
    const char* remote_url;
  };
  const Case cases[] = {
      {"sorv://app/index.html", "sorv://app", nullptr, true, ""},
      {"sorv://app/index.html", "sorv://app", "sorv://app", true, ""},
      {"sorv://app/orders", "sorv://app", nullptr, true, ""},
      {"sorv://app", "sorv://app", nullptr, true, ""},
      {"sorv://application/index.html", "sorv://app", nullptr, false, "sorv://application/index.html"},
      {"sorv://app.evil/index.html", "sorv://app", nullptr, false, "sorv://app.evil/index.html"},
      {"http://localhost:8787/", "sorv://app", nullptr, false, "http://localhost:8787/"},
      {"", "sorv://app", nullptr, false, ""},
      // A frame of another origin inside the embedded page still counts as remote.
      {"sorv://app/index.html", "sorv://app", "https://evil.example", false, "https://evil.example"},
      {"http://127.0.0.1:1420/", "http://127.0.0.1:1420", nullptr, true, ""},
      {"http://127.0.0.1:1420/", "http://127.0.0.1:1420", "http://127.0.0.1:9", false, "http://127.0.0.1:9"},
  };
  for (const Case& c : cases) {
    Call call = json_call("/ipc/x", "{}");
    if (c.origin_header != nullptr) call.headers.emplace_back("Origin", c.origin_header);
    auto request = accepted(call, Caller{c.page, c.own_origin, "main", "main"});
    EXPECT_EQ(request.origin.kind == Origin::Kind::Local, c.local)
        << c.page << " " << (c.origin_header ? c.origin_header : "");
    if (!c.local) {
      EXPECT_EQ(request.origin.url, c.remote_url);
    }
    EXPECT_EQ(request.page_origin, c.own_origin);
  }
}

TEST(WireRequest, LabelsComeFromTheCallingWindow) {
  for (const char* label : {"main", "Main", "main2", "settings"}) {
    auto request = accepted(json_call("/ipc/x", "{}"), window_caller("sorv://app/index.html", label));
    EXPECT_EQ(request.window_label, label);
    EXPECT_EQ(request.webview_label, label);
  }
}

TEST(WireBody, DecodingRefusesBadAndTooDeeplyNestedJson) {
  struct Case {
    std::string body;
    bool ok;
    const char* error;
  };
  const std::string deep_ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  const std::string deep_array = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  std::string deep_object;
  for (std::size_t i = 0; i <= kMaxJsonDepth; ++i) deep_object += "{\"a\":";
  deep_object += "1" + std::string(kMaxJsonDepth + 1, '}');
  const std::string too_deep = "the call's arguments are nested deeper than 128 levels";
  const Case cases[] = {
      {"", true, ""},  // no body at all: no arguments
      {R"({"value":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})",
       true, ""},  // brackets inside a text do not nest
      {R"({"v":"\"[[["})", true, ""},
      {deep_ok, true, ""},
      {deep_array, false, too_deep.c_str()},
      {deep_object, false, too_deep.c_str()},
      {std::string(100000, '['), false, too_deep.c_str()},  // refused before the parser sees it
      {"{not json", false, "invalid JSON in the call's body"},
      {"[1,2", false, "invalid JSON in the call's body"},
  };
  for (const Case& c : cases) {
    Payload body = Payload::of_unparsed_json(Bytes(c.body.begin(), c.body.end()));
    auto decoded = decode_body(body);
    EXPECT_EQ(decoded.ok(), c.ok) << c.body.substr(0, 60);
    if (!c.ok) {
      EXPECT_EQ(decoded.error().message, c.error) << c.body.substr(0, 60);
    } else {
      EXPECT_EQ(body.kind, Payload::Kind::Json);
    }
  }
  Payload empty = Payload::of_unparsed_json({});
  ASSERT_TRUE(decode_body(empty).ok());
  EXPECT_TRUE(empty.json.is_object() && empty.json.empty());
}

TEST(WireBody, DepthCountsOnlyBracketsOutsideTexts) {
  struct Case {
    const char* text;
    std::size_t depth;
  };
  for (const Case& c : {Case{"1", 0}, Case{"[]", 1}, Case{"[[],[[]]]", 3}, Case{R"({"a":{"b":[1]}})", 3},
                        Case{R"(["]]]]","[[[["])", 1}, Case{R"(["\\",[]])", 2}}) {
    EXPECT_EQ(json_depth(c.text, 1000), c.depth) << c.text;
  }
}

TEST(WireAnswer, StatusContentTypeAndBodyFollowTheResponse) {
  struct Case {
    const char* label;
    InvokeResponse response;
    int status;
    const char* type;
    Bytes body;
  };
  auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  const Case cases[] = {
      {"json", InvokeResponse::success(Payload::of_json({1, 2})), 200, "application/json", bytes("[1,2]")},
      {"null", InvokeResponse::success(Payload::null()), 200, "application/json", bytes("null")},
      {"raw",
       InvokeResponse::success(Payload::of_bytes({7, 0, 1})),
       200,
       "application/octet-stream",
       {7, 0, 1}},
      {"failure", InvokeResponse::failure("Command greet not found"), 400, "application/json",
       bytes("\"Command greet not found\"")},
      {"text only", InvokeResponse::success(Payload::of_json_text(R"([{"zeta":1,"alpha":2}])")), 200,
       "application/json", bytes(R"([{"zeta":1,"alpha":2}])")},
  };
  for (const Case& c : cases) {
    Answer answer = to_answer(c.response);
    EXPECT_EQ(answer.status, c.status) << c.label;
    EXPECT_EQ(answer.content_type, c.type) << c.label;
    EXPECT_EQ(answer.body, c.body) << c.label;
    // A message channel's reply, made from the answer or straight from the
    // response, says the same; raw bytes have none.
    auto reply = channel_reply("p.7", c.response);
    EXPECT_EQ(reply, channel_reply("p.7", answer)) << c.label;
    if (answer.content_type == "application/json")
      EXPECT_EQ(reply, "p.7\n" + std::to_string(c.status) + "\n" + text_of(c.body)) << c.label;
    else
      EXPECT_EQ(reply, std::nullopt) << c.label;
  }
  Answer refusal = refusal_answer(405, "bridge calls must use POST");
  EXPECT_EQ(refusal.status, 405);
  EXPECT_EQ(refusal.content_type, "application/json");
  EXPECT_EQ(text_of(refusal.body), "\"bridge calls must use POST\"");
}

TEST(WireAnswer, InvalidUtf8InAnAnswerIsReplacedNotFatal) {
  auto answer =
      to_answer(InvokeResponse::success(Payload::of_json(std::string("a\xff"
                                                                     "b"))));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(nlohmann::json::parse(text_of(answer.body)),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(WireAnswer, AnswerKeepsThePayloadsOwnTextSoRowsKeepColumnOrder) {
  nlohmann::json row = {{"zeta", 1}, {"alpha", 2}};  // the value sorts its keys
  auto payload = Payload::of_json(nlohmann::json::array({row}), R"([{"zeta":1,"alpha":2}])");
  auto answer = to_answer(InvokeResponse::success(std::move(payload)));
  EXPECT_EQ(text_of(answer.body), R"([{"zeta":1,"alpha":2}])");
}

TEST(AppPageUrl, RelativePagesLiveOnTheAppOrigin) {
  EXPECT_EQ(platform::app_page_url("index.html"), "sorv://app/index.html");
  EXPECT_EQ(platform::app_page_url("/index.html"), "sorv://app/index.html");
  EXPECT_EQ(platform::app_page_url("http://127.0.0.1:1420/"), "http://127.0.0.1:1420/");
}

}  // namespace
}  // namespace sorv::bridge::wire
