/*
 * Test doubles for the platform layer. FakeWindow keeps its whole state in public fields that
 * tests set directly, and each call that changes something appends a short name to calls, so a
 * test can check both the final state and the order of requests. FakePlatform finds windows only
 * among those a test puts in windows, reports one 1920x1080 screen unless a test replaces screens,
 * and runs on_ready and posted tasks at once on the calling thread. Neither type owns or creates a
 * window.
 */
#pragma once
// A window and a platform made of plain fields, recording what was asked of them.

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/window.h"

namespace sorv::datatest {

class FakeWindow final : public platform::Window {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  // Each comma expression records the call, updates the field and returns ok(); the reads below
  // never record.
  Result<void> show() override { return note("show"), visible = true, ok(); }
  Result<void> unminimize() override { return note("unminimize"), minimized = false, ok(); }
  Result<void> set_focus() override { return note("focus"), ok(); }
  Result<void> hide() override { return note("hide"), visible = false, ok(); }

  bool is_visible() const override { return visible; }
  bool is_minimized() const override { return minimized; }
  bool is_maximized() const override { return maximized; }
  bool is_fullscreen() const override { return fullscreen; }
  bool is_decorated() const override { return decorated; }
  platform::Position outer_position() const override { return position; }
  platform::Size inner_size() const override { return size; }

  void set_outer_position(platform::Position p) override { note("move"), position = p; }
  void set_inner_size(platform::Size s) override { note("resize"), size = s; }
  void set_maximized(bool on) override { note(on ? "maximize" : "unmaximize"), maximized = on; }
  void set_fullscreen(bool on) override { note(on ? "fullscreen" : "windowed"), fullscreen = on; }
  void set_decorated(bool on) override { note(on ? "decorate" : "undecorate"), decorated = on; }

  // Created as the configuration makes the window "main": centred, visible.
  platform::Position position{320, 140};
  platform::Size size{1280, 800};
  bool visible = true, minimized = false, maximized = false, fullscreen = false, decorated = true;
  // Names of the changing calls, in the order they were made, for tests to compare against.
  std::vector<std::string> calls;

 private:
  void note(const char* what) { calls.emplace_back(what); }
  std::string label_;
};

class FakePlatform final : public platform::Platform {
 public:
  // Always fails, so any attempt by code under test to create a window gets an error; tests push
  // their own windows instead.
  Result<platform::Window*> create_window(const config::WindowSettings&, platform::WindowHost) override {
    return make_error("windows are made by the test");
  }
  // The first window with a matching label, or null; the list holds plain pointers the platform
  // does not own.
  platform::Window* find_window(std::string_view label) override {
    for (auto* w : windows)
      if (w->label() == label) return w;
    return nullptr;
  }
  Result<void> create_tray(platform::TraySettings) override { return ok(); }
  std::vector<platform::MonitorRect> monitors() const override { return screens; }
  // Calls on_ready at once and returns 0 without running any loop.
  int run(std::function<void()> on_ready) override {
    if (on_ready) on_ready();
    return 0;
  }
  // As if the event loop had a free turn at once.
  void post(std::function<void()> task) override { task(); }
  void watch_readable(int, std::function<void()>) override {}
  Result<void> request_exit(int) override { return ok(); }
  void cleanup() override {}

  std::vector<platform::Window*> windows;
  // One 1920x1080 screen at the origin unless a test replaces it.
  std::vector<platform::MonitorRect> screens{{0, 0, 1920, 1080}};
};

}  // namespace sorv::datatest
