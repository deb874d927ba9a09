// The opener service with the application's opener scope; a recording
// launcher stands in for the desktop's opener.
#include "services/opener/opener_service.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../http/bridge_harness.h"

namespace sorv::nettest {
namespace {

using nlohmann::json;

// Builds the opener service with default settings and a launcher that only records each argv and
// answers ok(), so tests can see what would have started.
class OpenerServiceTest : public ::testing::Test {
 protected:
  Answer call(const std::string& command, json args) {
    return caller.call(*opener, command, std::move(args));
  }

  TempHome home;
  BridgeCaller caller;
  // Shared so the launcher lambda and the tests read the same list.
  std::shared_ptr<std::vector<std::vector<std::string>>> started =
      std::make_shared<std::vector<std::vector<std::string>>>();
  std::unique_ptr<Service> opener = make_opener_service(OpenerSettings{}, [list = started](const auto& argv) {
    list->push_back(argv);
    return ok();
  });
};

TEST_F(OpenerServiceTest, OpensAddressesThatTheScopeAdmits) {
  // Each admitted address must cause exactly one launch, xdg-open with the address as its only
  // argument; the list is cleared per address.
  for (const std::string url : {"mailto:owner@shop.example", "tel:4001234567", "http://localhost:1420/help",
                                "https://shop.example.com/orders/1"}) {
    SCOPED_TRACE(url);
    started->clear();
    Answer a = call("open_url", {{"url", url}});
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(*started, (std::vector<std::vector<std::string>>{{"xdg-open", url}}));
  }
}

TEST_F(OpenerServiceTest, RefusesOtherAddressesAndNamedPrograms) {
  for (const std::string url :
       {"file:///etc/passwd", "ftp://files.example/a", "javascript:alert(1)", "sms:123"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(call("open_url", {{"url", url}}).error, "Not allowed to open url " + url);
  }
  // Naming a program through "with" is refused with the same message as a disallowed address.
  EXPECT_EQ(call("open_url", {{"url", "https://shop.example.com/"}, {"with", "sh"}}).error,
            "Not allowed to open url https://shop.example.com/");
  EXPECT_TRUE(started->empty());
}

TEST_F(OpenerServiceTest, OpenPathIsRefusedByTheGrants) {
  // open_path fails on the access-control check and never reaches the launcher.
  EXPECT_EQ(call("open_path", {{"path", home.downloads().string()}}).error,
            "Command plugin:opener|open_path not allowed by ACL");
  EXPECT_TRUE(started->empty());
}

TEST_F(OpenerServiceTest, RevealOpensTheFolderThatHoldsTheItem) {
  const auto file = home.downloads() / "sorv-update.exe";
  // The file must exist, since revealing a missing item fails.
  std::ofstream(file) << "x";
  ASSERT_TRUE(call("reveal_item_in_dir", {{"path", file.string()}}).ok);
  // The folder holding the file is opened, not the file itself.
  EXPECT_EQ(*started, (std::vector<std::vector<std::string>>{{"xdg-open", home.downloads().string()}}));
  EXPECT_FALSE(call("reveal_item_in_dir", {{"path", (home.downloads() / "absent.exe").string()}}).ok);
}

TEST(OpenerPageScript, InjectedOnlyWithLinkHandlingOn) {
  // Only page_scripts is checked, so the real launcher is never called.
  auto on = make_opener_service(OpenerSettings{true}, system_launcher());
  auto off = make_opener_service(OpenerSettings{false}, system_launcher());
  EXPECT_EQ(on->page_scripts(), std::vector<std::string>{std::string(embedded::script_opener_links)});
  EXPECT_TRUE(off->page_scripts().empty());
}

}  // namespace
}  // namespace sorv::nettest
