#pragma once
// The application's hooks: the notification-area icon and its menu, hiding the
// window instead of closing it, and bringing the window forward (from the icon,
// its menu, or a second start). Toolkit-free: they speak to the platform
// interfaces only, so tests run them against a fake platform.

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"

namespace sorv {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kTrayTooltip = "Sorv农资商户";
inline constexpr std::string_view kMenuShowId = "show";
inline constexpr std::string_view kMenuQuitId = "quit";

// The set-up hook: creates the notification-area icon with its menu.
Result<void> setup_tray(App& app);
// The window-event listener: a close request hides the window instead, while
// a notification area shows the icon; without one it quits as "退出" does.
void hide_on_close(App& app, platform::Window& window, platform::WindowEvent& event);
void handle_tray_menu(App& app, const platform::TrayMenuEvent& event);
void handle_tray_icon(App& app, const platform::TrayIconEvent& event);
// Shows, restores and focuses the window "main", if there is one.
void show_main_window(App& app);
// The second-start callback; the arguments and working directory are ignored.
void handle_second_instance(App& app, const std::vector<std::string>& args, const std::string& cwd);
// The application's own command list, which is empty: handles nothing.
bool empty_command_handler(const bridge::InvokeRequest& request, const Responder& respond);

}  // namespace sorv
