// What the window's scheme handler reads off an address of the embedded
// files: the target after the origin, untouched, so that the bridge's wire
// translator and the asset table judge its escapes the same way as on the
// development server.
#include "platform/app_origin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sorv::platform {
namespace {

TEST(AppOrigin, TheTargetIsWhatFollowsTheOriginAsWritten) {
  struct Case {
    const char* url;
    std::optional<std::string> target;
  };
  const Case cases[] = {
      {"sorv://app/index.html", "/index.html"},
      {"sorv://app", ""},
      {"sorv://app?x=1", "?x=1"},
      {"sorv://app/ipc/plugin%3Asql%7Cload?x=1", "/ipc/plugin%3Asql%7Cload?x=1"},
      // Malformed escapes are passed on for the readers to judge.
      {"sorv://app/ipc/plugin%ZZsql", "/ipc/plugin%ZZsql"},
      {"sorv://app/assets/index-%zz.js", "/assets/index-%zz.js"},
      {"sorv://app/ipc/cut%4", "/ipc/cut%4"},
      {"sorv://app/%", "/%"},
      // Other origins, and look-alikes of this one.
      {"sorv://application/index.html", std::nullopt},
      {"sorv://app.example.com/", std::nullopt},
      {"sorv://app:8080/index.html", std::nullopt},
      {"sorv://user@app/index.html", std::nullopt},
      {"http://app/index.html", std::nullopt},
      {"sorv:app/index.html", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto target = app_target(c.url);
    EXPECT_EQ(target ? std::optional<std::string>(*target) : std::nullopt, c.target) << c.url;
  }
}

}  // namespace
}  // namespace sorv::platform
