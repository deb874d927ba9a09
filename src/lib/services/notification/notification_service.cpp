// Placeholder until the service is built: registers its bridge name only.
#include "services/factories.h"

namespace sorv {

std::unique_ptr<Service> make_notification_service() { return std::make_unique<EmptyService>("notification"); }

}  // namespace sorv
