#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace sorv::nettest {
namespace {

// The unsigned char parameter keeps tolower defined for bytes above 127; header names are stored
// lower-cased so lookups can compare exactly.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Reads until the head is complete and then the Content-Length body; gives up
// after a few seconds of silence so a test can never hang here.
bool read_request(int fd, TestRequest& request) {
  std::string data;
  char buffer[8192];
  std::size_t head_end = std::string::npos;
  std::size_t body_length = 0;
  while (true) {
    // Stops once the head, its four-byte blank line and body_length body bytes are all buffered;
    // e.g. head_end 40 and Content-Length 5 need 49 bytes.
    if (head_end != std::string::npos && data.size() >= head_end + 4 + body_length) break;
    pollfd p{fd, POLLIN, 0};
    // A 5000 ms timeout or a poll error fails the whole read.
    if (::poll(&p, 1, 5000) <= 0) return false;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
    // The head is parsed only the first time the terminator appears; later reads only add body
    // bytes.
    if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
      std::string head = data.substr(0, head_end);
      std::size_t line_end = head.find("\r\n");
      std::string first = head.substr(0, line_end);
      // The method is the text before the first space and the target lies between the first and
      // last space, so the version after the last space is dropped.
      auto s1 = first.find(' '), s2 = first.rfind(' ');
      request.method = first.substr(0, s1);
      request.target = first.substr(s1 + 1, s2 - s1 - 1);
      std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
      while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
          std::string value = line.substr(colon + 1);
          // Only leading spaces are removed from a value; trailing ones stay.
          value.erase(0, value.find_first_not_of(' '));
          request.headers.emplace_back(lower(line.substr(0, colon)), value);
        }
        pos = end + 2;
      }
      // Without Content-Length body_length stays 0, so the loop ends as soon as the head is
      // complete.
      if (request.has_header("content-length")) body_length = std::stoul(request.header("content-length"));
    }
  }
  // Any bytes past body_length are discarded.
  request.body = data.substr(head_end + 4, body_length);
  return true;
}

}  // namespace

// Returns the first matching value, or an empty string when absent; has_header tells absent from
// empty.
std::string TestRequest::header(const std::string& lower_name) const {
  for (const auto& [name, value] : headers)
    if (name == lower_name) return value;
  return "";
}

bool TestRequest::has_header(const std::string& lower_name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == lower_name; });
}

TestServer::TestServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // addr's port stays zero, so bind takes a free port that getsockname then reads back into port_.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listen_fd_, 64);
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  ::close(listen_fd_);
  // The acceptor is already joined, so no thread is added after the swap; joining outside the lock
  // lets serve threads still take mutex_.
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
}

void TestServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // A later call for the same path replaces the earlier handler.
  routes_[path] = std::move(handler);
}

std::string TestServer::url(const std::string& path) const {
  return "http://localhost:" + std::to_string(port_) + path;
}

std::vector<TestRequest> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy so callers read it without holding the lock.
  return requests_;
}

void TestServer::accept_loop() {
  while (!stopping_) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Other accept errors are retried.
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void TestServer::serve(int fd) {
  TestRequest request;
  if (read_request(fd, request)) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      // The query is cut off before lookup; e.g. "/a?x=1" uses the handler for "/a".
      std::string path = request.target.substr(0, request.target.find('?'));
      auto it = routes_.find(path);
      if (it != routes_.end()) handler = it->second;
    }
    if (handler)
      handler(request, fd);
    else
      respond(fd, 404, "Not Found", "no route");
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

bool TestServer::send_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; partial sends continue
    // from done.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void TestServer::respond(int fd, int status, const std::string& reason, const std::string& body,
                         const std::vector<std::string>& extra_headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const auto& h : extra_headers) head += h + "\r\n";
  // Content-Length and Connection: close always follow the extra header lines.
  head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  send_all(fd, head + body);
}

}  // namespace sorv::nettest
