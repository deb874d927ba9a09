#pragma once
// A plain HTTP/1.1 client over one socket, so the tests control every byte
// that reaches the development server (Host, Origin, framing).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>

namespace sorv::devserve::testing {

struct RawResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower case
  std::string body;
};

class HttpClient {
 public:
  explicit HttpClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~HttpClient() { close(fd_); }
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  bool send_text(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // Reads one response (Content-Length framing; no body after a HEAD);
  // status 0 when the server closed the connection or sent nothing in time.
  RawResponse read_response(int timeout_ms = 5000, bool head_request = false) {
    RawResponse r;
    std::size_t head_end;
    while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill(timeout_ms)) return r;
    std::string head = buffer_.substr(0, head_end);
    buffer_.erase(0, head_end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string status_line = head.substr(0, line_end);
    r.status = std::stoi(status_line.substr(9, 3));
    std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
    while (at < head.size()) {
      std::size_t end = head.find("\r\n", at);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(at, end - at);
      std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      r.headers[name] = line.substr(colon + 2);
      at = end + 2;
    }
    std::size_t length =
        !head_request && r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
    while (buffer_.size() < length)
      if (!fill(timeout_ms)) return RawResponse{};
    r.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return r;
  }

  // True when the server has said something (an answer, or the end of the
  // connection) within the time; false while it stays silent.
  bool server_spoke(int timeout_ms) {
    if (!buffer_.empty()) return true;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
  }

  // Exactly `count` bytes (a WebSocket frame's parts); false when they do not
  // come in time.
  bool read_bytes(std::size_t count, std::string& out, int timeout_ms = 5000) {
    while (buffer_.size() < count)
      if (!fill(timeout_ms)) return false;
    out = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return true;
  }

  // True when the server closed the connection (no further bytes).
  bool closed_by_server(int timeout_ms = 2000) { return buffer_.empty() && !fill(timeout_ms); }

 private:
  bool fill(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char chunk[65536];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

}  // namespace sorv::devserve::testing
