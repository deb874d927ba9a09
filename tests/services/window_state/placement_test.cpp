// Restoring, tracking and refreshing a window's placement on a fake window.
#include "services/window_state/placement.h"

#include <gtest/gtest.h>

#include "fake_window.h"

namespace sorv::window_state {
namespace {

using datatest::FakeWindow;
using platform::MonitorRect;
using platform::WindowEvent;
using platform::WindowEventKind;
using Calls = std::vector<std::string>;

// Side by side: 1920x1080 at the origin and 2560x1440 from x=1920, so x runs from 0 to 4480 with
// the second monitor taller.
const std::vector<MonitorRect> kTwoMonitors{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};

// The position before the last move equals the position; every other field keeps its default.
WindowRecord saved(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  WindowRecord r;
  r.x = r.prev_x = x;
  r.y = r.prev_y = y;
  r.width = w;
  r.height = h;
  return r;
}

// An empty optional and a default-built record both count as nothing saved: the window is only
// shown and focused, and the record is filled from the fake's starting state, 1280x800 at 320,140,
// with that position also as the previous one.
TEST(RestorePlacement, NothingSavedMakesTheCurrentPlacementTheRecord) {
  for (bool have_default_record : {false, true}) {
    FakeWindow window;
    std::optional<WindowRecord> record;
    if (have_default_record) record = WindowRecord{};
    restore(window, record, kTwoMonitors, Aspects{});
    EXPECT_EQ(window.calls, (Calls{"show", "focus"})) << "the default record counts as nothing saved";
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, (WindowRecord{1280, 800, 320, 140, 320, 140, false, true, true, false}));
  }
}

TEST(RestorePlacement, AppliesASavedRecordInOrder) {
  FakeWindow window;
  WindowRecord r = saved(100, 50, 1400, 900);
  r.decorated = false;
  std::optional<WindowRecord> record = r;
  restore(window, record, kTwoMonitors, Aspects{});
  // Decoration, then position, then size, then the fullscreen state, then show and focus;
  // "windowed" is sent even though the fake was never fullscreen, and no maximize call comes for a
  // record that is not maximised.
  EXPECT_EQ(window.calls, (Calls{"undecorate", "move", "resize", "windowed", "show", "focus"}));
  EXPECT_EQ(window.position.x, 100);
  EXPECT_EQ(window.position.y, 50);
  EXPECT_EQ(window.size.width, 1400u);
  EXPECT_EQ(window.size.height, 900u);
  EXPECT_FALSE(window.decorated);
}

// For a maximised record the window is moved to prev_x/prev_y (200,120) rather than x/y (0,0), and
// maximize follows the resize.
TEST(RestorePlacement, AMaximisedWindowGoesBackToItsPositionBeforeTheLastMove) {
  FakeWindow window;
  WindowRecord r = saved(0, 0, 1920, 1050);
  r.prev_x = 200;
  r.prev_y = 120;
  r.maximized = true;
  std::optional<WindowRecord> record = r;
  restore(window, record, kTwoMonitors, Aspects{});
  EXPECT_EQ(window.position.x, 200);
  EXPECT_EQ(window.position.y, 120);
  EXPECT_TRUE(window.maximized);
  EXPECT_EQ(window.calls, (Calls{"decorate", "move", "resize", "maximize", "windowed", "show", "focus"}));
}

// Whether the saved position is used depends only on the corners of the saved
// rectangle; the size is always restored.
TEST(RestorePlacement, UsesThePositionOnlyWhenACornerLiesOnAMonitor) {
  struct Case {
    const char* name;
    WindowRecord record;
    bool moved;
  };
  // Bottom-right corners: (-700,-500) with 800x600 reaches (100,100) on the first monitor;
  // (5000,3000) starts past x=4480; (100,-2000) ends at y=-1400 above both; (-2000,100) ends at
  // x=-1200.
  const Case cases[] = {
      {"inside the first monitor", saved(100, 100, 800, 600), true},
      {"on the second monitor", saved(2500, 300, 800, 600), true},
      {"only the bottom-right corner on a monitor", saved(-700, -500, 800, 600), true},
      {"beyond every monitor", saved(5000, 3000, 800, 600), false},
      {"above every monitor", saved(100, -2000, 800, 600), false},
      {"left of every monitor", saved(-2000, 100, 800, 600), false},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    std::optional<WindowRecord> record = c.record;
    restore(window, record, kTwoMonitors, Aspects{});
    const bool moved = window.position.x == c.record.x && window.position.y == c.record.y;
    EXPECT_EQ(moved, c.moved) << c.name;
    if (!c.moved) {
      // A position left unused keeps the fake's starting x of 320.
      EXPECT_EQ(window.position.x, 320) << c.name;
    }
    EXPECT_EQ(window.size.width, 800u) << c.name;
    EXPECT_EQ(window.size.height, 600u) << c.name;
  }
  FakeWindow window;
  std::optional<WindowRecord> record = saved(100, 100, 800, 600);
  // With no monitor no corner can lie on one, so the window stays where it was created.
  restore(window, record, {}, Aspects{});
  EXPECT_EQ(window.position.x, 320) << "no monitor connected";
}

// A record with visible false neither hides nor shows again the window: neither call is made.
TEST(RestorePlacement, ASavedHiddenWindowStaysShownAsCreated) {
  FakeWindow window;
  WindowRecord r = saved(100, 100, 800, 600);
  r.visible = false;
  std::optional<WindowRecord> record = r;
  restore(window, record, kTwoMonitors, Aspects{});
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "hide"), 0);
  EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "show"), 0);
}

