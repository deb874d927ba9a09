/*
 * Runs one HTTP exchange on a detached thread. start() hands the thread its own shared pointer,
 * run() builds a libcurl easy handle with configure() and performs it, and libcurl's callbacks
 * feed on_header() and on_body(). The transfer thread and the page's reading thread share the
 * head, the body queue, the error and the done and canceled flags under mutex_, and each change is
 * signalled on changed_. The head is published once: at the blank line of a final non-3xx
 * response, at the first body byte, or at a successful end. The caller waits on wait_head(), then
 * calls next_chunk() until it yields nothing; cancel() may come from any thread at any time.
 */
#include "services/http/transfer.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "core/text.h"

namespace sorv::http {
namespace {

// Used when the config gives no max_redirections; a value of 0 or less turns following off
// entirely.
constexpr long kDefaultRedirectLimit = 20;

// Every 3xx counts, 304 included, so on_header never publishes a 3xx head; it waits for a body
// byte or for finish().
bool is_redirect(long status) { return status >= 300 && status < 400; }

// Example: "patch" goes out as "PATCH", but "custom" stays "custom", so a nonstandard method is
// sent exactly as the page wrote it.
std::string upper_standard_method(const std::string& method) {
  // Like the browsers, only the standard methods are normalised to upper case.
  std::string upper = method;
  for (auto& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const char* standard : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT", "PATCH"})
    if (upper == standard) return upper;
  return method;
}

// Config header names may be in any case; each is lowered before comparing, so `name` must already
// be lower case.
bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return text::ascii_lower(h.first) == name; });
}

}  // namespace

Transfer::Transfer(std::shared_ptr<CurlShared> shared, OutgoingRequest request)
    : shared_(std::move(shared)), request_(std::move(request)) {}

Transfer::~Transfer() = default;

// The thread's lambda holds a shared pointer, so the transfer stays alive until run() returns even
// if every outside owner lets go. transfer_started() here pairs with transfer_ended() at the end
// of run().
std::shared_ptr<Transfer> Transfer::start(std::shared_ptr<CurlShared> shared, OutgoingRequest request) {
  auto transfer = std::make_shared<Transfer>(std::move(shared), std::move(request));
  transfer->shared_->transfer_started();
  std::thread([self = transfer] { self->run(); }).detach();
  return transfer;
}

// Returns the header list the handle points at; it must outlive curl_easy_perform, and run() frees
// it after cleanup. error_buffer must likewise stay valid while the handle is in use.
curl_slist* Transfer::configure(CURL* curl, char* error_buffer) {
  const FetchConfig& config = request_.config;
  curl_easy_setopt(curl, CURLOPT_URL, request_.url.c_str());
  curl_easy_setopt(curl, CURLOPT_SHARE, shared_->handle());
  curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine, on the shared jar
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Only http and https are allowed, for the first request and for every redirect.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 64L * 1024);
  // Keeps a proxy's CONNECT reply out of the header callback, so on_header does not take the
  // proxy's status line for the response.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  std::string method = upper_standard_method(config.method);
  // GET and HEAD send no body even when config.data is set; every other method sends the data
  // through POSTFIELDS.
  if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    // POST needs no custom verb; any other method overrides the verb while keeping the POSTFIELDS
    // body. Example: "put" arrives here as "PUT".
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    static const char kEmpty[] = "";
    const char* body =
        config.data && !config.data->empty() ? reinterpret_cast<const char*>(config.data->data()) : kEmpty;
    // The explicit size lets a body containing zero bytes go out whole. POSTFIELDS does not copy
    // the data, so it must live until the perform ends, which request_ guarantees.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(config.data ? config.data->size() : 0));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
  }

  curl_slist* list = nullptr;
  // An empty value is written as "Name;", libcurl's form for sending a header with no value;
  // "Name:" alone would remove the header instead.
  for (const auto& [name, value] : config.headers)
    list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
  // Origin is always added, whatever the page gave.
  list = curl_slist_append(list, ("Origin: " + request_.origin).c_str());
  // libcurl would otherwise add a form content type and "Expect: 100-continue"
  // that the page never asked for.
  if (!has_header(config.headers, "content-type")) list = curl_slist_append(list, "Content-Type:");
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // A page-given User-Agent is already in the header list, so the default is set only when no
  // header of that name exists, in any case.
  if (!has_header(config.headers, "user-agent"))
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request_.user_agent.c_str());

  // Example: max_redirections 0 turns following off and a 3xx response reaches the page as is;
  // with none given, up to 20 redirects are followed.
  long redirects = config.max_redirections.value_or(kDefaultRedirectLimit);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, redirects > 0 ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, redirects);
  // Without a configured value libcurl keeps its own connect timeout.
  if (config.connect_timeout_ms)
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, *config.connect_timeout_ms);

  auto scheme = text::ascii_lower(request_.url.substr(0, request_.url.find(':')));
  if (config.proxy) {
    // A proxy is set only when the setting has one for this scheme; otherwise the proxy options
    // are left untouched.
    if (const ProxySetting* proxy = config.proxy->for_scheme(scheme)) {
      curl_easy_setopt(curl, CURLOPT_PROXY, proxy->url.c_str());
      if (!proxy->no_proxy.empty()) curl_easy_setopt(curl, CURLOPT_NOPROXY, proxy->no_proxy.c_str());
      if (proxy->basic_auth) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->basic_auth->first.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->basic_auth->second.c_str());
      }
    }
  }

  // Each callback gets `this` as its user pointer, and the thunks turn it back into the Transfer.
  // NOPROGRESS must be 0, or the progress callback, which lets cancel() stop a transfer that is
  // not receiving bytes, never runs.
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::header_thunk);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::write_thunk);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progress_thunk);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  return list;
}

