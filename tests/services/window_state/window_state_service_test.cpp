// The window-state service inside an application with a fake platform, on a
// real ".window-state.json" in a made-up roaming data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "../sql/service_harness.h"
#include "app/app.h"
#include "fake_window.h"
#include "services/factories.h"
#include "services/window_state/window_record.h"

namespace sorv {
namespace {

using nlohmann::json;
using window_state::WindowRecord;

// One saved record under the label "main". Its x/y differ from its prev_x/prev_y, and its size and
// position differ from the placement the fake window starts with (1280x800 at 320,140, as the
// no-file test shows), so a restore can be told apart from no restore.
constexpr const char* kSavedMain = R"({
  "main": {"width": 1400, "height": 900, "x": 60, "y": 40, "prev_x": 10, "prev_y": 20,
           "maximized": false, "visible": true, "decorated": true, "fullscreen": false}
})";

// Builds an App whose only service is the window-state service, with a fake platform that knows
// the single FakeWindow the tests inspect.
class WindowStateService : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<datatest::FakePlatform>();
    // The raw pointer is taken before the unique_ptr moves into the App; it stays usable only
    // while `app` lives.
    platform = fake.get();
    platform->windows.push_back(&window);
    config::ShellContext context = caller.context();
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(make_window_state_service({}));
    app = std::make_unique<App>(std::move(context), std::move(fake), std::move(services), nullptr,
                                std::vector<WindowListener>{}, nullptr);
    // The list holds exactly the one service pushed above, so front() is the window-state service.
    service = app->services().front().get();
  }

  void saved_file(const std::string& text) {
    // The directory is made first because std::ofstream does not throw when it cannot open; the
    // write would be lost without a sign.
    std::filesystem::create_directories(home.roaming());
    std::ofstream(home.roaming() / ".window-state.json") << text;
  }
  json on_disk() {
    std::ifstream in(home.roaming() / ".window-state.json");
    // Parsing with exceptions off turns a missing or broken file into a discarded value, so a
    // comparison fails instead of the test aborting.
    return json::parse(in, nullptr, false);
  }
  // setup must run before on_window_created, as the service would at start-up. An ASSERT failure
  // here only leaves this helper, and the test body then goes on.
  void start() {
    ASSERT_TRUE(service->setup(*app).ok());
    service->on_window_created(*app, window);
  }
  void event(platform::WindowEvent e) { service->on_window_event(*app, window, e); }

  // Members are destroyed in reverse order, so `app` goes before the window and home folder it
  // refers to.
  datatest::TempHome home;
  datatest::ServiceCaller caller;
  datatest::FakeWindow window;
  datatest::FakePlatform* platform = nullptr;
  std::unique_ptr<App> app;
  Service* service = nullptr;
};

TEST_F(WindowStateService, RestoresTheSavedRecordWhenTheWindowIsCreated) {
  saved_file(kSavedMain);
  start();
  EXPECT_EQ(window.position.x, 60);
  EXPECT_EQ(window.position.y, 40);
  EXPECT_EQ(window.size.width, 1400u);
  EXPECT_EQ(window.size.height, 900u);
}

TEST_F(WindowStateService, WithoutAFileTheWindowKeepsItsPlacementAndExitSavesIt) {
  start();
  // Only "show" and "focus" are recorded, so no placement was applied when nothing was saved.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "focus"}));
  app->exit_work_and_cleanup();
  // With nothing saved, prev_x/prev_y equal x/y: the record is just the window's current
  // placement.
  EXPECT_EQ(on_disk(), json::parse(R"({"main": {"width": 1280, "height": 800, "x": 320, "y": 140,
      "prev_x": 320, "prev_y": 140, "maximized": false, "visible": true, "decorated": true, "fullscreen": false}})"));
}

TEST_F(WindowStateService, AnUnreadableFileCountsAsNothingSaved) {
  saved_file("{ not json");
  start();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "focus"}));
}

