// Placeholder until the service is built: registers its bridge name only.
#include "services/factories.h"

namespace sorv {

std::unique_ptr<Service> make_single_instance_service(SecondInstanceCallback) { return std::make_unique<EmptyService>("single-instance"); }

}  // namespace sorv
