#pragma once
// HTTP/1.1 on one connected socket, as far as the development server needs
// it: request heads, bodies framed by Content-Length or chunked, responses
// with Content-Length. Reads wait at most `idle_timeout_ms` for each piece.

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/payload.h"

namespace sorv::devserve {

struct HttpRequest {
  std::string method;
  std::string target;                          // as sent, e.g. "/ipc/plugin%3Asql%7Cselect"
  int minor_version = 1;                       // HTTP/1.x
  std::map<std::string, std::string> headers;  // names lower case; repeats joined with ", "
  bridge::Bytes body;

  const std::string* header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
  }
  bool wants_keep_alive() const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  bridge::Bytes body;

  static HttpResponse text(int status, const std::string& body);
};

enum class ReadStatus { Ok, Closed, Bad, TooLarge, Timeout };

class SocketReader {
 public:
  SocketReader(int fd, int idle_timeout_ms) : fd_(fd), timeout_ms_(idle_timeout_ms) {}

  // Until cleared, reads fail with Timeout once `deadline` has passed, however
  // steadily bytes arrive.
  void set_deadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
  void clear_deadline() { deadline_.reset(); }
  // -1: wait without end (a socket that stays open until either side closes it).
  void set_idle_timeout(int ms) { timeout_ms_ = ms; }

  // One line without its CRLF (a bare LF is accepted too).
  ReadStatus read_line(std::string& line, std::size_t max_length);
  ReadStatus read_exact(std::size_t count, bridge::Bytes& out);
  bool has_buffered() const { return start_ < buffer_.size(); }

 private:
  ReadStatus fill();

  int fd_;
  int timeout_ms_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::string buffer_;
  std::size_t start_ = 0;
};

// Reads the request line and headers. Closed: the peer ended the connection
// cleanly before a new request began. Bad: among others, a bare CR or a NUL
// anywhere in the head, which parsers further along could read differently.
ReadStatus read_request_head(SocketReader& reader, HttpRequest& request);
// Reads the body that the head announces, refusing bodies above `limit` bytes.
ReadStatus read_request_body(SocketReader& reader, HttpRequest& request, std::size_t limit);

// Sends every byte, or fails.
bool send_all(int fd, const char* data, std::size_t size);

// Writes an interim "100 Continue".
bool write_continue(int fd);
bool write_response(int fd, const HttpResponse& response, bool keep_alive, bool head_only);

std::string reason_phrase(int status);

}  // namespace sorv::devserve
