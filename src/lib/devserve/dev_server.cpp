#include "devserve/dev_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "devserve/routes.h"
#include "devserve/socket_bridge.h"
#include "devserve/token.h"

namespace sorv::devserve {
namespace {

constexpr std::size_t kMaxBody = 256u << 20;  // the installer is the largest body (file writing)
constexpr std::size_t kMaxDrain = 1u << 20;
constexpr int kDrainTimeoutMs = 500;
constexpr int kListenQueue = 1024;
// While every connection is taken, how often the acceptor looks again.
constexpr int kFullPollMs = 10;

using Clock = std::chrono::steady_clock;

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

class Server final : public DevServer {
 public:
  Server(DevBackend backend, int listener, int port, std::string token, ServerLimits limits)
      : backend_(std::move(backend)),
        listener_(listener),
        port_(port),
        limits_(limits),
        context_{backend_, std::move(token), "127.0.0.1:" + std::to_string(port),
                 "http://127.0.0.1:" + std::to_string(port), stopping_} {
    if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~Server() override { stop(); }

  std::string url() const override { return context_.origin + "/"; }
  int port() const override { return port_; }
  std::string token() const override { return context_.token; }

  void stop() override {
    if (stopping_.exchange(true)) {
      if (acceptor_.joinable() && acceptor_.get_id() != std::this_thread::get_id()) acceptor_.join();
      return;
    }
    if (wake_[1] >= 0) {
      char byte = 1;
      [[maybe_unused]] ssize_t n = write(wake_[1], &byte, 1);
    }
    if (acceptor_.joinable()) acceptor_.join();
    close(listener_);
    {
      std::lock_guard lock(mutex_);
      for (auto& c : connections_)
        if (c.fd >= 0) shutdown(c.fd, SHUT_RDWR);  // wakes their reads
    }
    for (auto& c : connections_) c.thread.join();
    connections_.clear();
    for (int fd : wake_)
      if (fd >= 0) close(fd);
  }

 private:
  struct Connection {
    int fd;
    std::thread thread;
    std::atomic<bool> done{false};
    // Waiting for its client (for a request head, or idle between requests)
    // since `waiting_since` (ms); such a connection gives way to a newcomer
    // when every connection is taken.
    std::atomic<bool> waiting{true};
    std::atomic<std::int64_t> waiting_since{0};
    bool evicted = false;  // under mutex_
  };

  void accept_loop() {
    while (!stopping_.load()) {
      reap_finished();
      if (full()) {
        wait_for_room();
        continue;
      }
      pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int ready = poll(fds, wake_[0] >= 0 ? 2 : 1, 1000);
      if (ready <= 0 || !(fds[0].revents & POLLIN) || stopping_.load()) continue;
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex_);
      auto& c = connections_.emplace_back();
      c.fd = fd;
      c.waiting_since = now_ms();
      c.thread = std::thread([this, &c] {
        serve(c);
        finish(c.fd);
        // Closed here, not when reaped, so the peer sees the end at once.
        std::lock_guard done_lock(mutex_);
        close(c.fd);
        c.fd = -1;
        c.done = true;
      });
    }
  }

  bool full() {
    std::lock_guard lock(mutex_);
    return connections_.size() >= limits_.max_connections;
  }

  // Every connection is taken. Newcomers stay in the listen queue; when one is
  // there, the connection that has waited longest for its own client is ended
  // to make room (a browser opens a new one when it needs it again).
  void wait_for_room() {
    pollfd queued{listener_, POLLIN, 0};
    if (poll(&queued, 1, 0) == 1 && (queued.revents & POLLIN)) {
      std::lock_guard lock(mutex_);
      Connection* oldest = nullptr;
      for (auto& c : connections_) {
        if (c.done.load() || c.evicted || !c.waiting.load() || c.fd < 0) continue;
        if (oldest == nullptr || c.waiting_since.load() < oldest->waiting_since.load()) oldest = &c;
      }
      if (oldest != nullptr) {
        oldest->evicted = true;
        shutdown(oldest->fd, SHUT_RDWR);
      }
    }
    pollfd wake{wake_[0], POLLIN, 0};
    poll(&wake, wake_[0] >= 0 ? 1 : 0, kFullPollMs);
  }

  void reap_finished() {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (!it->done.load()) {
        ++it;
        continue;
      }
      it->thread.join();
      it = connections_.erase(it);
    }
  }

