#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/navigation_policy.h"
#include "platform/gtk/test_control.h"
#include "platform/gtk/web_context.h"
#include "platform/app_origin.h"
#include "platform/message_language.h"

namespace sorv::platform {
namespace gtk {
namespace {

struct Task {
  std::function<void()> run;
};

gboolean run_task(gpointer data) {
  static_cast<Task*>(data)->run();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

// The test executable may load a page of the test's own instead of the
// embedded front end, e.g. a benchmark page.
std::string page_for(const config::WindowSettings& settings) {
  if (auto page = test_page()) return *page;
  return app_page_url(settings.url.empty() ? "index.html" : settings.url);
}

// A test executable may give the window another label, to show that the
// grants are matched on the calling window's own label.
config::WindowSettings labelled(const config::WindowSettings& settings) {
  config::WindowSettings copy = settings;
  if (auto label = test_window_label()) copy.label = *label;
  return copy;
}

}  // namespace

GtkPlatform::GtkPlatform() : loop_(g_main_loop_new(nullptr, FALSE)) {}

// Opened only once the loop runs: a second copy hands over and ends while the
// application is built, and must not take the running copy's socket path.
void GtkPlatform::start_test_control() {
  if (!control_) control_ = gtk::start_test_control(*this);
}

GtkPlatform::~GtkPlatform() {
  control_.reset();
  tray_.reset();
  windows_.clear();
  g_main_loop_unref(loop_);
}

WebKitWebContext* GtkPlatform::web_context(const std::string& data_directory) {
  if (!context_) context_ = make_web_context(data_directory);
  return context_.get();
}

Result<Window*> GtkPlatform::create_window(const config::WindowSettings& configured, WindowHost host) {
  const config::WindowSettings settings = labelled(configured);
  if (find_window(settings.label) != nullptr)
    return make_error("a window labelled " + settings.label + " already exists");
  WebKitWebContext* context = web_context(host.data_directory);
  auto window = std::make_unique<BrowserWindow>(context, settings, std::move(host),
                                                [this](BrowserWindow& gone) { forget_window(gone); });
  const std::string page = page_for(settings);
  keep_to_app_pages(window->web_view(), NavigationRule({page}));
  window->load(page);
  windows_.push_back(std::move(window));
  return static_cast<Window*>(windows_.back().get());
}

// The toolkit window is gone; the object goes later, on a turn of the loop of
// its own, because the toolkit is still inside one of its signal handlers.
void GtkPlatform::forget_window(BrowserWindow& gone) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() != &gone) continue;
    auto* doomed = it->release();
    windows_.erase(it);
    post([doomed] { delete doomed; });
    return;
  }
}

BrowserWindow* GtkPlatform::browser_window(std::string_view label) {
  for (auto& w : windows_)
    if (w->label() == label && !w->destroyed()) return w.get();
  return nullptr;
}

Window* GtkPlatform::find_window(std::string_view label) { return browser_window(label); }

Result<void> GtkPlatform::create_tray(TraySettings settings) {
  if (tray_) return make_error("the notification-area icon exists already");
  tray_ = std::make_unique<StatusIcon>(std::move(settings));
  return ok();
}

std::vector<MonitorRect> GtkPlatform::monitors() const {
  std::vector<MonitorRect> found;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return found;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    found.push_back(MonitorRect{area.x * scale, area.y * scale,
                                static_cast<std::uint32_t>(area.width * scale),
                                static_cast<std::uint32_t>(area.height * scale)});
  }
  return found;
}

int GtkPlatform::run(std::function<void()> on_ready) {
  start_test_control();
  if (on_ready) post(std::move(on_ready));
  running_ = true;
  g_main_loop_run(loop_);
  running_ = false;
  return exit_code_;
}

// Always queued, even from the loop's own thread, so a task never runs inside
// the caller; default priority so that redraws cannot starve bridge answers.
void GtkPlatform::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task{std::move(task)}, delete_task);
}

void GtkPlatform::watch_readable(int fd, std::function<void()> on_readable) {
  g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](gint, GIOCondition condition, gpointer data) -> gboolean {
        if (condition & G_IO_NVAL) return G_SOURCE_REMOVE;
        static_cast<Task*>(data)->run();
        // A closed peer without data left is reported once, then the watch ends.
        bool closed = (condition & (G_IO_HUP | G_IO_ERR)) && !(condition & G_IO_IN);
        return closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      new Task{std::move(on_readable)}, delete_task);
}

Result<void> GtkPlatform::request_exit(int code) {
  if (!running_) return make_error("the event loop is not running");
  exit_code_ = code;
  g_main_loop_quit(loop_);
  return ok();
}

void GtkPlatform::cleanup() {
  tray_.reset();
  for (auto& w : windows_) (void)w->hide();
}

}  // namespace gtk

Result<std::unique_ptr<Platform>> make_desktop_platform() {
  prefer_chinese_messages();
  if (!gtk_init_check(nullptr, nullptr))
    return make_error(
        "cannot open a display: set DISPLAY (or WAYLAND_DISPLAY) to a running graphical session");
  return std::unique_ptr<Platform>(std::make_unique<gtk::GtkPlatform>());
}

}  // namespace sorv::platform