// error_buffer sits on this thread's stack for the whole perform and for finish(). A cancel() that
// lands before the perform skips it with the aborted code, and a failed curl_easy_init reaches
// finish() with CURLE_FAILED_INIT and no handle.
void Transfer::run() {
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* curl = curl_easy_init();
  CURLcode code = CURLE_FAILED_INIT;
  curl_slist* list = nullptr;
  if (curl) {
    curl_ = curl;
    list = configure(curl, error_buffer);
    code = canceled_ ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(curl);
  }
  // finish() runs before curl_ is cleared, so publish_head_locked can still read the effective URL
  // from the handle.
  finish(code, error_buffer);
  curl_ = nullptr;
  if (curl) curl_easy_cleanup(curl);
  curl_slist_free_all(list);
  // Called last, after the handle and the header list are freed, pairing with transfer_started()
  // in start().
  shared_->transfer_ended();
}

// The caller holds mutex_. The standard phrase wins over the server's: 200 "Fine" shows "OK",
// while 299 "Custom" keeps "Custom". The pending headers are moved out, so this must run once per
// transfer; head_ready_ guards that.
void Transfer::publish_head_locked() {
  head_.status = pending_status_;
  std::string_view reason = reason_phrase(pending_status_);
  head_.status_text = reason.empty() ? pending_reason_ : std::string(reason);
  head_.headers = std::move(pending_headers_);
  char* url = nullptr;
  curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &url);
  head_.url = url ? url : request_.url;
  head_ready_ = true;
  changed_.notify_all();
}

// libcurl calls this once per header line, status lines of interim 1xx answers and of each
// followed redirect included. The pending_ fields collect the current response until its blank
// line; returning size lets the transfer go on.
std::size_t Transfer::on_header(const char* data, std::size_t size) {
  if (head_ready_) return size;  // trailers
  std::string_view line = text::trim(std::string_view(data, size), "\r\n");
  if (line.starts_with("HTTP/")) {
    // A new response begins (after an interim answer or a redirect).
    auto space = line.find(' ');
    // Example: "HTTP/1.1 404 Not Found" gives status 404 and reason "Not Found"; "HTTP/2 200"
    // gives 200 and an empty reason, since the text after the code is 4 characters or fewer.
    std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
    pending_status_ = std::strtol(std::string(rest.substr(0, 3)).c_str(), nullptr, 10);
    pending_reason_ = rest.size() > 4 ? std::string(rest.substr(4)) : "";
    pending_headers_.clear();
    pending_complete_ = false;
  } else if (line.empty()) {
    // A 1xx head ends here too but is not complete; the next status line starts over.
    pending_complete_ = pending_status_ >= 200;
    // A redirect may still be followed: its head is the answer only if its
    // body or the transfer's end comes next.
    if (pending_complete_ && !is_redirect(pending_status_)) {
      std::lock_guard lock(mutex_);
      publish_head_locked();
    }
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = text::trim(line.substr(colon + 1));
    pending_headers_.emplace_back(text::ascii_lower(line.substr(0, colon)), std::string(value));
  }
  return size;
}

