/*
 * Implements the platform on the GLib main loop, owning a single shared web context, the browser
 * windows and at most one tray icon. Windows and the tray are created through the Platform
 * interface, and then reached by label or through status_icon(). post and watch_readable feed work
 * into the loop that run drives, and request_exit ends it with a code.
 */
#pragma once
// The desktop platform on GTK 3 and WebKitGTK: the GLib main loop, browser
// windows and the notification-area icon.

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/browser_window.h"
#include "platform/gtk/gobject_ref.h"
#include "platform/gtk/status_icon.h"
#include "platform/platform.h"

namespace sorv::platform::gtk {

class TestControl;

class GtkPlatform final : public Platform {
 public:
  GtkPlatform();
  // Declared here and defined out of line, so that unique_ptr<TestControl> can be destroyed where
  // TestControl is a complete type.
  ~GtkPlatform() override;

  Result<Window*> create_window(const config::WindowSettings& settings, WindowHost host) override;
  Window* find_window(std::string_view label) override;
  Result<void> create_tray(TraySettings settings) override;
  bool tray_embedded() const override { return tray_ && tray_->embedded(); }
  std::vector<MonitorRect> monitors() const override;

  int run(std::function<void()> on_ready) override;
  void post(std::function<void()> task) override;
  void watch_readable(int fd, std::function<void()> on_readable) override;
  Result<void> request_exit(int code) override;
  void cleanup() override;

  // Null when no window has the label, like find_window, but typed to the GTK window.
  BrowserWindow* browser_window(std::string_view label);
  StatusIcon* status_icon() { return tray_.get(); }

 private:
  // One context is created on the first call and kept in context_, so every window shares it.
  WebKitWebContext* web_context(const std::string& data_directory);
  void forget_window(BrowserWindow& window);
  void start_test_control();

  GMainLoop* loop_;
  // Atomic because these two values are read and written from outside the loop's thread, by post
  // and request_exit.
  std::atomic<bool> running_{false};
  std::atomic<int> exit_code_{0};
  GRef<WebKitWebContext> context_;
  // Owns every window; pointers handed out by find_window stay valid until forget_window removes
  // the entry.
  std::vector<std::unique_ptr<BrowserWindow>> windows_;
  std::unique_ptr<StatusIcon> tray_;
  std::unique_ptr<TestControl> control_;
};

}  // namespace sorv::platform::gtk
