#include <gtest/gtest.h>

#include "bridge/scope.h"

namespace sorv::bridge {
namespace {

config::ScopeGrant opener_scope() {
  config::ScopeGrant scope;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"})
    scope.allow.push_back({{"url", url}});
  return scope;
}

TEST(OpenerScope, OpensMailPhoneAndWebAddresses) {
  for (const char* url : {"mailto:shop@example.com", "tel:+86-10-1234", "http://example.com/a/b?c",
                          "https://shop.example.com/orders/1"}) {
    EXPECT_TRUE(check_opener_url(opener_scope(), url).ok()) << url;
  }
}

TEST(OpenerScope, RefusesOtherSchemesAndCaseVariants) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "HTTPS://x",
                          "Mailto:a@b", " https://x", "", "ms-settings:"}) {
    auto result = check_opener_url(opener_scope(), url);
    ASSERT_FALSE(result.ok()) << url;
    EXPECT_EQ(result.error().message, std::string("Not allowed to open url ") + url);
  }
}

TEST(OpenerScope, AProgramNamedByTheCallMatchesNoEntry) {
  EXPECT_FALSE(check_opener_url(opener_scope(), "https://x", "firefox").ok());
}

TEST(OpenerScope, DenyFirst) {
  auto scope = opener_scope();
  scope.deny.push_back({{"url", "http://*"}});
  EXPECT_FALSE(check_opener_url(scope, "http://x").ok());
  EXPECT_TRUE(check_opener_url(scope, "https://x").ok());
}

TEST(ProcessScope, AnEmptyScopeRefusesEveryProgram) {
  for (const char* program : {"cmd", "sh", "/usr/bin/xdg-open", ""}) {
    auto result = check_shell_program({}, program, {"/c", "start", "", "x"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message,
              std::string("program not allowed on the configured shell scope: ") + program);
  }
}

TEST(ProcessScope, EntriesNameTheProgramAndItsArguments) {
  config::ScopeGrant scope;
  scope.allow = {
      {{"name", "any-args"}, {"args", true}}, {{"name", "fixed"}, {"args", {"-v"}}}, {{"name", "no-args"}}};
  EXPECT_TRUE(check_shell_program(scope, "any-args", {"x", "y"}).ok());
  EXPECT_TRUE(check_shell_program(scope, "fixed", {"-v"}).ok());
  EXPECT_FALSE(check_shell_program(scope, "fixed", {"-v", "rm"}).ok());
  EXPECT_TRUE(check_shell_program(scope, "no-args", {}).ok());
  EXPECT_FALSE(check_shell_program(scope, "no-args", {"x"}).ok());
  EXPECT_FALSE(check_shell_program(scope, "ANY-ARGS", {}).ok());
}

}  // namespace
}  // namespace sorv::bridge
