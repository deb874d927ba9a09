#pragma once
// What the HTTP service's transfers share: one libcurl share handle (cookies,
// name lookups, TLS sessions) and the count of transfers still running, so
// exit work can wait for them before the share handle goes away.

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "core/result.h"

namespace sorv::http {

class CurlShared {
 public:
  CurlShared();
  ~CurlShared();
  CurlShared(const CurlShared&) = delete;
  CurlShared& operator=(const CurlShared&) = delete;

  CURLSH* handle() const { return share_; }

  // The cookie jar is a Netscape cookie file. Loading adds its cookies to the
  // shared store; saving writes the whole store, readable by the owner only,
  // since cookies are credentials.
  Result<void> load_cookies(const std::string& file);
  Result<void> save_cookies(const std::string& file) const;

  void transfer_started();
  void transfer_ended();
  // Whether every transfer has ended within `timeout`.
  bool wait_idle(std::chrono::milliseconds timeout);

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  std::mutex live_mutex_;
  std::condition_variable live_changed_;
  int live_transfers_ = 0;
};

// Creates the cookie file empty (owner-only) when it is missing, and makes an
// existing one owner-only.
Result<void> prepare_cookie_file(const std::string& file);

}  // namespace sorv::http