TEST(RestorePlacement, AppliesFullScreen) {
  FakeWindow window;
  WindowRecord r = saved(0, 0, 1920, 1080);
  r.fullscreen = true;
  std::optional<WindowRecord> record = r;
  restore(window, record, kTwoMonitors, Aspects{});
  EXPECT_TRUE(window.fullscreen);
}

TEST(RestorePlacement, LeavesOutAspectsThatAreNotRemembered) {
  FakeWindow window;
  WindowRecord r = saved(100, 100, 800, 600);
  r.decorated = false;
  std::optional<WindowRecord> record = r;
  // With the mask named only_size, resize is the single call made; decoration, position and
  // showing are all left out.
  Aspects only_size = Aspects::from_bits(1);
  restore(window, record, kTwoMonitors, only_size);
  EXPECT_EQ(window.calls, (Calls{"resize"}));
}

// A move shifts the old x,y into prev_x,prev_y before storing the new position: (100,100) becomes
// previous and (300,200) current.
TEST(TrackPlacement, MovesAndResizesOfANormalWindow) {
  FakeWindow window;
  WindowRecord r = saved(100, 100, 800, 600);
  WindowEvent moved(WindowEventKind::Moved);
  moved.position = {300, 200};
  track(r, window, moved, Aspects{});
  EXPECT_EQ((std::array{r.x, r.y, r.prev_x, r.prev_y}), (std::array{300, 200, 100, 100}));
  WindowEvent resized(WindowEventKind::Resized);
  resized.size = {1024, 700};
  track(r, window, resized, Aspects{});
  EXPECT_EQ(r.width, 1024u);
  EXPECT_EQ(r.height, 700u);
}

// A minimised window's move to -32000,-32000 and its resize to 0x0 leave the record as it was; a
// maximised window's resize is also ignored, so the normal size survives.
TEST(TrackPlacement, IgnoresMovesWhenMinimisedAndResizesWhenMinimisedOrMaximised) {
  const WindowRecord before = saved(100, 100, 800, 600);
  WindowEvent moved(WindowEventKind::Moved);
  moved.position = {-32000, -32000};
  WindowEvent resized(WindowEventKind::Resized);
  resized.size = {0, 0};

  FakeWindow minimized;
  minimized.minimized = true;
  WindowRecord r = before;
  track(r, minimized, moved, Aspects{});
  track(r, minimized, resized, Aspects{});
  EXPECT_EQ(r, before);

  FakeWindow maximized;
  maximized.maximized = true;
  resized.size = {1920, 1050};
  track(r, maximized, resized, Aspects{});
  EXPECT_EQ(r, before);
  // A maximised window's move is tracked, so that prev_x/prev_y keep where it came from.
  moved.position = {0, 0};
  track(r, maximized, moved, Aspects{});
  // prev_x/prev_y keep 100,100, where the window stood before it was maximised.
  EXPECT_EQ((std::array{r.x, r.y, r.prev_x, r.prev_y}), (std::array{0, 0, 100, 100}));
}

// A close request takes position, size and visibility straight from the window, since that event
// carries neither.
TEST(TrackPlacement, ACloseRequestRefreshesTheRecord) {
  FakeWindow window;
  window.position = {10, 20};
  window.size = {1111, 777};
  window.visible = false;
  WindowRecord r = saved(100, 100, 800, 600);
  track(r, window, WindowEvent(WindowEventKind::CloseRequested), Aspects{});
  EXPECT_EQ((std::array{r.x, r.y}), (std::array{10, 20}));
  EXPECT_EQ(r.width, 1111u);
  EXPECT_FALSE(r.visible);
}

// Flags are always copied; the position only from a window neither minimised nor maximised, and
// the size only when it also has a non-zero width and height, so "no width" takes the position but
// keeps 800x600.
TEST(RefreshPlacement, TakesPositionAndSizeOnlyFromANormalWindowWithAnArea) {
  struct Case {
    const char* name;
    bool minimized, maximized;
    platform::Size size;
    bool takes_position, takes_size;
  };
  const Case cases[] = {
      {"normal", false, false, {1000, 700}, true, true},
      {"maximised", false, true, {1920, 1050}, false, false},
      {"minimised", true, false, {1000, 700}, false, false},
      {"no width", false, false, {0, 700}, true, false},
      {"no height", false, false, {1000, 0}, true, false},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    window.minimized = c.minimized;
    window.maximized = c.maximized;
    window.position = {40, 30};
    window.size = c.size;
    window.fullscreen = true;
    window.decorated = false;
    window.visible = false;
    WindowRecord r = saved(100, 100, 800, 600);
    refresh(r, window, Aspects{});
    EXPECT_EQ(r.x == 40 && r.y == 30, c.takes_position) << c.name;
    EXPECT_EQ(r.width == c.size.width && r.height == c.size.height, c.takes_size) << c.name;
    EXPECT_EQ(r.maximized, c.maximized) << c.name;
    EXPECT_TRUE(r.fullscreen) << c.name;
    EXPECT_FALSE(r.decorated) << c.name;
    EXPECT_FALSE(r.visible) << c.name;
  }
}

}  // namespace
}  // namespace sorv::window_state
