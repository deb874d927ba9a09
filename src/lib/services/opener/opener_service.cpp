// Placeholder until the service is built: registers its bridge name only.
#include "services/factories.h"

namespace sorv {

std::unique_ptr<Service> make_opener_service(OpenerSettings) { return std::make_unique<EmptyService>("opener"); }

}  // namespace sorv
