#pragma once
// Constructors of the shell's services, with the settings each one is
// registered with. One folder per service under services/.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/service.h"

namespace sorv {

struct OpenerSettings {
  // Inject the page script that opens external links with the system's handler.
  bool open_links_externally = true;
};

struct WindowStateSettings {
  bool remember_size = true, remember_position = true, remember_maximized = true;
  bool remember_visible = true, remember_decorations = true, remember_fullscreen = true;
  std::string filename = ".window-state.json";
};

// Called on the event-loop thread of the running copy with the second copy's
// arguments and working directory.
using SecondInstanceCallback =
    std::function<void(App&, const std::vector<std::string>& args, const std::string& cwd)>;

std::unique_ptr<Service> make_opener_service(OpenerSettings settings);
std::unique_ptr<Service> make_sql_service();  // no migrations: the front end makes its tables
std::unique_ptr<Service> make_fs_service();
std::unique_ptr<Service> make_notification_service();
std::unique_ptr<Service> make_http_service();
std::unique_ptr<Service> make_process_service();  // bridge name "shell"
std::unique_ptr<Service> make_store_service();
std::unique_ptr<Service> make_window_state_service(WindowStateSettings settings);
std::unique_ptr<Service> make_single_instance_service(SecondInstanceCallback on_second_instance);
// A module of the shell's core rather than a registered service: bridge name
// "path" (folders by code, paths joined and normalised).
std::unique_ptr<Service> make_path_service();

}  // namespace sorv
