// Streams a 200 MB HTTP body from a local server through the shell's HTTP
// service the way the front end reads it: `sorv --dev-serve` is started as a
// real process and driven over loopback with fetch, fetch_send and
// fetch_read_body calls until the end marker. Prints the shell's resident
// memory at idle and at its peak (target: peak above idle under 64 MB), the
// number of body reads and the throughput.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/service.h"
#include "bridge/acl.h"
#include "config/context.h"
#include "services/http/http_service.h"

namespace {

using nlohmann::json;

// 200 MB in decimal (200,000,000 bytes). It is the Content-Length the server sends and the count
// that marks a complete read.
constexpr std::size_t kBodySize = 200u * 1000 * 1000;

// Binds a TCP socket to 127.0.0.1. Port 0 lets the kernel choose a port, and the chosen port is
// then read back with getsockname into port. Returns -1 when bind or listen fails.
int listen_loopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) return -1;
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Repeats send until every byte is out. MSG_NOSIGNAL makes a peer that has closed return an error
// instead of raising SIGPIPE. Returns false on an error or a zero-length send.
bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Answers every connection with the 200 MB body, generated as it is sent.
void serve_body(int listen_fd, std::atomic<bool>& stop) {
  // stop is checked between connections and between blocks. The loop also ends when accept fails,
  // which happens once main shuts down and closes the listening socket.
  while (!stop) {
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    char request[4096];
    (void)::recv(fd, request, sizeof request, 0);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(kBodySize) + "\r\nConnection: close\r\n\r\n";
    send_all(fd, head.data(), head.size());
    // One 64 KiB block, where byte i holds i*7 cut to a byte, is sent over and over. 200,000,000
    // bytes come out as 3,051 full blocks and a last one of 49,664.
    std::string block(1 << 16, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
    for (std::size_t sent = 0; sent < kBodySize && !stop;) {
      std::size_t n = std::min(block.size(), kBodySize - sent);
      if (!send_all(fd, block.data(), n)) break;
      sent += n;
    }
    ::close(fd);
  }
}

// A status of 0 with empty fields means the connection or the response failed.
struct Reply {
  int status = 0;
  std::string type;
  std::string body;
};

// One bridge call over its own connection to the development server.
Reply bridge_call(int port, const std::string& token, const std::string& command_encoded,
                  const std::string& body) {
  Reply reply;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return reply;
  }
  std::string request =
      "POST /ipc/" + command_encoded + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nX-Bridge-Token: " + token +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  send_all(fd, request.data(), request.size());
  std::string data;
  char buffer[1 << 16];
  std::size_t head_end = std::string::npos, length = 0;
  // Reads until the head has arrived, followed by the blank line and Content-Length bytes of body.
  // A head without Content-Length counts as length 0. Reading also stops after 30 s of silence or
  // when the peer closes.
  while (head_end == std::string::npos || data.size() < head_end + 4 + length) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
      // Offset 9 is just past "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200.
      reply.status = std::atoi(data.c_str() + 9);
      std::string head = data.substr(0, head_end);
      // The head is lowercased so header names match in any case. This also lowercases the content
      // type that is kept.
      for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (auto at = head.find("content-length:"); at != std::string::npos)
        length = std::stoul(head.substr(at + 15));
      if (auto at = head.find("content-type:"); at != std::string::npos)
        reply.type = head.substr(at + 14, head.find("\r\n", at) - at - 14);
    }
  }
  ::close(fd);
  if (head_end != std::string::npos) reply.body = data.substr(head_end + 4);
  return reply;
}

