#pragma once
// Runs a program to its end and collects its output, for
// "plugin:shell|execute" calls that the process scope admits.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace sorv::process {

struct ProgramRun {
  std::string program;  // a name looked up in PATH, or a path
  std::vector<std::string> args;
  std::optional<std::string> cwd;
  std::map<std::string, std::string> env;  // added to the shell's own environment
};

struct ProgramOutput {
  std::optional<int> code;    // none when a signal ended it
  std::optional<int> signal;  // the signal that ended it
  std::string stdout_text;
  std::string stderr_text;
};

// Started without a shell, with no input; waits for the end.
Result<ProgramOutput> run_program(const ProgramRun& run);

}  // namespace sorv::process
