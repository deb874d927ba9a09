/*
 * Reads HTTP/1.0 and 1.1 requests from a blocking socket and writes responses back to it.
 * SocketReader keeps a byte buffer with a consumed-up-to offset: fill waits for and appends more
 * bytes, while read_line and read_exact take bytes from the front. read_request_head and then
 * read_request_body must run in that order on the same reader, so that bytes that arrived together
 * with the head become the body. A ReadStatus tells the caller why reading stopped, and a peer
 * that closes in the middle of a request is turned into Bad.
 */
#include "devserve/http_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace sorv::devserve {
namespace {

// kMaxLine bounds every request line, header line, chunk-size line and trailer line; kMaxHeaders
// bounds the number of header fields and of trailer fields.
constexpr std::size_t kMaxLine = 16 * 1024;
constexpr std::size_t kMaxHeaders = 100;

// Lowers ASCII letters only, whatever the locale, so header names compare byte for byte.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Strips only spaces and tabs; a value made only of them becomes empty.
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The token characters of HTTP, which a method and a header name must be made of.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The line's own CRLF is gone; a CR or NUL left in it is refused, not passed on.
bool clean_head_line(const std::string& line) {
  return line.find_first_of(std::string("\r\0", 2)) == std::string::npos;
}

// Appends the decoded chunks to body and stops once they would pass limit. Chunk extensions after
// ';' are ignored, so "1a;x=y" gives a size of 26.
ReadStatus read_chunked(SocketReader& reader, bridge::Bytes& body, std::size_t limit) {
  while (true) {
    std::string line;
    if (auto s = reader.read_line(line, kMaxLine); s != ReadStatus::Ok)
      return s == ReadStatus::Closed ? ReadStatus::Bad : s;
    std::string size_text = trim(line.substr(0, line.find(';')));
    // At most 15 hex digits, so the size stays below 2^60 and the sum with body.size() cannot wrap
    // a 64-bit size_t.
    if (size_text.empty() || size_text.size() > 15) return ReadStatus::Bad;
    std::size_t size = 0;
    for (char c : size_text) {
      int digit = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
      if (digit < 0) return ReadStatus::Bad;
      size = size * 16 + static_cast<std::size_t>(digit);
    }
    if (size == 0) break;
    if (body.size() + size > limit) return ReadStatus::TooLarge;
    if (auto s = reader.read_exact(size, body); s != ReadStatus::Ok)
      return s == ReadStatus::Closed ? ReadStatus::Bad : s;
    // The chunk data must be followed directly by its line end. A max_length of 2 with an empty
    // result accepts only CRLF or a bare LF there.
    if (auto s = reader.read_line(line, 2); s != ReadStatus::Ok || !line.empty()) return ReadStatus::Bad;
  }
  // Trailer fields are read and dropped.
  for (std::size_t i = 0; i <= kMaxHeaders; ++i) {
    std::string line;
    if (auto s = reader.read_line(line, kMaxLine); s != ReadStatus::Ok)
      return s == ReadStatus::Closed ? ReadStatus::Bad : s;
    if (line.empty()) return ReadStatus::Ok;
  }
  return ReadStatus::TooLarge;
}

}  // namespace

// HTTP/1.0 keeps the connection only when asked to; 1.1 keeps it unless "close" appears. A
// substring match also catches lists such as "keep-alive, Upgrade".
bool HttpRequest::wants_keep_alive() const {
  const std::string* connection = header("connection");
  std::string value = connection ? lower(*connection) : "";
  if (minor_version == 0) return value.find("keep-alive") != std::string::npos;
  return value.find("close") == std::string::npos;
}

HttpResponse HttpResponse::text(int status, const std::string& body) {
  HttpResponse r;
  r.status = status;
  r.content_type = "text/plain; charset=utf-8";
  r.body.assign(body.begin(), body.end());
  return r;
}

// The buffer is reset only once everything in it is consumed, so offsets held by read_line stay
// valid. A negative timeout_ms_ means no limit of its own.
ReadStatus SocketReader::fill() {
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  pollfd p{fd_, POLLIN, 0};
  int ready;
  do {
    int wait_ms = timeout_ms_;
    if (deadline_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ -
                                                                        std::chrono::steady_clock::now());
      if (left.count() <= 0) return ReadStatus::Timeout;
      // This waits for the shorter of the two: with a 5000 ms timeout and 1200 ms left before the
      // deadline, the wait is 1200 ms. After EINTR the remaining time is computed again.
      wait_ms = static_cast<int>(wait_ms < 0 ? left.count() : std::min<std::int64_t>(wait_ms, left.count()));
    }
    ready = poll(&p, 1, wait_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return ReadStatus::Timeout;
  // A poll failure and a recv of zero or less are both reported as Closed.
  if (ready < 0) return ReadStatus::Closed;
  char chunk[16 * 1024];
  ssize_t n;
  do n = recv(fd_, chunk, sizeof chunk, 0);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return ReadStatus::Closed;
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return ReadStatus::Ok;
}

// The search for LF resumes where the previous pass stopped, so bytes are not scanned twice. The
// returned line drops both the CR and the LF.
ReadStatus SocketReader::read_line(std::string& line, std::size_t max_length) {
  std::size_t scanned = start_;
  while (true) {
    std::size_t lf = buffer_.find('\n', scanned);
    if (lf != std::string::npos) {
      // The lf > start_ check keeps an empty line at the front of the buffer from reading the byte
      // before it.
      std::size_t end = lf > start_ && buffer_[lf - 1] == '\r' ? lf - 1 : lf;
      if (end - start_ > max_length) return ReadStatus::TooLarge;
      line = buffer_.substr(start_, end - start_);
      start_ = lf + 1;
      return ReadStatus::Ok;
    }
    // One byte more than max_length is allowed, since a line of exactly max_length may still have
    // its CR waiting for the LF.
    if (buffer_.size() - start_ > max_length + 1) return ReadStatus::TooLarge;
    scanned = buffer_.size();
    // The scan position is kept relative to start_, because fill may reset start_ to 0.
    std::size_t offset = scanned - start_;
    if (auto s = fill(); s != ReadStatus::Ok) return s;
    scanned = start_ + offset;
  }
}

// Appends to out without clearing it, first from the buffer and then from the socket.
ReadStatus SocketReader::read_exact(std::size_t count, bridge::Bytes& out) {
  while (count > 0) {
    if (start_ == buffer_.size())
      if (auto s = fill(); s != ReadStatus::Ok) return s;
    std::size_t take = std::min(count, buffer_.size() - start_);
    out.insert(out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
               buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + take));
    start_ += take;
    count -= take;
  }
  return ReadStatus::Ok;
}

