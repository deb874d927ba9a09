#pragma once
// One HTTP exchange on libcurl, run on a thread of its own. The caller waits
// for the final response's head, then reads the body as it arrives. The body
// passes through a small bounded queue: when the page reads slowly the
// transfer stops taking bytes from the connection, so a large body never sits
// whole in memory.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/http/curl_shared.h"
#include "services/http/fetch_config.h"
#include "services/http/response_body.h"

namespace sorv::http {

struct ResponseHead {
  long status = 0;
  std::string status_text;
  std::string url;     // the final address, after redirects
  HeaderList headers;  // names in lower case
};

// Everything a transfer sends, already checked and cleaned.
struct OutgoingRequest {
  FetchConfig config;  // its headers already without forbidden names
  std::string url;     // the address as checked against the scope
  std::string origin;  // the Origin header's value
  std::string user_agent;
};

class Transfer final : public ResponseBody, public std::enable_shared_from_this<Transfer> {
 public:
  // Bytes of body held for the page before the transfer waits for it to read.
  static constexpr std::size_t kQueueLimit = 1 << 20;
  // At most this much goes into one answer to the page.
  static constexpr std::size_t kChunkLimit = 1 << 20;

  static std::shared_ptr<Transfer> start(std::shared_ptr<CurlShared> shared, OutgoingRequest request);
  ~Transfer() override;

  // Waits for the head of the final response, or for the transfer's failure.
  Result<ResponseHead> wait_head();
  Result<std::optional<bridge::Bytes>> next_chunk() override;
  void cancel() override;

  Transfer(std::shared_ptr<CurlShared> shared, OutgoingRequest request);

 private:
  void run();
  curl_slist* configure(CURL* curl, char* error_buffer);
  void publish_head_locked();
  std::size_t on_header(const char* data, std::size_t size);
  std::size_t on_body(const char* data, std::size_t size);
  void finish(CURLcode code, const char* error_buffer);

  static std::size_t header_thunk(char* data, std::size_t size, std::size_t n, void* self);
  static std::size_t write_thunk(char* data, std::size_t size, std::size_t n, void* self);
  static int progress_thunk(void* self, long long, long long, long long, long long);

  std::shared_ptr<CurlShared> shared_;
  OutgoingRequest request_;
  CURL* curl_ = nullptr;  // owned by the transfer thread while it runs

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> canceled_{false};
  bool head_ready_ = false;
  bool done_ = false;
  ResponseHead head_;
  std::string error_;
  std::deque<bridge::Bytes> queue_;
  std::size_t queued_bytes_ = 0;

  // The response whose headers are arriving; touched by the transfer thread only.
  long pending_status_ = 0;
  std::string pending_reason_;
  HeaderList pending_headers_;
  bool pending_complete_ = false;
};

// The standard reason phrase of a status code; empty when it has none.
std::string_view reason_phrase(long status);

}  // namespace sorv::http
