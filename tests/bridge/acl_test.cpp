// The permission check of a call against the compiled-in grants.
#include "bridge/acl.h"

#include <gtest/gtest.h>

#include "bridge/scope.h"
#include "config/access_data.h"

namespace sorv::bridge {
namespace {

// The tables are loaded once and shared by every test in this file.
const config::AccessTables& tables() {
  static const config::AccessTables loaded = config::load_access_tables();
  return loaded;
}

// The arguments are the command, the window label, the webview label and the origin; this helper
// uses "main" for both labels and a local origin.
std::optional<std::vector<config::CommandGrant>> from_main(std::string_view command) {
  return find_grants(tables(), command, "main", "main", Origin::local());
}

TEST(FindGrants, GrantsTheFrontEndsCallsFromTheMainWindow) {
  for (const char* command :
       {"plugin:sql|load", "plugin:sql|execute", "plugin:sql|select", "plugin:store|load", "plugin:store|get",
        "plugin:store|set", "plugin:store|delete", "plugin:store|save", "plugin:http|fetch",
        "plugin:http|fetch_send", "plugin:http|fetch_read_body", "plugin:fs|write_file",
        "plugin:path|resolve_directory", "plugin:path|join", "plugin:shell|execute", "plugin:opener|open_url",
        "plugin:shell|open", "plugin:fs|scope-app-index"})
    EXPECT_TRUE(from_main(command).has_value()) << command;
}

// Lookup is exact. A trailing space, a different letter case, a missing '|' or an empty name all
// fail to match.
TEST(FindGrants, RefusesCommandsAbsentFromTheTable) {
  for (const char* command : {"plugin:opener|open_path", "plugin:window|set_title", "plugin:shell|kill",
                              "plugin:shell|stdin_write", "plugin:sql|drop", "plugin:nosuch|x", "plugin:sql",
                              "plugin:sql|execute ", "Plugin:sql|execute", "plugin:SQL|execute", ""})
    EXPECT_FALSE(from_main(command).has_value()) << command;
}

// Window labels are compared exactly, and "*" given as a label is not treated as a wildcard.
TEST(FindGrants, OnlyTheWindowLabelledExactlyMain) {
  for (const char* label : {"Main", "MAIN", "main2", " main", "mai", "main-x", "", "*"})
    EXPECT_FALSE(find_grants(tables(), "plugin:sql|execute", label, label, Origin::local())) << label;
}

TEST(FindGrants, NoGrantIsForRemotePages) {
  for (const char* page : {"https://evil.test/", "http://127.0.0.1:1420/", "sorv://app/index.html"})
    EXPECT_FALSE(find_grants(tables(), "plugin:sql|execute", "main", "main", Origin::remote(page))) << page;
}

// find_grants returns every matching grant in table order, with each grant's own scope id. Fetch
// has one unscoped grant followed by scope 1, and read_file has four grants.
TEST(FindGrants, KeepsAlikeGrantsAndTheirScopes) {
  auto fetch = from_main("plugin:http|fetch");
  ASSERT_TRUE(fetch);
  ASSERT_EQ(fetch->size(), 2u);
  EXPECT_FALSE((*fetch)[0].scope_id);
  EXPECT_EQ((*fetch)[1].scope_id, 1u);
  auto cancel = from_main("plugin:http|fetch_cancel");
  ASSERT_TRUE(cancel);
  ASSERT_EQ(cancel->size(), 1u);
  EXPECT_EQ((*cancel)[0].scope_id, 2u);
  EXPECT_EQ(from_main("plugin:fs|read_file")->size(), 4u);
}

// Builds its own tables. The remote grant matches on its origin pattern and on a webview label
// matching "view-*", even though the window label is "other".
TEST(FindGrants, DeniedWinsAndRemoteGrantsMatchTheirPattern) {
  config::AccessTables t;
  config::CommandGrant local;
  local.window_patterns = {"main"};
  config::CommandGrant remote;
  remote.origin = {config::OriginKind::Kind::Remote, "https://shop.example.com/*"};
  remote.webview_patterns = {"view-*"};
  t.allowed["plugin:x|y"] = {local, remote};
  EXPECT_EQ(find_grants(t, "plugin:x|y", "main", "main", Origin::local())->size(), 1u);
  EXPECT_EQ(
      find_grants(t, "plugin:x|y", "other", "view-1", Origin::remote("https://shop.example.com/p"))->size(),
      1u);
  EXPECT_FALSE(find_grants(t, "plugin:x|y", "main", "view-1", Origin::remote("https://evil.test/p")));
  // An origin that cannot be parsed matches no remote grant.
  EXPECT_FALSE(find_grants(t, "plugin:x|y", "main", "main", Origin::remote("not a url")));
  t.denied["plugin:x|y"] = {local};
  // Once the same grant is listed as denied, the lookup fails even though an allowed grant still
  // matches.
  EXPECT_FALSE(find_grants(t, "plugin:x|y", "main", "main", Origin::local()));
}

TEST(CollectScope, FetchGetsTheHttpPatternsFromItsScopedGrant) {
  auto fetch = from_main("plugin:http|fetch");
  auto scope = collect_scope(tables(), "http", *fetch);
  ASSERT_EQ(scope.allow.size(), 2u);
  EXPECT_TRUE(scope.deny.empty());
  EXPECT_TRUE(check_http_url(scope, "http://localhost:1420/").ok());
  EXPECT_FALSE(check_http_url(scope, "https://localhost:1420/").ok());
}

TEST(CollectScope, ServicesGetTheirGlobalScopeOnly) {
  // The fs and opener services receive their global scopes: 28 and 4 entries, counted as in the
  // global-scope test. Shell and sql have no global scope, so they receive nothing.
  EXPECT_EQ(collect_scope(tables(), "fs", *from_main("plugin:fs|write_file")).allow.size(), 28u);
  EXPECT_EQ(collect_scope(tables(), "opener", *from_main("plugin:opener|open_url")).allow.size(), 4u);
  EXPECT_TRUE(collect_scope(tables(), "shell", *from_main("plugin:shell|execute")).allow.empty());
  EXPECT_TRUE(collect_scope(tables(), "sql", *from_main("plugin:sql|execute")).allow.empty());
  auto execute = check_shell_program(collect_scope(tables(), "shell", *from_main("plugin:shell|execute")),
                                     "cmd", {"/c", "start", "", "x"});
  ASSERT_FALSE(execute.ok());
  // With an empty shell scope, every program is refused, and the error names the program.
  EXPECT_EQ(execute.error().message, "program not allowed on the configured shell scope: cmd");
}

TEST(CollectScope, IgnoresScopeIdsThatNameNothing) {
  config::CommandGrant stray;
  stray.scope_id = 99;
  // Scope id 99 is not among the command scopes, so it adds nothing and no error is raised.
  EXPECT_TRUE(collect_scope(tables(), "http", {stray}).allow.empty());
}

}  // namespace
}  // namespace sorv::bridge
