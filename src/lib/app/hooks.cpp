#include "app/hooks.h"

#include <unistd.h>

#include "app/fatal.h"
#include "app/faults.h"

namespace sorv {
namespace {

platform::MenuEntry menu_item(std::string_view id, std::string_view text) {
  return platform::MenuEntry{platform::MenuEntry::Kind::Item, std::string(id), std::string(text), true, ""};
}

platform::MenuEntry separator() {
  return platform::MenuEntry{platform::MenuEntry::Kind::Separator, "", "", true, ""};
}

void quit(App& app) {
  if (app.request_exit(0)) return;
  // The loop is already gone, so nobody will end the process for us. The
  // "failed to exit" record would go to a log, and the shell installs none.
  app.exit_work_and_cleanup();
  _exit(0);
}

// The notification area went away (its host ended) while the window was
// hidden: with no icon to bring it back, the window comes back by itself.
void on_tray_embedding(App& app, bool embedded) {
  if (embedded) return;
  platform::Window* window = app.find_window(kMainWindowLabel);
  if (window != nullptr && !window->is_visible()) show_main_window(app);
}

}  // namespace

Result<void> setup_tray(App& app) {
  auto quit = menu_item(kMenuQuitId, "退出");
  auto show = menu_item(kMenuShowId, "显示窗口");
  auto line = separator();
  std::vector<platform::MenuEntry> menu{show, line, quit};

  const auto& icon = app.context().defaultWindowIcon;
  if (!icon) die_unrecoverable("no default icon");

  platform::TraySettings tray;
  tray.icon = *icon;
  tray.menu = std::move(menu);
  tray.menu_on_left_click = false;
  tray.tooltip = std::string(kTrayTooltip);
  tray.on_menu = [&app](const platform::TrayMenuEvent& e) { handle_tray_menu(app, e); };
  tray.on_icon = [&app](const platform::TrayIconEvent& e) { handle_tray_icon(app, e); };
  tray.on_embedding = [&app](bool embedded) { on_tray_embedding(app, embedded); };
  if (faults::requested(faults::point::setup))
    return make_error("failed to create the notification-area icon: test fault");
  return app.platform().create_tray(std::move(tray));
}

void hide_on_close(App& app, platform::Window& window, platform::WindowEvent& event) {
  if (event.kind != platform::WindowEventKind::CloseRequested) return;
  // A hidden window could only come back through the icon; where no
  // notification area shows the icon, closing is quitting. The window stays
  // until the exit work has saved its state.
  if (!app.platform().tray_embedded()) {
    event.prevent_close();
    return quit(app);
  }
  auto hidden =
      faults::requested(faults::point::hide) ? Result<void>(make_error("test fault")) : window.hide();
  if (!hidden) die_unrecoverable("failed to hide window: " + hidden.error().message);
  event.prevent_close();
}

void handle_tray_menu(App& app, const platform::TrayMenuEvent& event) {
  if (event.id == kMenuQuitId) return quit(app);
  if (event.id == kMenuShowId) show_main_window(app);
}

void handle_tray_icon(App& app, const platform::TrayIconEvent& event) {
  if (event.kind == platform::TrayEventKind::Click && event.button == platform::MouseButton::Left &&
      event.state == platform::ButtonState::Up)
    show_main_window(app);
}

void show_main_window(App& app) {
  platform::Window* window = app.find_window(kMainWindowLabel);
  if (window == nullptr) return;
  // Each request goes ahead whatever the one before it answered.
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

void handle_second_instance(App& app, const std::vector<std::string>&, const std::string&) {
  show_main_window(app);
}

bool empty_command_handler(const bridge::InvokeRequest&, const Responder&) { return false; }

}  // namespace sorv
