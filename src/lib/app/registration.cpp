#include "app/registration.h"

#include "app/hooks.h"
#include "services/factories.h"
#include "services/single_instance/single_instance.h"

namespace sorv {

Builder make_shell_builder(StartMode mode) {
  SingleInstanceOptions guard;
  guard.guard = mode == StartMode::Desktop;
  Builder builder;
  // The order is also the order of the services' set-up. The single-instance
  // service comes last, so a second copy has set up the others before it hands
  // its start over.
  builder.register_service(make_opener_service(OpenerSettings{.open_links_externally = true}))
      .register_service(make_sql_service())
      .register_service(make_fs_service())
      .register_service(make_notification_service())
      .register_service(make_http_service())
      .register_service(make_process_service())
      .register_service(make_store_service())
      .register_service(make_window_state_service(WindowStateSettings{}))
      .register_service(make_single_instance_service(handle_second_instance, guard));
  builder.set_setup_hook(setup_tray)
      .add_window_listener(hide_on_close)
      .set_command_handler(empty_command_handler);
  return builder;
}

}  // namespace sorv
