/*
 * Keeps one libcurl share handle whose cookie, DNS and TLS-session data is guarded by one mutex
 * per lock kind. The shared cookie store is loaded and saved through short-lived easy handles.
 * Running transfers are counted so shutdown can wait for them. libcurl's global setup runs once
 * per process, before the first share handle is made, and cookie files are kept owner-only both
 * when created and when saved.
 */
#include "services/http/curl_shared.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace sorv::http {
namespace {

// Shared by every CurlShared, so curl_global_init runs at most once per process however many
// instances are built.
std::once_flag g_curl_init;

struct EasyHandle {
  CURL* curl = curl_easy_init();
  ~EasyHandle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

Error system_error(const std::string& what, const std::string& file) {
  return make_error(what + " " + file + ": " + std::strerror(errno));
}

Result<void> write_all(int fd, const std::string& text, const std::string& file) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error("failed to write", file);
    done += static_cast<std::size_t>(n);
  }
  return ok();
}

}  // namespace

CurlShared::CurlShared() {
  std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  share_ = curl_share_init();
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShared::lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShared::unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CurlShared::~CurlShared() { curl_share_cleanup(share_); }

// Each lock kind has its own mutex, indexed by the curl_lock_data value. The access mode is
// ignored, so shared reads also lock exclusively.
void CurlShared::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<CurlShared*>(self)->locks_[static_cast<std::size_t>(data)].lock();
}

void CurlShared::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<CurlShared*>(self)->locks_[static_cast<std::size_t>(data)].unlock();
}

Result<void> CurlShared::load_cookies(const std::string& file) {
  EasyHandle easy;
  if (!easy.curl) return make_error("failed to create an HTTP client");
  curl_easy_setopt(easy.curl, CURLOPT_SHARE, share_);
  curl_easy_setopt(easy.curl, CURLOPT_COOKIEFILE, file.c_str());
  // RELOAD makes libcurl read the file named by CURLOPT_COOKIEFILE right away, into the share
  // handle's store, instead of at the next transfer.
  curl_easy_setopt(easy.curl, CURLOPT_COOKIELIST, "RELOAD");
  return ok();
}

Result<void> CurlShared::save_cookies(const std::string& file) const {
  EasyHandle easy;
  if (!easy.curl) return make_error("failed to create an HTTP client");
  curl_easy_setopt(easy.curl, CURLOPT_SHARE, share_);
  curl_slist* cookies = nullptr;
  // With the share attached, the list holds every cookie in the shared store as one
  // Netscape-format line each. The header line is added so the file reads back as a cookie file.
  curl_easy_getinfo(easy.curl, CURLINFO_COOKIELIST, &cookies);
  std::string text = "# Netscape HTTP Cookie File\n\n";
  for (auto* line = cookies; line; line = line->next) text += std::string(line->data) + "\n";
  curl_slist_free_all(cookies);

  // Written beside the jar and renamed over it, so a failed write never
  // leaves a truncated jar behind.
  std::string temp = file + ".tmp";
  // The mode given to open applies only when the file is created, so the fchmod after it also
  // makes a temporary file left from an earlier save owner-only.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return system_error("failed to open", temp);
  ::fchmod(fd, 0600);
  auto written = write_all(fd, text, temp);
  ::close(fd);
  if (!written) return written;
  if (::rename(temp.c_str(), file.c_str()) != 0) return system_error("failed to replace", file);
  return ok();
}

void CurlShared::transfer_started() {
  std::lock_guard lock(live_mutex_);
  ++live_transfers_;
}

void CurlShared::transfer_ended() {
  std::lock_guard lock(live_mutex_);
  --live_transfers_;
  live_changed_.notify_all();
}

bool CurlShared::wait_idle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(live_mutex_);
  // Returns false when the timeout passes with transfers still counted; the predicate also absorbs
  // spurious wakeups.
  return live_changed_.wait_for(lock, timeout, [this] { return live_transfers_ == 0; });
}

Result<void> prepare_cookie_file(const std::string& file) {
  // There is no O_TRUNC, so an existing jar keeps its cookies and only has its permissions
  // narrowed.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return system_error("failed to create", file);
  ::fchmod(fd, 0600);
  ::close(fd);
  return ok();
}

}  // namespace sorv::http