// After the saved 60,40 and 1400x900 are restored, the window is maximised and moved to 0,0. The
// test expects x to follow the move, while prev_x/prev_y and width keep the pre-maximise values.
TEST_F(WindowStateService, ExitSavesTheTrackedPlacementOfAMaximisedHiddenWindow) {
  saved_file(kSavedMain);
  start();
  platform::WindowEvent moved(platform::WindowEventKind::Moved);
  moved.position = {0, 0};
  window.maximized = true;
  window.position = {0, 0};
  window.size = {1920, 1050};
  event(moved);
  platform::WindowEvent resized(platform::WindowEventKind::Resized);
  resized.size = {1920, 1050};
  event(resized);
  window.visible = false;  // closed to the notification area
  app->exit_work_and_cleanup();
  const json main = on_disk()["main"];
  EXPECT_EQ(main["x"], 0);
  EXPECT_EQ(main["prev_x"], 60);
  EXPECT_EQ(main["prev_y"], 40);
  EXPECT_EQ(main["width"], 1400) << "the size it returns to when no longer maximised";
  EXPECT_EQ(main["maximized"], true);
  EXPECT_EQ(main["visible"], false);
}

// A saved label with no window must survive exit untouched, while "main" is added beside it.
TEST_F(WindowStateService, ExitKeepsTheRecordsOfWindowsThatAreGone) {
  saved_file(R"({"other": {"width": 500, "height": 400, "x": 1, "y": 2, "prev_x": 3, "prev_y": 4,
      "maximized": true, "visible": false, "decorated": false, "fullscreen": true}})");
  start();
  app->exit_work_and_cleanup();
  const json file = on_disk();
  EXPECT_EQ(file["other"], json::parse(R"({"width": 500, "height": 400, "x": 1, "y": 2, "prev_x": 3,
      "prev_y": 4, "maximized": true, "visible": false, "decorated": false, "fullscreen": true})"));
  EXPECT_TRUE(file.contains("main"));
}

TEST_F(WindowStateService, CommandsAnswerTheFileNameAndSaveOnRequest) {
  start();
  EXPECT_EQ(caller.call(*service, "filename", json::object()).value, ".window-state.json");
  // The window is moved after start, so the saved x can only come from the save command.
  window.position = {77, 88};
  auto saved = caller.call(*service, "save_window_state", {{"flags", 63}});
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(on_disk()["main"]["x"], 77);
  // Moving away again makes the restore observable: only restore_state can bring x back to 77.
  window.position = {5, 5};
  ASSERT_TRUE(caller.call(*service, "restore_state", {{"label", "main"}, {"flags", 63}}).ok);
  EXPECT_EQ(window.position.x, 77);
}

TEST(WindowRecordFile, WritesPrettyJsonInTheRecordsFieldOrder) {
  // The initialiser order (width, height, x, y, prev_x, prev_y, then the four flags) is the key
  // order expected in the text below.
  window_state::WindowRecords records{
      {"main", WindowRecord{1280, 800, -10, 20, 5, 6, true, false, true, false}}};
  EXPECT_EQ(window_state::format_records(records), R"({
  "main": {
    "width": 1280,
    "height": 800,
    "x": -10,
    "y": 20,
    "prev_x": 5,
    "prev_y": 6,
    "maximized": true,
    "visible": false,
    "decorated": true,
    "fullscreen": false
  }
})");
  // Parsing the formatted text must give back equal records.
  EXPECT_EQ(window_state::parse_records(window_state::format_records(records)), records);
}

// Only "good" is kept. "missing" lacks fields, "negative size" has width -1, and "text" is not an
// object. A negative x, as in "good", is accepted.
TEST(WindowRecordFile, SkipsRecordsItCannotRead) {
  const auto records = window_state::parse_records(R"({
    "good": {"width": 1, "height": 2, "x": -3, "y": 4, "prev_x": 0, "prev_y": 0,
             "maximized": false, "visible": true, "decorated": true, "fullscreen": false},
    "missing": {"width": 1},
    "negative size": {"width": -1, "height": 2, "x": 3, "y": 4, "prev_x": 0, "prev_y": 0,
             "maximized": false, "visible": true, "decorated": true, "fullscreen": false},
    "text": "no"
  })");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.count("good"), 1u);
  // A non-object top level and empty text both give no records rather than an error.
  EXPECT_TRUE(window_state::parse_records("[]").empty());
  EXPECT_TRUE(window_state::parse_records("").empty());
}

}  // namespace
}  // namespace sorv
