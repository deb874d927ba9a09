// The tray, menu and window hooks against a fake platform: which events show
// the window, the menu's items, the order of the window requests, and quitting.
#include "app/hooks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fake_platform.h"

namespace sorv {
namespace {

using platform::ButtonState;
using platform::MouseButton;
using platform::TrayEventKind;
using shell_testing::FakePlatform;
using shell_testing::Journal;

// Writes to the standard error stream, where a death test can see it.
class LoudExitService final : public Service {
 public:
  // Prints its exit work on the standard error stream so death tests can match it.
  std::string_view name() const override { return "loud"; }
  void on_exit(App&) override { std::fprintf(stderr, "exit work ran\n"); }
};

// Stands in for a platform whose event loop has ended: no window is ever found, exit requests
// always fail and clean-up prints to the standard error stream.
class LoudPlatform final : public platform::Platform {
 public:
  Result<platform::Window*> create_window(const config::WindowSettings&, platform::WindowHost) override {
    return make_error("none");
  }
  platform::Window* find_window(std::string_view) override { return nullptr; }
  Result<void> create_tray(platform::TraySettings) override { return ok(); }
  std::vector<platform::MonitorRect> monitors() const override { return {}; }
  // Returns at once without calling on_ready.
  int run(std::function<void()>) override { return 0; }
  void post(std::function<void()>) override {}
  void watch_readable(int, std::function<void()>) override {}
  Result<void> request_exit(int) override { return make_error("event loop is gone"); }
  void cleanup() override { std::fprintf(stderr, "cleanup ran\n"); }
};

config::ShellContext context_with_icon(bool icon) {
  config::ShellContext c;
  // A 2×1 picture needs 2·1·4 = 8 RGBA bytes. Without an icon the field stays empty, which
  // setup_tray refuses.
  if (icon) c.defaultWindowIcon = config::RgbaImage{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  return c;
}

struct Shell {
  FakePlatform* platform;
  std::unique_ptr<App> app;
};

Shell make_shell(bool icon = true) {
  auto platform = std::make_unique<FakePlatform>();
  // Kept before the move so tests can drive the fake after the App owns it.
  FakePlatform* raw = platform.get();
  auto app = std::make_unique<App>(context_with_icon(icon), std::move(platform),
                                   std::vector<std::unique_ptr<Service>>{}, nullptr,
                                   std::vector<WindowListener>{}, nullptr);
  return {raw, std::move(app)};
}

// An application whose event loop has already ended: an exit request fails,
// and the exit work and the clean-up say so on the standard error stream.
std::unique_ptr<App> app_whose_loop_is_gone() {
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(std::make_unique<LoudExitService>());
  return std::make_unique<App>(context_with_icon(true), std::make_unique<LoudPlatform>(), std::move(services),
                               nullptr, std::vector<WindowListener>{}, nullptr);
}

// The order show_main_window asks for: show, then unminimize, then focus.
const Journal kShown{"main.show", "main.unminimize", "main.set_focus"};

TEST(SetupTray, BuildsTheIconWithItsMenuTooltipAndPicture) {
  auto shell = make_shell();
  ASSERT_TRUE(setup_tray(*shell.app).ok());
  ASSERT_TRUE(shell.platform->has_tray);
  const auto& tray = shell.platform->tray;
  // Two items with a separator between them; each entry is enabled and has no accelerator.
  ASSERT_EQ(tray.menu.size(), 3u);
  EXPECT_EQ(tray.menu[0].kind, platform::MenuEntry::Kind::Item);
  EXPECT_EQ(tray.menu[0].id, "show");
  EXPECT_EQ(tray.menu[0].text, "显示窗口");
  EXPECT_EQ(tray.menu[1].kind, platform::MenuEntry::Kind::Separator);
  EXPECT_EQ(tray.menu[2].id, "quit");
  EXPECT_EQ(tray.menu[2].text, "退出");
  for (const auto& entry : tray.menu) {
    EXPECT_TRUE(entry.enabled);
    EXPECT_TRUE(entry.accelerator.empty());
  }
  EXPECT_EQ(tray.tooltip, "Sorv农资商户");
  // False, so a left click goes to on_icon rather than opening the menu.
  EXPECT_FALSE(tray.menu_on_left_click);
  EXPECT_EQ(tray.icon.width, 2u);
  // The tray picture carries the context's default icon bytes.
  EXPECT_EQ(tray.icon.rgba, shell.app->context().defaultWindowIcon->rgba);
}

TEST(SetupTray, ItsHandlersReachTheWindow) {
  auto shell = make_shell();
  ASSERT_TRUE(setup_tray(*shell.app).ok());
  // The window is added after setup_tray, so the handlers must look it up when an event arrives
  // rather than when the tray is built.
  shell.platform->add_window("main");
  shell.platform->journal->clear();
  shell.platform->tray.on_icon({TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
  EXPECT_EQ(*shell.platform->journal, kShown);
  shell.platform->tray.on_menu({"quit"});
  EXPECT_EQ(shell.platform->journal->back(), "request_exit 0");
}

// A tray host that ends takes the icon with it; a hidden window would then
// have no way back, so it comes back by itself.
TEST(SetupTray, LosingTheNotificationAreaBringsBackAHiddenWindowOnly) {
  struct Case {
    bool window_visible, embedded;
    Journal journal;
  };
  // Only the case that is both hidden and without a notification area shows the window; a visible
  // window, or a tray that is still embedded, leaves everything as it is.
  const Case cases[] = {
      {false, false, kShown},
      {true, false, {}},
      {false, true, {}},
  };
  for (const auto& c : cases) {
    auto shell = make_shell();
    ASSERT_TRUE(setup_tray(*shell.app).ok());
    shell.platform->add_window("main")->visible = c.window_visible;
    shell.platform->journal->clear();
    // setup_tray must install the embedding handler for this rule to work.
    ASSERT_TRUE(shell.platform->tray.on_embedding);
    shell.platform->tray.on_embedding(c.embedded);
    EXPECT_EQ(*shell.platform->journal, c.journal) << "visible " << c.window_visible << ", embedded " << c.embedded;
  }
}

TEST(SetupTrayDeathTest, WithoutADefaultIconEndsWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without a default icon the process ends with 101 and "no default icon".
  EXPECT_EXIT(
      {
        auto shell = make_shell(false);
        (void)setup_tray(*shell.app);
      },
      ::testing::ExitedWithCode(101), "no default icon");
}

TEST(HandleTrayIcon, OnlyAReleasedLeftClickShowsTheWindow) {
  struct Case {
    platform::TrayIconEvent event;
    bool shows;
  };
  // Only a released left-button click shows the window; a pressed button, other buttons, double
  // clicks and hover events change nothing.
  const Case cases[] = {
      {{TrayEventKind::Click, MouseButton::Left, ButtonState::Up}, true},
      {{TrayEventKind::Click, MouseButton::Left, ButtonState::Down}, false},
      {{TrayEventKind::Click, MouseButton::Right, ButtonState::Up}, false},
      {{TrayEventKind::Click, MouseButton::Right, ButtonState::Down}, false},
      {{TrayEventKind::Click, MouseButton::Middle, ButtonState::Up}, false},
      {{TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up}, false},
      {{TrayEventKind::Enter, MouseButton::Left, ButtonState::Up}, false},
      {{TrayEventKind::Move, MouseButton::Left, ButtonState::Up}, false},
      {{TrayEventKind::Leave, MouseButton::Left, ButtonState::Up}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A fresh shell per case, so each journal starts empty.
    auto shell = make_shell();
    shell.platform->add_window("main");
    handle_tray_icon(*shell.app, cases[i].event);
    EXPECT_EQ(*shell.platform->journal, cases[i].shows ? kShown : Journal{}) << "case " << i;
  }
}

TEST(HandleTrayMenu, ComparesTheWholeId) {
  struct Case {
    const char* id;
    Journal expected;
  };
  // Ids are compared whole and with case: "Show", a trailing space or an empty id do nothing.
  const Case cases[] = {
      {"show", kShown}, {"quit", {"request_exit 0"}}, {"Show", {}}, {"quit ", {}}, {"", {}},
  };
  for (const auto& c : cases) {
    auto shell = make_shell();
    shell.platform->add_window("main");
    handle_tray_menu(*shell.app, {c.id});
    EXPECT_EQ(*shell.platform->journal, c.expected) << "id '" << c.id << "'";
  }
}

TEST(HandleTrayMenuDeathTest, QuitWithoutALoopDoesTheExitWorkAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // request_exit fails here, so quitting runs the exit work and clean-up itself and ends the
  // process with 0. The "$" anchor and the exit(7) fallback prove handle_tray_menu never returns.
  EXPECT_EXIT(
      {
        auto app = app_whose_loop_is_gone();
        handle_tray_menu(*app, {"quit"});
        std::fprintf(stderr, "still running\n");
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "exit work ran\ncleanup ran\n$");
}

TEST(ShowMainWindow, AsksEachStepWhateverTheOneBeforeAnswered) {
  auto shell = make_shell();
  auto* window = shell.platform->add_window("main");
  // Every step fails, yet all three are still asked, in order.
  window->fail_show = window->fail_unminimize = window->fail_focus = true;
  show_main_window(*shell.app);
  EXPECT_EQ(*shell.platform->journal, kShown);
}

TEST(ShowMainWindow, DoesNothingWithoutAWindowLabelledMain) {
  auto shell = make_shell();
  // Neither "Main" nor "main2" counts as the main window, so a second start also does nothing.
  shell.platform->add_window("Main");
  shell.platform->add_window("main2");
  show_main_window(*shell.app);
  handle_second_instance(*shell.app, {"/usr/bin/sorv", "x"}, "/tmp");
  EXPECT_TRUE(shell.platform->journal->empty());
}

TEST(HandleSecondInstance, ShowsTheWindowAndIgnoresTheArguments) {
  auto shell = make_shell();
  shell.platform->add_window("main");
  // The arguments and working directory are not read; only the window is shown.
  handle_second_instance(*shell.app, {"/usr/bin/sorv", "--anything", "a|b"}, "/some|where");
  EXPECT_EQ(*shell.platform->journal, kShown);
}

TEST(HideOnClose, HidesAndCancelsTheCloseOnlyForCloseRequests) {
  auto shell = make_shell();
  auto* window = shell.platform->add_window("main");
  platform::WindowEvent close(platform::WindowEventKind::CloseRequested);
  // A close request is cancelled and the window hidden, so the application keeps running behind
  // the tray.
  hide_on_close(*shell.app, *window, close);
  EXPECT_TRUE(close.close_prevented());
  EXPECT_EQ(*shell.platform->journal, (Journal{"main.hide"}));

  for (auto kind : {platform::WindowEventKind::Moved, platform::WindowEventKind::Resized,
                    platform::WindowEventKind::Focused, platform::WindowEventKind::Destroyed}) {
    platform::WindowEvent other(kind);
    hide_on_close(*shell.app, *window, other);
    EXPECT_FALSE(other.close_prevented());
  }
  // The other event kinds add no journal entry and leave the close unprevented.
  EXPECT_EQ(shell.platform->journal->size(), 1u);
}

TEST(HideOnClose, WithoutANotificationAreaACloseQuitsWithZeroAndKeepsTheWindow) {
  auto shell = make_shell();
  shell.platform->tray_is_embedded = false;
  auto* window = shell.platform->add_window("main");
  platform::WindowEvent close(platform::WindowEventKind::CloseRequested);
  // With no notification area a close asks the loop to end with 0 instead of hiding, and it is
  // still prevented so the window exists while its state is saved.
  hide_on_close(*shell.app, *window, close);
  // The window stays until the exit work has saved its state.
  EXPECT_TRUE(close.close_prevented());
  EXPECT_EQ(*shell.platform->journal, (Journal{"request_exit 0"}));
}

TEST(HideOnCloseDeathTest, WithoutANotificationAreaOrALoopACloseDoesTheExitWorkAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto app = app_whose_loop_is_gone();
        shell_testing::FakeWindow window("main", std::make_shared<Journal>());
        platform::WindowEvent close(platform::WindowEventKind::CloseRequested);
        hide_on_close(*app, window, close);
        std::fprintf(stderr, "still running\n");
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "exit work ran\ncleanup ran\n$");
}

// A failed hide ends the process with 101, its error text following "failed to hide window: ".
TEST(HideOnCloseDeathTest, AFailedHideEndsWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto shell = make_shell();
        auto* window = shell.platform->add_window("main");
        window->fail_hide = true;
        platform::WindowEvent close(platform::WindowEventKind::CloseRequested);
        hide_on_close(*shell.app, *window, close);
      },
      ::testing::ExitedWithCode(101), "failed to hide window: hide failed");
}

TEST(EmptyCommandHandler, HandlesNothing) {
  bridge::InvokeRequest r;
  r.command = "greet";
  bool answered = false;
  // Declines every request and never calls the responder.
  EXPECT_FALSE(empty_command_handler(r, [&answered](bridge::InvokeResponse) { answered = true; }));
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace sorv
