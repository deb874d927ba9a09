#pragma once
// A platform and window made of plain fields, so the application, its hooks
// and the single-instance guard run without a display. Every request is
// written to a shared journal, in order, so tests can check sequences.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace sorv::shell_testing {

using Journal = std::vector<std::string>;

class FakeWindow final : public platform::Window {
 public:
  FakeWindow(std::string label, std::shared_ptr<Journal> journal)
      : label_(std::move(label)), journal_(std::move(journal)) {}

  std::string label() const override { return label_; }
  Result<void> show() override {
    if (!fail_show) visible = true;
    return note("show", fail_show);
  }
  Result<void> unminimize() override { return note("unminimize", fail_unminimize); }
  Result<void> set_focus() override { return note("set_focus", fail_focus); }
  Result<void> hide() override {
    if (!fail_hide) visible = false;
    return note("hide", fail_hide);
  }

  bool is_visible() const override { return visible; }
  bool is_minimized() const override { return false; }
  bool is_maximized() const override { return false; }
  bool is_fullscreen() const override { return false; }
  bool is_decorated() const override { return true; }
  platform::Position outer_position() const override { return {}; }
  platform::Size inner_size() const override { return {1280, 800}; }
  void set_outer_position(platform::Position) override {}
  void set_inner_size(platform::Size) override {}
  void set_maximized(bool) override {}
  void set_fullscreen(bool) override {}
  void set_decorated(bool) override {}

  bool fail_show = false, fail_unminimize = false, fail_focus = false, fail_hide = false;
  bool visible = true;
  platform::WindowHost host;

 private:
  Result<void> note(const char* what, bool fail) {
    journal_->push_back(label_ + "." + what);
    if (fail) return make_error(std::string(what) + " failed");
    return ok();
  }

  std::string label_;
  std::shared_ptr<Journal> journal_;
};

class FakePlatform final : public platform::Platform {
 public:
  FakePlatform() : journal(std::make_shared<Journal>()) {}

  Result<platform::Window*> create_window(const config::WindowSettings& settings,
                                          platform::WindowHost host) override {
    journal->push_back("create_window " + settings.label);
    if (fail_create_window) return make_error("no browser view");
    windows.push_back(std::make_unique<FakeWindow>(settings.label, journal));
    windows.back()->host = std::move(host);
    windows.back()->visible = false;  // created unshown, as on the desktop
    return windows.back().get();
  }
  platform::Window* find_window(std::string_view label) override {
    for (auto& w : windows)
      if (w->label() == label) return w.get();
    return nullptr;
  }
  Result<void> create_tray(platform::TraySettings settings) override {
    journal->push_back("create_tray");
    tray = std::move(settings);
    has_tray = true;
    return ok();
  }
  std::vector<platform::MonitorRect> monitors() const override { return {{0, 0, 1920, 1080}}; }
  bool tray_embedded() const override { return tray_is_embedded; }

  // Runs on_ready, then whatever the test queued, then ends with the code
  // that was asked for (or 0).
  int run(std::function<void()> on_ready) override {
    running = true;
    journal->push_back("run");
    on_ready();
    run_posted();
    running = false;
    return exit_code;
  }
  // Callable from any thread, as on the real loop.
  void post(std::function<void()> task) override {
    std::lock_guard lock(posted_mutex);
    posted.push_back(std::move(task));
    posted_changed.notify_all();
  }
  // Runs what has been posted, in order, as the loop would on its turns;
  // answers how many tasks ran.
  std::size_t run_posted() {
    std::size_t ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(posted_mutex);
        if (ran_posted == posted.size()) return ran;
        task = posted[ran_posted++];
      }
      task();
      ++ran;
    }
  }
  // Waits until at least `count` tasks have been posted in all.
  bool wait_for_posted(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(posted_mutex);
    return posted_changed.wait_for(lock, timeout, [&] { return posted.size() >= count; });
  }
  std::size_t posted_count() {
    std::lock_guard lock(posted_mutex);
    return posted.size();
  }
  void watch_readable(int fd, std::function<void()> on_readable) override {
    watches.emplace_back(fd, std::move(on_readable));
  }
  Result<void> request_exit(int code) override {
    journal->push_back("request_exit " + std::to_string(code));
    if (fail_request_exit) return make_error("event loop is gone");
    exit_code = code;
    return ok();
  }
  void cleanup() override {
    journal->push_back("cleanup");
    if (announce_cleanup) std::fprintf(stderr, "cleanup ran\n");
  }

  FakeWindow* add_window(std::string label) {
    windows.push_back(std::make_unique<FakeWindow>(std::move(label), journal));
    return windows.back().get();
  }

  std::shared_ptr<Journal> journal;
  std::vector<std::unique_ptr<FakeWindow>> windows;
  platform::TraySettings tray;
  bool has_tray = false;
  bool tray_is_embedded = true;
  std::vector<std::function<void()>> posted;
  std::size_t ran_posted = 0;
  std::mutex posted_mutex;
  std::condition_variable posted_changed;
  std::vector<std::pair<int, std::function<void()>>> watches;
  bool fail_create_window = false, fail_request_exit = false, running = false;
  // For tests in another process, which only see the standard error stream.
  bool announce_cleanup = false;
  int exit_code = 0;
};

}  // namespace sorv::shell_testing
