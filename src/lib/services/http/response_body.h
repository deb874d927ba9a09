#pragma once
// A response body as the page reads it: chunk after chunk, then the end.

#include <optional>

#include "bridge/payload.h"
#include "core/result.h"

namespace sorv::http {

inline constexpr const char* kRequestCanceled = "Request canceled";

class ResponseBody {
 public:
  virtual ~ResponseBody() = default;
  // Waits for the next bytes of the body; nothing once it has ended.
  virtual Result<std::optional<bridge::Bytes>> next_chunk() = 0;
  // Stops the body; a read waiting for it fails.
  virtual void cancel() = 0;
};

// A body known whole in advance (a "data:" address; a status without a body).
class BufferedBody final : public ResponseBody {
 public:
  explicit BufferedBody(bridge::Bytes bytes = {}) : bytes_(std::move(bytes)), sent_(bytes_.empty()) {}
  Result<std::optional<bridge::Bytes>> next_chunk() override {
    if (sent_) return std::optional<bridge::Bytes>{};
    sent_ = true;
    return std::optional<bridge::Bytes>{std::move(bytes_)};
  }
  void cancel() override { sent_ = true; }

 private:
  bridge::Bytes bytes_;
  bool sent_;
};

}  // namespace sorv::http
