#pragma once
// The application's top-level window: a GtkWindow holding one WebKitWebView
// that shows the embedded front end.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "config/context.h"
#include "platform/platform.h"

namespace sorv::platform::gtk {

class BrowserWindow final : public Window {
 public:
  // `on_destroyed` runs once the toolkit window is gone; the object itself
  // stays valid until the caller releases it.
  BrowserWindow(WebKitWebContext* context, const config::WindowSettings& settings, WindowHost host,
                std::function<void(BrowserWindow&)> on_destroyed);
  ~BrowserWindow() override;
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

  // The window whose view this is; null for views that are not ours.
  static BrowserWindow* from_view(WebKitWebView* view);

  std::shared_ptr<const WindowHost> host() const { return host_; }
  std::string page_url() const;
  void load(const std::string& url);
  bool destroyed() const { return window_ == nullptr; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Asks to close the way the title bar's close button does.
  void request_close();
  void minimize();

  std::string label() const override { return label_; }
  Result<void> show() override;
  Result<void> unminimize() override;
  Result<void> set_focus() override;
  Result<void> hide() override;
  bool is_visible() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_fullscreen() const override;
  bool is_decorated() const override;
  Position outer_position() const override;
  Size inner_size() const override;
  void set_outer_position(Position) override;
  void set_inner_size(Size) override;
  void set_maximized(bool) override;
  void set_fullscreen(bool) override;
  void set_decorated(bool) override;

 private:
  void build_view(WebKitWebContext* context);
  void apply_settings(const config::WindowSettings& settings);
  void connect_signals();
  int scale() const;
  Result<void> require_window() const;
  void deliver(WindowEvent& event);

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer self);
  static gboolean on_scroll(GtkWidget*, GdkEventScroll*, gpointer self);
  static void on_zoom_changed(WebKitWebView*, GParamSpec*, gpointer self);
  static void on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  std::string label_;
  std::shared_ptr<const WindowHost> host_;
  std::function<void(BrowserWindow&)> on_destroyed_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GdkWindowState state_ = GdkWindowState(0);
  Position last_position_{};
  Size last_size_{};
};

}  // namespace sorv::platform::gtk