  // Ends our side and reads what the peer still sends (an unread request
  // body), so closing does not reset the connection before the peer has read
  // our last answer.
  static void finish(int fd) {
    shutdown(fd, SHUT_WR);
    char sink[16 * 1024];
    std::size_t drained = 0;
    while (drained < kMaxDrain) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, kDrainTimeoutMs) <= 0) return;
      ssize_t n = recv(fd, sink, sizeof sink, 0);
      if (n <= 0) return;
      drained += static_cast<std::size_t>(n);
    }
  }

  static HttpResponse refusal(ReadStatus status) {
    switch (status) {
      case ReadStatus::TooLarge:
        return HttpResponse::text(413, "request too large");
      case ReadStatus::Timeout:
        return HttpResponse::text(408, "request timed out");
      default:
        return HttpResponse::text(400, "malformed request");
    }
  }

  // One connection: requests one after the other until either side closes.
  // Everything that can be refused is refused on the head, before any body is
  // read; a refusal ends the connection, since the unread body would otherwise
  // be taken for the next request.
  void serve(Connection& connection) {
    const int fd = connection.fd;
    SocketReader reader(fd, limits_.body_idle_timeout_ms);
    while (!stopping_.load()) {
      HttpRequest request;
      connection.waiting_since = now_ms();
      connection.waiting = true;
      reader.set_deadline(Clock::now() + std::chrono::milliseconds(limits_.head_timeout_ms));
      ReadStatus head = read_request_head(reader, request);
      reader.clear_deadline();
      connection.waiting = false;
      if (head == ReadStatus::Closed || (head == ReadStatus::Timeout && !reader.has_buffered())) return;
      if (head != ReadStatus::Ok) {
        write_response(fd, refusal(head), false, false);
        return;
      }
      bool head_only = request.method == "HEAD";
      if (auto refused = refuse_on_head(request)) {
        write_response(fd, *refused, false, head_only);
        return;
      }
      if (is_socket_upgrade(request)) return serve_bridge_socket(fd, reader, context_, request);
      if (const std::string* expect = request.header("expect"); expect && *expect == "100-continue")
        write_continue(fd);
      // Only bridge calls carry bodies; a page request that announces one is refused.
      const std::size_t limit = is_bridge_call(request) ? kMaxBody : 0;
      if (ReadStatus body = read_request_body(reader, request, limit); body != ReadStatus::Ok) {
        write_response(fd, refusal(body), false, false);
        return;
      }
      bool keep_alive = request.wants_keep_alive() && !stopping_.load();
      if (!write_response(fd, answer(context_, request), keep_alive, head_only) || !keep_alive) return;
    }
  }

  std::optional<HttpResponse> refuse_on_head(const HttpRequest& request) const {
    if (!from_this_server(context_, request)) return HttpResponse::text(403, "forbidden");
    if (is_socket_upgrade(request)) {
      if (!acceptable_upgrade(context_, request)) return HttpResponse::text(403, "forbidden");
      return std::nullopt;
    }
    if (is_bridge_call(request)) {
      if (request.method != "OPTIONS" && !carries_token(context_, request))
        return HttpResponse::text(403, "forbidden");
      return std::nullopt;
    }
    if (request.method != "GET" && request.method != "HEAD" && request.method != "OPTIONS") {
      HttpResponse r = HttpResponse::text(405, "only GET and HEAD are served here");
      r.headers.push_back({"Allow", "GET, HEAD, OPTIONS"});
      return r;
    }
    return std::nullopt;
  }

  DevBackend backend_;
  int listener_;
  int port_;
  ServerLimits limits_;
  std::atomic<bool> stopping_{false};
  RouteContext context_;
  int wake_[2] = {-1, -1};
  std::thread acceptor_;
  std::mutex mutex_;
  std::list<Connection> connections_;
};

}  // namespace

Result<std::unique_ptr<DevServer>> start_dev_server(DevBackend backend, int port, ServerLimits limits) {
  if (port < 0 || port > 65535) return make_error("invalid port " + std::to_string(port));
  auto token = make_bridge_token();
  if (!token) return token.error();
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return make_error(system_error("cannot open a socket"));
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string where = "127.0.0.1:" + std::to_string(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kListenQueue) != 0) {
    auto error = make_error(system_error(("cannot listen on " + where).c_str()));
    close(fd);
    return error;
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  std::unique_ptr<DevServer> server = std::make_unique<Server>(
      std::move(backend), fd, ntohs(address.sin_port), std::move(token.value()), limits);
  return server;
}

}  // namespace sorv::devserve
