/*
 * Builds a top-level GTK window around one WebKit view, turns toolkit signals into window events
 * for the host, and carries out the host's window requests. The constructor creates the window,
 * then the view with its scripts, bridge handler and back pointer, then applies settings and
 * connects signals. on_destroy nulls window_ and view_, after which every request either reports
 * an error or falls back to cached values. Positions and sizes cross the Window interface in
 * physical pixels: toolkit values are multiplied by the scale factor going out and divided coming
 * in. Page zoom is held at 1.0.
 */
#include "platform/gtk/browser_window.h"

#include <string_view>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/bridge_messages.h"
#include "platform/gtk/drop_guard.h"
#include "platform/gtk/file_chooser.h"
#include "platform/gtk/pixbuf.h"
#include "platform/gtk/print.h"
#include "platform/gtk/render_policy.h"
#include "platform/gtk/script_dialogs.h"

namespace sorv::embedded {
extern const std::string_view default_window_icon_rgba;
}

namespace sorv::platform::gtk {
namespace {

// Key under which the view stores its BrowserWindow. from_view reads it, and destruction clears
// it.
constexpr char kWindowKey[] = "sorv-browser-window";

// The embedded bytes are read as 32 by 32 RGBA pixels. This icon is used when the host gives none.
config::RgbaImage built_in_icon() {
  const auto& raw = embedded::default_window_icon_rgba;
  return config::RgbaImage{32, 32, std::vector<std::uint8_t>(raw.begin(), raw.end())};
}

// Covers each zoom key with and without Shift (plus and equal, minus and underscore), and the
// keypad keys, including keypad 0 read as Insert when NumLock is off.
bool is_zoom_key(guint keyval) {
  switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      return true;
    default:
      return false;
  }
}

// Turns toolkit units into physical pixels: 640 at scale 2 gives 1280. Zero or negative values
// give 0, since the result is unsigned.
std::uint32_t physical(int logical, int scale) {
  return static_cast<std::uint32_t>(logical > 0 ? logical * scale : 0);
}

}  // namespace

// The host is shared as const, so on_message can hold it past the window's own life.
BrowserWindow::BrowserWindow(WebKitWebContext* context, const config::WindowSettings& settings,
                             WindowHost host, std::function<void(BrowserWindow&)> on_destroyed)
    : label_(settings.label),
      host_(std::make_shared<const WindowHost>(std::move(host))),
      on_destroyed_(std::move(on_destroyed)) {
  // The window must exist first, because build_view adds the view into it.
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  build_view(context);
  apply_settings(settings);
  connect_signals();
  use_app_script_dialogs(view_, window_);
  if (settings.drag_drop_enabled) refuse_unclaimed_file_drops(view_);
  // Only the view is shown here. The window itself appears when show() is called.
  gtk_widget_show(GTK_WIDGET(view_));
}

// When on_destroy has already run, window_ is null and there is nothing left to release.
BrowserWindow::~BrowserWindow() {
  if (window_ == nullptr) return;
  // Handlers are disconnected first so that gtk_widget_destroy below does not run on_destroy and
  // on_destroyed_ on an object that is being deleted.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  // Clears the back pointer, so late bridge messages and downloads find no window for this view.
  g_object_set_data(G_OBJECT(view_), kWindowKey, nullptr);
  gtk_widget_destroy(GTK_WIDGET(window_));
}

BrowserWindow* BrowserWindow::from_view(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  return static_cast<BrowserWindow*>(g_object_get_data(G_OBJECT(view), kWindowKey));
}

