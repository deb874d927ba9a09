// Placeholder until the service is built: registers its bridge name only.
#include "services/factories.h"

namespace sorv {

std::unique_ptr<Service> make_window_state_service(WindowStateSettings) { return std::make_unique<EmptyService>("window-state"); }

}  // namespace sorv
