// Placeholder until the GTK layer is built.
#include "platform/platform.h"

namespace sorv::platform {

Result<std::unique_ptr<Platform>> make_desktop_platform() { return make_error("no desktop platform"); }

}  // namespace sorv::platform