void BrowserWindow::build_view(WebKitWebContext* context) {
  WebKitUserContentManager* scripts = webkit_user_content_manager_new();
  // The host's page scripts run in the page's own world, top frame only, before the page's own
  // scripts.
  for (const auto& source : host_->page_scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
  }
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", scripts, nullptr));
  attach_bridge_messages(scripts, view_);
  // From here on the view holds the manager, so this reference can be dropped.
  g_object_unref(scripts);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(settings, TRUE);
  choose_acceleration(settings);
  g_object_set_data(G_OBJECT(view_), kWindowKey, this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

void BrowserWindow::apply_settings(const config::WindowSettings& s) {
  gtk_window_set_title(window_, s.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(s.width), static_cast<int>(s.height));
  // A zero minimum means none. With min_width 400 and min_height 0, only the width is limited.
  if (s.min_width > 0 || s.min_height > 0) {
    GdkGeometry limits{};
    limits.min_width = static_cast<int>(s.min_width);
    limits.min_height = static_cast<int>(s.min_height);
    gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  }
  if (s.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window_, s.resizable);
  gtk_window_set_deletable(window_, s.closable);
  gtk_window_set_decorated(window_, s.decorations);
  gtk_window_set_focus_on_map(window_, s.focus);
  gtk_window_set_accept_focus(window_, s.focusable);
  gtk_window_set_skip_taskbar_hint(window_, s.skip_taskbar);
  gtk_window_set_keep_above(window_, s.always_on_top);
  gtk_window_set_keep_below(window_, s.always_on_bottom);
  if (s.visible_on_all_workspaces) gtk_window_stick(window_);
  if (s.maximized) gtk_window_maximize(window_);
  if (s.fullscreen) gtk_window_fullscreen(window_);
  // Without a host icon the built-in one is used. If neither converts, no icon is set.
  if (auto icon = pixbuf_from_rgba(host_->icon ? *host_->icon : built_in_icon()))
    gtk_window_set_icon(window_, icon.get());
}

// Every handler gets this as its data, which is what disconnect_by_data in the destructor matches
// on.
void BrowserWindow::connect_signals() {
  GObject* window = G_OBJECT(window_);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  GObject* view = G_OBJECT(view_);
  g_signal_connect(view, "scroll-event", G_CALLBACK(on_scroll), this);
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_gone), this);
  handle_printing(view_);
  handle_file_choice(view_);
}

std::string BrowserWindow::page_url() const {
  const char* uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  // Empty when the view is gone or has no address yet. The bridge takes this as the caller's page.
  return uri != nullptr ? uri : "";
}

void BrowserWindow::load(const std::string& url) {
  if (view_ != nullptr) webkit_web_view_load_uri(view_, url.c_str());
}

void BrowserWindow::request_close() {
  if (window_ != nullptr) gtk_window_close(window_);
}

void BrowserWindow::minimize() {
  if (window_ != nullptr) gtk_window_iconify(window_);
}

void BrowserWindow::deliver(WindowEvent& event) {
  // Without an on_event handler, events are dropped.
  if (host_->on_event) host_->on_event(*this, event);
}

// ---- signal handlers ---------------------------------------------------------

gboolean BrowserWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  WindowEvent event(WindowEventKind::CloseRequested);
  static_cast<BrowserWindow*>(self)->deliver(event);
  // TRUE stops the default handling, so the window stays open when the host prevents the close.
  return event.close_prevented() ? TRUE : FALSE;
}

// Sends only real changes. If the event reports 800x600 at scale 2, the size is 1600x1200, and
// Resized is sent only when that differs from last_size_. Returning FALSE lets GTK go on with its
// own handling.
gboolean BrowserWindow::on_configure(GtkWidget*, GdkEventConfigure* configure, gpointer self) {
  auto* window = static_cast<BrowserWindow*>(self);
  const int scale = window->scale();
  Position position = window->outer_position();
  Size size{physical(configure->width, scale), physical(configure->height, scale)};
  if (position.x != window->last_position_.x || position.y != window->last_position_.y) {
    window->last_position_ = position;
    WindowEvent moved(WindowEventKind::Moved);
    moved.position = position;
    window->deliver(moved);
  }
  if (size.width != window->last_size_.width || size.height != window->last_size_.height) {
    window->last_size_ = size;
    WindowEvent resized(WindowEventKind::Resized);
    resized.size = size;
    window->deliver(resized);
  }
  return FALSE;
}

gboolean BrowserWindow::on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self) {
  WindowEvent event(WindowEventKind::Focused);
  static_cast<BrowserWindow*>(self)->deliver(event);
  return FALSE;
}

gboolean BrowserWindow::on_window_state(GtkWidget*, GdkEventWindowState* change, gpointer self) {
  // Cached here because is_minimized and is_fullscreen read this value instead of asking the
  // toolkit.
  static_cast<BrowserWindow*>(self)->state_ = change->new_window_state;
  return FALSE;
}

// Page zoom stays at 100 %: the shortcuts that browsers use for it are
// swallowed before the view sees them.
gboolean BrowserWindow::on_key_press(GtkWidget*, GdkEventKey* key, gpointer) {
  // TRUE stops the key before it reaches the view, but only while Control is held.
  return (key->state & GDK_CONTROL_MASK) && is_zoom_key(key->keyval) ? TRUE : FALSE;
}

gboolean BrowserWindow::on_scroll(GtkWidget*, GdkEventScroll* scroll, gpointer) {
  // Every scroll with Control held is stopped, which covers pinch-less wheel zoom.
  return (scroll->state & GDK_CONTROL_MASK) ? TRUE : FALSE;
}