// Runs on the transfer thread for each piece of body. The first piece publishes the head that is
// still held, which is how a 3xx response that libcurl does not follow reaches the page.
std::size_t Transfer::on_body(const char* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  if (!head_ready_) publish_head_locked();
  // Back-pressure: the wait keeps libcurl inside the callback, so nothing more is read from the
  // connection until next_chunk() brings the queue below kQueueLimit or cancel() wakes it. A
  // single piece may push the total past the limit.
  changed_.wait(lock, [this] { return queued_bytes_ < kQueueLimit || canceled_; });
  if (canceled_) return 0;  // aborts the transfer
  queue_.emplace_back(reinterpret_cast<const std::uint8_t*>(data),
                      reinterpret_cast<const std::uint8_t*>(data) + size);
  queued_bytes_ += size;
  changed_.notify_all();
  return size;
}

// On failure a cancel wins over libcurl's message, and the error buffer's detail wins over the
// generic text for the code. On success a head never published, as for a 3xx with no body, is
// published now. done_ wakes every waiter, so no reader blocks past the transfer's end.
void Transfer::finish(CURLcode code, const char* error_buffer) {
  std::lock_guard lock(mutex_);
  if (code != CURLE_OK) {
    error_ = canceled_ ? kRequestCanceled : (error_buffer[0] ? error_buffer : curl_easy_strerror(code));
  } else if (!head_ready_ && curl_) {
    publish_head_locked();
  }
  done_ = true;
  changed_.notify_all();
}

// A canceled transfer fails here even when its head has already arrived.
Result<ResponseHead> Transfer::wait_head() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return head_ready_ || done_; });
  if (canceled_) return make_error(kRequestCanceled);
  if (!head_ready_) return make_error(error_.empty() ? kRequestCanceled : error_);
  return head_;
}

// Queued pieces are joined into one chunk up to kChunkLimit. Example: pieces of 600, 300 and 200
// KiB give a 900 KiB chunk and leave 200 KiB queued; the first piece is always taken whole, even
// above the limit. Cancel fails the read at once, but any other error surfaces only after the
// queue is empty.
Result<std::optional<bridge::Bytes>> Transfer::next_chunk() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !queue_.empty() || done_ || canceled_; });
  if (canceled_) return make_error(kRequestCanceled);
  if (queue_.empty()) {
    if (!error_.empty()) return make_error(error_);
    return std::optional<bridge::Bytes>{};
  }
  bridge::Bytes chunk = std::move(queue_.front());
  queue_.pop_front();
  while (!queue_.empty() && chunk.size() + queue_.front().size() <= kChunkLimit) {
    chunk.insert(chunk.end(), queue_.front().begin(), queue_.front().end());
    queue_.pop_front();
  }
  // The count is rebuilt from what remains, and the notify wakes an on_body waiting for room.
  queued_bytes_ = 0;
  for (const auto& piece : queue_) queued_bytes_ += piece.size();
  changed_.notify_all();
  return std::optional<bridge::Bytes>{std::move(chunk)};
}

// Callable from any thread and more than once. It wakes on_body and both readers; the progress
// callback then stops the perform, and finish() reports the cancel.
void Transfer::cancel() {
  std::lock_guard lock(mutex_);
  canceled_ = true;
  changed_.notify_all();
}

// libcurl gives the byte count as size times n.
std::size_t Transfer::header_thunk(char* data, std::size_t size, std::size_t n, void* self) {
  return static_cast<Transfer*>(self)->on_header(data, size * n);
}

std::size_t Transfer::write_thunk(char* data, std::size_t size, std::size_t n, void* self) {
  return static_cast<Transfer*>(self)->on_body(data, size * n);
}

// Reads canceled_ without the mutex, since it is atomic. Returning 1 aborts the perform with
// CURLE_ABORTED_BY_CALLBACK, even when no bytes are flowing.
int Transfer::progress_thunk(void* self, long long, long long, long long, long long) {
  return static_cast<Transfer*>(self)->canceled_ ? 1 : 0;
}

}  // namespace sorv::http
