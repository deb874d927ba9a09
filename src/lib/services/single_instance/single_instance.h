#pragma once
// The single-instance service: the first copy of the program holds the guard
// and listens for second starts; a later copy hands its start over to it and
// ends with exit code 0 before it has a window or an icon. While the guard is
// held, no second copy ever goes on to open a window: one that cannot reach
// the running copy in time ends with exit code 101.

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
  // How long a second copy keeps trying to reach a running copy that holds
  // the guard but has no socket (still starting, ending, or its socket file
  // was deleted and is being made again) before it gives up.
  std::chrono::milliseconds reach_timeout{10000};
};

std::unique_ptr<Service> make_single_instance_service(SecondInstanceCallback on_second_instance,
                                                      SingleInstanceOptions options);

}  // namespace sorv
