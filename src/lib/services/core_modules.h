#pragma once
// Modules of the shell's core that answer bridge commands like a service but
// are not among the registered services: "path" and "app". The application
// registers them ahead of its services.

#include <memory>
#include <vector>

#include "app/service.h"

namespace sorv {

// The "app" module: "name", "version", "identifier" (from the context's
// configuration), "bundle_type" (null: the program is not run from a bundle)
// and "shell_version" (the version of the shell itself).
std::unique_ptr<Service> make_app_module();

// The path module first, then the app module.
std::vector<std::unique_ptr<Service>> make_core_modules();

}  // namespace sorv
