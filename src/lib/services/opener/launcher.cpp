/*
 * Builds the real Launcher: a lambda that spawns argv[0] through PATH with the current environment
 * and returns as soon as the child exists, leaving a detached thread to reap it.
 */
#include "services/opener/launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace sorv {

Launcher system_launcher() {
  return [](const std::vector<std::string>& argv) -> Result<void> {
    if (argv.empty()) return make_error("no program to start");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int code = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (code != 0) return make_error("failed to start " + argv[0] + ": " + std::strerror(code));
    // The opener returns quickly; waiting for it keeps it from lingering as a zombie.
    std::thread([pid] {
      int status = 0;
      // waitpid is retried only when a signal interrupts it.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return ok();
  };
}

}  // namespace sorv