ReadStatus read_request_head(SocketReader& reader, HttpRequest& request) {
  std::string line;
  // Empty lines before a request are allowed (some clients send a CRLF after a body).
  for (int i = 0; i < 4 && line.empty(); ++i)
    if (auto s = reader.read_line(line, kMaxLine); s != ReadStatus::Ok) return s;
  if (line.empty() || !clean_head_line(line)) return ReadStatus::Bad;
  // The request line is split at its first and last space, so "GET /a b HTTP/1.1" gives the target
  // "/a b", which is refused below.
  std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string::npos || sp1 == sp2) return ReadStatus::Bad;
  request.method = line.substr(0, sp1);
  request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string version = line.substr(sp2 + 1);
  if (version == "HTTP/1.1")
    request.minor_version = 1;
  else if (version == "HTTP/1.0")
    request.minor_version = 0;
  else
    return ReadStatus::Bad;
  for (char c : request.method)
    if (!is_token_char(c)) return ReadStatus::Bad;
  if (request.target.empty() || request.target.find(' ') != std::string::npos) return ReadStatus::Bad;

  for (std::size_t count = 0;; ++count) {
    if (count > kMaxHeaders) return ReadStatus::TooLarge;
    if (auto s = reader.read_line(line, kMaxLine); s != ReadStatus::Ok)
      return s == ReadStatus::Closed ? ReadStatus::Bad : s;
    if (line.empty()) break;
    if (!clean_head_line(line)) return ReadStatus::Bad;
    std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) return ReadStatus::Bad;
    std::string name = line.substr(0, colon);
    for (char c : name)
      if (!is_token_char(c)) return ReadStatus::Bad;  // also refuses folded lines and spaces before ":"
    name = lower(name);
    std::string value = trim(line.substr(colon + 1));
    // Repeated fields are joined with ", ".
    auto [it, inserted] = request.headers.emplace(name, value);
    if (!inserted) {
      // Two lengths or two hosts are how requests get smuggled; refuse them.
      if (name == "content-length" || name == "host") return ReadStatus::Bad;
      it->second += ", " + value;
    }
  }
  return ReadStatus::Ok;
}

ReadStatus read_request_body(SocketReader& reader, HttpRequest& request, std::size_t limit) {
  const std::string* encoding = request.header("transfer-encoding");
  const std::string* length = request.header("content-length");
  // Only Transfer-Encoding "chunked" alone is taken, and never together with Content-Length. With
  // neither header, the body stays empty.
  if (encoding) {
    if (length || lower(*encoding) != "chunked") return ReadStatus::Bad;
    return read_chunked(reader, request.body, limit);
  }
  if (!length) return ReadStatus::Ok;
  // At most 15 decimal digits, so the value stays below 10^15 and cannot overflow.
  if (length->empty() || length->size() > 15) return length->empty() ? ReadStatus::Bad : ReadStatus::TooLarge;
  std::size_t size = 0;
  for (char c : *length) {
    if (c < '0' || c > '9') return ReadStatus::Bad;
    size = size * 10 + static_cast<std::size_t>(c - '0');
  }
  if (size > limit) return ReadStatus::TooLarge;
  // The space is reserved only after the limit check, so a large announced length cannot reserve
  // memory by itself.
  request.body.reserve(size);
  auto s = reader.read_exact(size, request.body);
  return s == ReadStatus::Closed ? ReadStatus::Bad : s;
}

// MSG_NOSIGNAL makes a closed peer show up as an error instead of a SIGPIPE; a send of zero bytes
// also counts as failure.
bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A status not listed here gets the phrase "Status".
std::string reason_phrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// The interim answer that a client sending Expect: 100-continue waits for before it sends its
// body.
bool write_continue(int fd) {
  static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
  return send_all(fd, kContinue, sizeof kContinue - 1);
}

// With head_only set, Content-Length still gives the full body size but the body itself is not
// sent.
bool write_response(int fd, const HttpResponse& response, bool keep_alive, bool head_only) {
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reason_phrase(response.status) + "\r\n";
  if (!response.content_type.empty()) head += "Content-Type: " + response.content_type + "\r\n";
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (!send_all(fd, head.data(), head.size())) return false;
  if (head_only || response.body.empty()) return true;
  return send_all(fd, reinterpret_cast<const char*>(response.body.data()), response.body.size());
}

}  // namespace sorv::devserve