void BrowserWindow::on_zoom_changed(WebKitWebView* view, GParamSpec*, gpointer) {
  // Catches zoom set any other way. The reset fires this signal once more, finds 1.0 and stops.
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

// A crashed or killed page process leaves a blank window; load the page again
// so the shop can go on working.
void BrowserWindow::on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

// The event is delivered while the view still exists. The nulls then make destroyed() true and the
// destructor a no-op. on_destroyed_ runs last, because the platform's callback queues deletion of
// this object.
void BrowserWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<BrowserWindow*>(self);
  WindowEvent event(WindowEventKind::Destroyed);
  window->deliver(event);
  g_object_set_data(G_OBJECT(window->view_), kWindowKey, nullptr);
  window->window_ = nullptr;
  window->view_ = nullptr;
  if (window->on_destroyed_) window->on_destroyed_(*window);
}

// ---- window requests -----------------------------------------------------------

int BrowserWindow::scale() const {
  // Scale 1 once the window is gone, so the conversions never divide by zero.
  return window_ != nullptr ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1;
}

Result<void> BrowserWindow::require_window() const {
  if (window_ == nullptr) return make_error("the window " + label_ + " no longer exists");
  return ok();
}

Result<void> BrowserWindow::show() {
  if (auto alive = require_window(); !alive) return alive;
  gtk_widget_show(GTK_WIDGET(window_));
  // Showing alone leaves a window behind others; presenting also raises it.
  gtk_window_present(window_);
  return ok();
}

Result<void> BrowserWindow::unminimize() {
  if (auto alive = require_window(); !alive) return alive;
  gtk_window_deiconify(window_);
  return ok();
}

// Window managers refuse to hand the focus to a request without a time stamp
// when it does not come from an input event (a second start, a menu choice
// handled later); the X server's current time makes the request count.
Result<void> BrowserWindow::set_focus() {
  if (auto alive = require_window(); !alive) return alive;
  // Off X11 the request keeps GDK_CURRENT_TIME.
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) time = gdk_x11_get_server_time(surface);
#endif
  gtk_window_present_with_time(window_, time);
  return ok();
}

Result<void> BrowserWindow::hide() {
  if (auto alive = require_window(); !alive) return alive;
  gtk_widget_hide(GTK_WIDGET(window_));
  return ok();
}

bool BrowserWindow::is_visible() const {
  return window_ != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_));
}
bool BrowserWindow::is_minimized() const {
  // Read from the state cached by on_window_state, so it only changes after the window manager
  // reports a change.
  return window_ != nullptr && (state_ & GDK_WINDOW_STATE_ICONIFIED);
}
bool BrowserWindow::is_maximized() const { return window_ != nullptr && gtk_window_is_maximized(window_); }
bool BrowserWindow::is_fullscreen() const {
  return window_ != nullptr && (state_ & GDK_WINDOW_STATE_FULLSCREEN);
}
bool BrowserWindow::is_decorated() const { return window_ != nullptr && gtk_window_get_decorated(window_); }

Position BrowserWindow::outer_position() const {
  // Once the window is gone, the last position seen by on_configure is returned.
  if (window_ == nullptr) return last_position_;
  const int s = scale();
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  // Once mapped, the frame extents include the decorations. Before that, only the toolkit's own
  // idea of the position is available.
  if (surface != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(surface, &frame);
    return Position{frame.x * s, frame.y * s};
  }
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  return Position{x * s, y * s};
}

Size BrowserWindow::inner_size() const {
  // Falls back to the last size seen by on_configure once the window is gone.
  if (window_ == nullptr) return last_size_;
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  return Size{physical(width, scale()), physical(height, scale())};
}

void BrowserWindow::set_outer_position(Position p) {
  if (window_ == nullptr) return;
  // Physical pixels back to toolkit units with integer division: 1601 at scale 2 moves to 800.
  gtk_window_move(window_, p.x / scale(), p.y / scale());
}

void BrowserWindow::set_inner_size(Size s) {
  // A zero width or height is ignored instead of resizing the window to nothing.
  if (window_ == nullptr || s.width == 0 || s.height == 0) return;
  gtk_window_resize(window_, static_cast<int>(s.width) / scale(), static_cast<int>(s.height) / scale());
}

void BrowserWindow::set_maximized(bool on) {
  if (window_ == nullptr) return;
  on ? gtk_window_maximize(window_) : gtk_window_unmaximize(window_);
}

void BrowserWindow::set_fullscreen(bool on) {
  if (window_ == nullptr) return;
  on ? gtk_window_fullscreen(window_) : gtk_window_unfullscreen(window_);
}

void BrowserWindow::set_decorated(bool on) {
  if (window_ != nullptr) gtk_window_set_decorated(window_, on);
}

}  // namespace sorv::platform::gtk
