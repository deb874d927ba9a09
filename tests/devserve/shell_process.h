/*
 * Launches the program under test as a child with `--dev-serve --port 0`, its stdout piped back,
 * and its HOME and XDG folders pointed into a fresh temporary directory. The constructor blocks
 * until the child prints its ready line or 20 seconds pass, then takes the port and token from
 * that line; ready() tells whether this worked. stop() ends the child with SIGTERM and falls back
 * to SIGKILL. The destructor calls stop() before closing the pipe and deleting the temporary tree,
 * and copying is deleted so one object owns both the child and the folder.
 */
#pragma once
// The real program in development mode as a child process, with a private
// home so the test touches none of the user's folders.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace sorv::devserve::testing {

class ShellProcess {
 public:
  // Starts `binary --dev-serve --port 0` and waits (bounded) for its ready line.
  explicit ShellProcess(const std::string& binary) {
    // mkdtemp fills in the XXXXXX in place, so tmpl then holds the created path; when it fails
    // root_ stays empty, and the destructor then removes nothing.
    char tmpl[] = "/tmp/sorv-devserve-home-XXXXXX";
    root_ = mkdtemp(tmpl) ? tmpl : "";
    for (const char* d : {"/home/Downloads", "/config", "/data", "/cache", "/runtime"})
      std::filesystem::create_directories(root_ + d);
    // O_CLOEXEC keeps both pipe ends out of the executed program; dup2 does not copy that flag, so
    // the child's stdout still reaches the write end after exec.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    // Only the child runs this branch, so the environment changes below never touch the test
    // process.
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      setenv("HOME", (root_ + "/home").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
      setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
      setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
      // Port 0 lets the program choose a free port, which it then reports in the ready line.
      execl(binary.c_str(), binary.c_str(), "--dev-serve", "--port", "0", static_cast<char*>(nullptr));
      // Reached only when exec failed; _exit skips the parent's atexit handlers and buffered
      // output that the child inherited.
      _exit(127);
    }
    // Closing the parent's copy of the write end lets read() return 0 once the child exits, so a
    // crashed child ends the wait early instead of using the whole deadline.
    close(out[1]);
    stdout_ = out[0];
    read_ready_line();
  }
  ~ShellProcess() {
    stop();
    if (stdout_ >= 0) close(stdout_);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // port_ stays 0 unless the ready line matched the expected pattern.
  bool ready() const { return port_ > 0; }
  const std::string& ready_line() const { return line_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string downloads() const { return root_ + "/home/Downloads"; }
  std::string home() const { return root_ + "/home"; }

  // SIGTERM, then SIGKILL if the program has not ended within 10 s; the exit code, or -1.
  int stop() {
    // A child already reaped (pid_ 0), or one never started (pid_ -1), just gives back the stored
    // code, so calling stop again from the destructor is harmless.
    if (pid_ <= 0) return exit_code_;
    kill(pid_, SIGTERM);
    int status = 0;
    // 1000 checks, 10 ms apart, make up the 10 s grace period.
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        // A child ended by a signal has no exit status and is reported as -1.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exit_code_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return exit_code_ = -1;
  }

 private:
  void read_ready_line() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string buffer;
    // Polling in 200 ms slices lets the loop check the deadline even while the child prints
    // nothing.
    while (buffer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char chunk[512];
      ssize_t n = read(stdout_, chunk, sizeof chunk);
      // End of file or a read error means the child quit before it was ready; line_ and port_ keep
      // their empty values.
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    // Without a newline (the deadline passed), find gives npos and line_ takes the whole partial
    // buffer, which then fails the match.
    line_ = buffer.substr(0, buffer.find('\n'));
    std::smatch m;
    static const std::regex ready(R"(^ready http://127\.0\.0\.1:(\d+)/ (\S+)$)");
    if (std::regex_match(line_, m, ready)) {
      port_ = std::stoi(m[1]);
      token_ = m[2];
    }
  }

  std::string root_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string line_, token_;
  int port_ = 0;
  int exit_code_ = -1;
};

}  // namespace sorv::devserve::testing
