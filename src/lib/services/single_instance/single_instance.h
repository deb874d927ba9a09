#pragma once
// The single-instance service: the first copy of the program holds the guard
// and listens for second starts; a later copy hands its start over to it and
// ends with exit code 0 before it has a window or an icon.

#include <chrono>
#include <memory>
#include <string>

#include "services/factories.h"

namespace sorv {

struct SingleInstanceOptions {
  // Development mode runs without the guard: a dev server must never hand
  // itself over to a running copy.
  bool guard = true;
  // Folder of the lock file and the socket; the per-user runtime folder when empty.
  std::string directory;
  // How long a second copy waits for the running copy's answer, and how long
  // the running copy waits for a connected copy's message.
  std::chrono::milliseconds timeout{5000};
};

std::unique_ptr<Service> make_single_instance_service(SecondInstanceCallback on_second_instance,
                                                      SingleInstanceOptions options);

}  // namespace sorv
