#pragma once
// What the shell asks of the desktop platform: an event loop, windows with an
// embedded browser view, a notification-area icon and the monitors. The GTK
// layer (platform/gtk) and a headless loop for development mode implement it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/payload.h"
#include "config/context.h"
#include "core/result.h"
#include "platform/window.h"

namespace sorv::platform {

// Events of the notification-area icon, as the toolkit reports them.
enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

struct TrayMenuEvent {
  std::string id;
};

struct MenuEntry {
  enum class Kind { Item, Separator };
  Kind kind = Kind::Item;
  std::string id;
  std::string text;
  bool enabled = true;
  std::string accelerator;  // empty: none
};

struct TraySettings {
  config::RgbaImage icon;
  std::string tooltip;
  std::vector<MenuEntry> menu;
  bool menu_on_left_click = false;
  std::function<void(const TrayMenuEvent&)> on_menu;
  std::function<void(const TrayIconEvent&)> on_icon;
  // A notification area took the icon in (true) or let it go (false).
  std::function<void(bool embedded)> on_embedding;
};

// Everything a window needs from the shell to host the front end.
struct WindowHost {
  // Answers requests for embedded files (path as requested, not decoded).
  std::function<std::optional<config::ServedAsset>(std::string_view path)> serve_asset;
  // Runs one bridge call; the responder may be called from any thread.
  std::function<void(bridge::InvokeRequest, std::function<void(bridge::InvokeResponse)>)> invoke;
  // Scripts injected into every page before it runs, in order.
  std::vector<std::string> page_scripts;
  // Window events, delivered on the event-loop thread.
  std::function<void(Window&, WindowEvent&)> on_event;
  // Folder for the browser view's own data (local storage, caches).
  std::string data_directory;
  // Title-bar and task-bar icon; the picture compiled into the program when absent.
  std::optional<config::RgbaImage> icon;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The window is created unshown, so that a remembered placement can be put
  // on it before it first appears; the caller shows it.
  virtual Result<Window*> create_window(const config::WindowSettings&, WindowHost host) = 0;
  virtual Window* find_window(std::string_view label) = 0;
  virtual Result<void> create_tray(TraySettings settings) = 0;
  // Whether a notification area shows the icon now: without one (no tray host
  // on the desktop) the icon exists but nobody can see or click it.
  virtual bool tray_embedded() const { return false; }
  virtual std::vector<MonitorRect> monitors() const = 0;

  // Runs the event loop on the calling thread. `on_ready` runs on its first
  // turn. Returns the exit code that was requested.
  virtual int run(std::function<void()> on_ready) = 0;
  // Queues a task for the event-loop thread; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Calls `on_readable` on the event-loop thread whenever fd can be read.
  virtual void watch_readable(int fd, std::function<void()> on_readable) = 0;
  // Asks the running loop to end with `code`; fails when no loop runs.
  virtual Result<void> request_exit(int code) = 0;
  // Removes the icon, releases resources and hides windows before the process ends.
  virtual void cleanup() = 0;
};

// The desktop implementation (GTK 3 + WebKitGTK); fails without a display.
Result<std::unique_ptr<Platform>> make_desktop_platform();
// A loop without windows or icons, for development mode.
std::unique_ptr<Platform> make_headless_platform();

}  // namespace sorv::platform
