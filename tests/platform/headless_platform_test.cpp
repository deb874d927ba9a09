// The development-mode loop: ordering, exit codes, posting from other threads
// and descriptor watches on real pipes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace sorv::platform {
namespace {

// Tasks posted before run() wait until the ready callback has run, and a task posted from inside
// ready goes after them, giving 1, 2, 3, 4; run() returns the code passed to request_exit.
TEST(HeadlessPlatform, ReadyRunsFirstThenPostedTasksInOrder) {
  auto platform = make_headless_platform();
  std::vector<int> seen;
  platform->post([&] { seen.push_back(2); });
  platform->post([&] { seen.push_back(3); });
  int code = platform->run([&] {
    seen.push_back(1);
    platform->post([&] {
      seen.push_back(4);
      (void)platform->request_exit(7);
    });
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

// request_exit succeeds only while run() is active: it fails before the loop starts and again
// after run() has returned.
TEST(HeadlessPlatform, ExitRequestFailsWithoutARunningLoop) {
  auto platform = make_headless_platform();
  EXPECT_FALSE(platform->request_exit(0).ok());
  int code = platform->run([&] { (void)platform->request_exit(0); });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(platform->request_exit(0).ok());
}

// Four threads post 250 tasks each, and the 1000th task to run asks for exit code 3. The atomic
// counter and flag are shared across threads. The posters are joined only after run() returns, so
// `posters` must outlive every thread that was added to it from inside ready.
TEST(HeadlessPlatform, TasksPostedFromManyThreadsAllRunOnTheLoopThread) {
  auto platform = make_headless_platform();
  const auto loop_thread = std::this_thread::get_id();
  std::atomic<int> ran{0};
  std::atomic<bool> off_thread{false};
  std::vector<std::thread> posters;
  int code = platform->run([&] {
    for (int t = 0; t < 4; ++t)
      posters.emplace_back([&] {
        for (int i = 0; i < 250; ++i)
          platform->post([&] {
            if (std::this_thread::get_id() != loop_thread) off_thread = true;
            if (++ran == 1000) (void)platform->request_exit(3);
          });
      });
  });
  for (auto& t : posters) t.join();
  EXPECT_EQ(code, 3);
  EXPECT_EQ(ran.load(), 1000);
  EXPECT_FALSE(off_thread.load());
}

// The watch fires on each readable event; a read of 0 bytes means the writer closed its end, and
// that ends the loop.
TEST(HeadlessPlatform, WatchReportsEachWriteAndEndsWhenThePeerCloses) {
  auto platform = make_headless_platform();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  int reports = 0;
  std::promise<void> first_read;
  platform->watch_readable(fds[0], [&] {
    ++reports;
    char buffer[64];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    // The n > 0 guard keeps the promise from being set a second time when an end-of-file read
    // leaves received at "one "; setting a promise twice throws.
    if (received == "one " && n > 0) first_read.set_value();
    if (n == 0) (void)platform->request_exit(0);
  });
  // The second write waits until the first has been read, so that each is
  // reported on its own however the threads are scheduled.
  std::thread writer([&] {
    auto first_done = first_read.get_future();
    EXPECT_EQ(::write(fds[1], "one ", 4), 4);
    // If the first read never arrives within 20 s, the second write is skipped, so the test fails
    // on the text check instead of hanging.
    if (first_done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
      EXPECT_EQ(::write(fds[1], "two", 3), 3);
    }
    ::close(fds[1]);
  });
  EXPECT_EQ(platform->run(nullptr), 0);
  writer.join();
  EXPECT_EQ(received, "one two");
  // At least three reports: one for each write and one for end of file, though more wakeups are
  // allowed.
  EXPECT_GE(reports, 3);  // two writes and the end
  platform.reset();       // stops the watch before the descriptor goes
  ::close(fds[0]);
}

// The headless platform's windows only store what they are given: the size from the settings,
// position and visibility. It accepts a tray and reports no monitors.
TEST(HeadlessPlatform, WindowsAreFieldsAndTheTrayIsAccepted) {
  auto platform = make_headless_platform();
  config::WindowSettings settings;
  settings.label = "main";
  settings.width = 1280;
  settings.height = 800;
  auto created = platform->create_window(settings, WindowHost{});
  ASSERT_TRUE(created.ok());
  Window* window = platform->find_window("main");
  ASSERT_EQ(window, created.value());
  EXPECT_EQ(platform->find_window("other"), nullptr);
  EXPECT_EQ(window->inner_size().width, 1280u);
  window->set_outer_position({-40, 25});
  EXPECT_EQ(window->outer_position().x, -40);
  ASSERT_TRUE(window->hide().ok());
  EXPECT_FALSE(window->is_visible());
  ASSERT_TRUE(window->show().ok());
  EXPECT_TRUE(window->is_visible());
  EXPECT_TRUE(platform->create_tray(TraySettings{}).ok());
  EXPECT_TRUE(platform->monitors().empty());
}

}  // namespace
}  // namespace sorv::platform
