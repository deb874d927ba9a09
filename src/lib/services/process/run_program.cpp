/*
 * Runs one program with posix_spawnp and collects its output. Two close-on-exec pipes carry stdout
 * and stderr; spawn file actions give the child their write ends as 1 and 2, /dev/null as 0 and,
 * optionally, a new working directory. The parent then closes its own write ends so that drain
 * sees end of file once no process holds them. drain reads both pipes together so neither fills up
 * and stalls the child, and waitpid finally reaps the child.
 */
#include "services/process/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace sorv::process {
namespace {

// Owns both ends of a pipe and closes whichever are still open; -1 marks a closed end. dup2 in the
// child gives copies without close-on-exec, so the child keeps 1 and 2 open.
struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// Copies environ, skipping entries whose name is in extra, then appends extra, so a PATH in extra
// replaces the inherited one. An entry with no "=" is matched by its whole text.
std::vector<std::string> environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (!extra.contains(entry.substr(0, entry.find('=')))) env.push_back(std::move(entry));
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

// The pointers point into texts, so texts must outlive them and stay unchanged; the list ends with
// the null that exec needs.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Loops until both pipes report end of file or a read error, marking each finished one -1 so poll
// ignores it. A poll error other than EINTR stops early and keeps what was read.
void drain(Pipe& out, Pipe& err, std::string& out_text, std::string& err_text) {
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  std::string* sinks[2] = {&out_text, &err_text};
  int open_count = 2;
  char buffer[8192];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

Result<ProgramOutput> run_program(const ProgramRun& run) {
  Pipe out, err;
  if (!out.open() || !err.open())
    return make_error(std::string("failed to create pipes: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  if (run.cwd) posix_spawn_file_actions_addchdir_np(&actions, run.cwd->c_str());

  std::vector<std::string> argv_texts{run.program};
  argv_texts.insert(argv_texts.end(), run.args.begin(), run.args.end());
  auto env_texts = environment(run.env);
  auto argv = pointers(argv_texts);
  auto envp = pointers(env_texts);
  pid_t pid = 0;
  // The return value is an error number rather than errno, so it goes to strerror as is. argv[0]
  // is the program text as given.
  int code = ::posix_spawnp(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (code != 0) return make_error("failed to start " + run.program + ": " + std::strerror(code));

  ::close(out.write);
  ::close(err.write);
  // Marks the write ends closed so the Pipe destructors do not close them again.
  out.write = err.write = -1;
  ProgramOutput output;
  drain(out, err, output.stdout_text, output.stderr_text);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that exited sets code, and one ended by a signal sets signal.
  if (WIFEXITED(status)) output.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) output.signal = WTERMSIG(status);
  return output;
}

}  // namespace sorv::process