// Returns the number after field and one further character, from the first line of
// /proc/<pid>/status that starts with field; the kernel gives these values in kB. Returns -1 when
// no line matches or the file cannot be read.
long status_kib(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

// The same body read by calling the service's handlers directly, to tell the
// service's own cost from the development server's.
double in_process_megabytes_per_second(int body_port, std::size_t& reads) {
  // Grants are looked up as the "main" window and webview would get them from a local origin. When
  // none are found the command runs with an empty grant list.
  sorv::config::ShellContext context;
  sorv::config::build_context(context, sorv::config::AssetTable{});
  sorv::http::HttpService service;
  auto call = [&](const std::string& command, json args) {
    const std::string full = "plugin:http|" + command;
    auto grants =
        sorv::bridge::find_grants(context.access, full, "main", "main", sorv::bridge::Origin::local());
    sorv::bridge::InvokeRequest request;
    request.command = full;
    request.body = sorv::bridge::Payload::of_json(std::move(args));
    sorv::CommandCall c{request, "http", command, grants.value_or(std::vector<sorv::config::CommandGrant>{}),
                        context};
    return service.find_command(command)->run(c);
  };
  auto start = std::chrono::steady_clock::now();
  auto rid = call("fetch", {{"clientConfig",
                             {{"method", "GET"},
                              {"url", "http://localhost:" + std::to_string(body_port) + "/big"},
                              {"headers", json::array()},
                              {"data", nullptr}}}});
  // A failed fetch or fetch_send gives a rate of 0.
  if (!rid) return 0;
  auto sent = call("fetch_send", {{"rid", rid.value().json}});
  if (!sent) return 0;
  std::size_t received = 0;
  // reads counts every call, including the last one that carries only the end marker, and is
  // capped at 10,000,000.
  for (reads = 1; reads < 10'000'000; ++reads) {
    auto chunk = call("fetch_read_body", {{"rid", sent.value().json["rid"]}});
    // The last byte of each chunk is a marker. A 1 ends the body and that chunk is not counted;
    // otherwise every byte but the last is body, so a 65,537-byte chunk adds 65,536.
    if (!chunk || chunk.value().raw.back() == 1) break;
    received += chunk.value().raw.size() - 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Megabytes (10^6 bytes) per second, given only when every byte arrived; otherwise 0.
  return received == kBodySize ? received / 1e6 / seconds : 0;
}

}  // namespace

int main() {
  int body_port = 0;
  int body_fd = listen_loopback(body_port);
  std::atomic<bool> stop{false};
  std::thread server(serve_body, body_fd, std::ref(stop));

  // A home folder for each pid keeps the shell's config and data out of the real user's folders.
  auto home = std::filesystem::temp_directory_path() / ("sorv-bench-http-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) return 1;
  int shell_port = 0;
  ::close(listen_loopback(shell_port));  // a free port for the shell
  pid_t shell = ::fork();
  // The child sends its standard output into the pipe, so the parent can read the shell's ready
  // line. Exit code 127 reports that execl failed.
  if (shell == 0) {
    ::dup2(out_pipe[1], 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    std::string port = std::to_string(shell_port);
    ::execl(SORV_BINARY, SORV_BINARY, "--dev-serve", "--port", port.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(out_pipe[1]);
  std::string ready;
  char c;
  while (::read(out_pipe[0], &c, 1) == 1 && c != '\n') ready += c;
  char url[256] = {}, token[256] = {};
  // The line must read "ready <url> <token>". Only the token is used afterwards, as the
  // X-Bridge-Token header.
  if (std::sscanf(ready.c_str(), "ready %255s %255s", url, token) != 2) {
    std::fprintf(stderr, "the shell did not report ready: %s\n", ready.c_str());
    return 1;
  }
  // Waits briefly after ready before taking the idle sample.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long idle_rss = status_kib(shell, "VmRSS:");

  const json config = {{"clientConfig",
                        {{"method", "GET"},
                         {"url", "http://localhost:" + std::to_string(body_port) + "/big"},
                         {"headers", json::array()},
                         {"data", nullptr}}}};
  auto start = std::chrono::steady_clock::now();
  // %3A and %7C encode ':' and '|', so this calls "plugin:http|fetch". The rid it answers is
  // passed to fetch_send as it came, and the rid field of fetch_send's answer drives the reads.
  Reply prepared = bridge_call(shell_port, token, "plugin%3Ahttp%7Cfetch", config.dump());
  Reply sent = bridge_call(shell_port, token, "plugin%3Ahttp%7Cfetch_send",
                           json{{"rid", json::parse(prepared.body)}}.dump());
  if (sent.status != 200) {
    std::fprintf(stderr, "fetch_send failed: %d %s / %s\n", sent.status, sent.body.c_str(),
                 prepared.body.c_str());
    return 1;
  }
  const std::string read_args = json{{"rid", json::parse(sent.body)["rid"]}}.dump();
  std::size_t received = 0, reads = 0;
  long peak_rss = idle_rss;
  bool ended = false;
  while (!ended && reads < 10'000'000) {
    Reply chunk = bridge_call(shell_port, token, "plugin%3Ahttp%7Cfetch_read_body", read_args);
    ++reads;
    // An empty body counts as a failure, because every chunk carries at least the marker byte.
    if (chunk.status != 200 || chunk.body.empty()) {
      std::fprintf(stderr, "read %zu failed: %d %s\n", reads, chunk.status, chunk.body.c_str());
      break;
    }
    ended = chunk.body.back() == 1;
    if (!ended) received += chunk.body.size() - 1;
    // RSS is sampled only on every 16th read. The VmHWM read after the loop gives the true peak,
    // which these samples can miss.
    if (reads % 16 == 0) peak_rss = std::max(peak_rss, status_kib(shell, "VmRSS:"));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long hwm = status_kib(shell, "VmHWM:");
  peak_rss = std::max(peak_rss, status_kib(shell, "VmRSS:"));

  std::printf("http_stream: body %zu bytes received of %zu (%s)\n", received, kBodySize,
              received == kBodySize && ended ? "complete" : "INCOMPLETE");
  std::printf("http_stream: %zu fetch_read_body calls, %.1f MB/s over the development server\n", reads,
              received / 1e6 / seconds);
  std::printf(
      "http_stream: shell resident memory idle %.1f MB, sampled peak %.1f MB, high-water mark %.1f MB\n",
      idle_rss / 1024.0, peak_rss / 1024.0, hwm / 1024.0);
  // The target is measured from the high-water mark, not from the sampled peak.
  std::printf("http_stream: peak above idle %.1f MB (target under 64 MB)\n", (hwm - idle_rss) / 1024.0);

  std::size_t direct_reads = 0;
  // This reuses the same body server, which answers each new connection with the full body.
  double direct = in_process_megabytes_per_second(body_port, direct_reads);
  std::printf("http_stream: in process, without the development server: %zu reads, %.1f MB/s\n", direct_reads,
              direct);

  ::kill(shell, SIGTERM);
  int status = 0;
  ::waitpid(shell, &status, 0);
  // Setting stop before the shutdown lets the server thread leave its loop once accept fails, so
  // join returns.
  stop = true;
  ::shutdown(body_fd, SHUT_RDWR);
  ::close(body_fd);
  server.join();
  std::filesystem::remove_all(home);
  // Exits with 1 unless the whole body arrived and the end marker was seen.
  return received == kBodySize && ended ? 0 : 1;
}
