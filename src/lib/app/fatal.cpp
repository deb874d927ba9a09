#include "app/fatal.h"

#include <unistd.h>

#include <cstdio>

namespace sorv {

void die_unrecoverable(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(nullptr);
  // _exit, not exit: worker and service threads may still be running, and
  // static destructors under them would turn a clean 101 into a crash.
  _exit(kUnrecoverableExitCode);
}

}  // namespace sorv
