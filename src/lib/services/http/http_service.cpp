/*
 * Registers the five fetch commands and carries each request through two registries. `fetch`
 * checks and stores a PreparedRequest and answers its id. `fetch_send` starts it once and swaps it
 * for a response body under a new id, and `fetch_read_body` drains that body chunk by chunk. Every
 * transfer uses the one CurlShared, whose cookie store is loaded from a private jar at setup and
 * saved at shutdown, after running transfers are canceled and given up to kExitWait to end.
 */
#include "services/http/http_service.h"

#include <chrono>
#include <cstdint>

#include "app/app.h"
#include "bridge/scope.h"
#include "bridge/url.h"
#include "core/paths.h"
#include "services/factories.h"

namespace sorv::http {
namespace {

using nlohmann::json;

constexpr auto kExitWait = std::chrono::seconds(2);

// Responses with these statuses carry no body, so send cancels the transfer and hands back an
// empty body instead of waiting on one.
bool status_has_no_body(long status) {
  return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

Result<ResourceId> read_rid(const CommandCall& call) { return call.arguments().get<ResourceId>("rid"); }

json headers_json(const HeaderList& headers) {
  json list = json::array();
  for (const auto& [name, value] : headers) list.push_back({name, value});
  return list;
}

}  // namespace

std::string user_agent() { return std::string("sorv-http/") + SORV_VERSION; }

HttpService::HttpService() : shared_(std::make_shared<CurlShared>()) {
  add_command("fetch", [this](const CommandCall& c) { return fetch(c); });
  add_command("fetch_send", [this](const CommandCall& c) { return fetch_send(c); });
  add_command("fetch_read_body", [this](const CommandCall& c) { return fetch_read_body(c); });
  add_command("fetch_cancel", [this](const CommandCall& c) { return fetch_cancel(c); });
  add_command("fetch_cancel_body", [this](const CommandCall& c) { return fetch_cancel_body(c); });
}

HttpService::~HttpService() { shutdown(); }

Result<void> HttpService::setup(App& app) {
  // Without a local data folder the service still works, only without a jar.
  auto folder = paths::local_data_dir(app.context().config.identifier);
  if (folder && paths::ensure_private_dir(*folder)) (void)open_cookie_jar(*folder + "/.cookies");
  return ok();
}

void HttpService::on_exit(App&) { shutdown(); }

Result<void> HttpService::open_cookie_jar(const std::string& file) {
  auto prepared = prepare_cookie_file(file);
  if (!prepared) return prepared;
  // Assigned once the file is prepared, so a failed load still leaves the jar to be saved at
  // shutdown.
  cookie_file_ = file;
  return shared_->load_cookies(file);
}

void HttpService::shutdown() {
  // Runs from both on_exit and the destructor; the flag makes the second call do nothing.
  if (shut_down_) return;
  shut_down_ = true;
  for (auto& request : requests_.take_all()) {
    // Taking the request's mutex pairs with send: either send sees `canceled` and stops, or it has
    // already stored the transfer, which is canceled here.
    std::lock_guard lock(request->mutex);
    request->canceled = true;
    if (request->transfer) request->transfer->cancel();
  }
  for (auto& body : bodies_.take_all()) body->cancel();
  // The cookies are saved after at most kExitWait, whether or not every transfer has ended.
  shared_->wait_idle(kExitWait);
  if (cookie_file_) (void)shared_->save_cookies(*cookie_file_);
}

Result<bridge::Payload> HttpService::fetch(const CommandCall& call) {
  auto config = parse_fetch_config(call.arguments());
  if (!config) return config.error();
  auto request = std::make_shared<PreparedRequest>();
  auto url = bridge::parse_url(config.value().url);
  // A `data:` address is decoded here and answered from memory, skipping the scope check, header
  // filtering and the danger refusal.
  if (url && url->scheme == "data") {
    auto data = decode_data_url(config.value().url);
    if (!data) return data.error();
    request->data = std::move(data.value());
    request->outgoing.url = config.value().url;
  } else {
    if (url && url->scheme != "http" && url->scheme != "https")
      return make_error("scheme " + url->scheme + " not supported");
    if (auto allowed = bridge::check_http_url(call.scope(), config.value().url); !allowed)
      return allowed.error();
    if (config.value().danger) return make_error("dangerous settings used but are not enabled");
    auto headers = outgoing_headers(config.value().headers);
    if (!headers) return headers.error();
    request->outgoing.url = url->serialize();
    request->outgoing.config = std::move(config.value());
    request->outgoing.config.headers = std::move(headers.value());
    request->outgoing.origin = call.request.page_origin;
    request->outgoing.user_agent = user_agent();
  }
  return bridge::Payload::of_json(requests_.add(std::move(request)));
}

Result<ResponseHead> HttpService::send(PreparedRequest& request, std::shared_ptr<ResponseBody>& body) {
  std::shared_ptr<Transfer> transfer;
  {
    std::lock_guard lock(request.mutex);
    if (request.canceled) return make_error(kRequestCanceled);
    // The decoded bytes are moved out; the `sent` flag in fetch_send keeps this to a single use.
    if (request.data) {
      body = std::make_shared<BufferedBody>(std::move(request.data->bytes));
      return ResponseHead{200, "OK", request.outgoing.url, {{"content-type", request.data->media_type}}};
    }
    // The transfer is stored under the lock so a cancel can reach it. The lock is released before
    // wait_head, so fetch_cancel is not blocked while the head is awaited.
    transfer = request.transfer = Transfer::start(shared_, request.outgoing);
  }
  auto head = transfer->wait_head();
  if (!head) return head;
  if (status_has_no_body(head.value().status)) {
    transfer->cancel();
    body = std::make_shared<BufferedBody>();
  } else {
    body = transfer;
  }
  return head;
}

Result<bridge::Payload> HttpService::fetch_send(const CommandCall& call) {
  auto rid = read_rid(call);
  if (!rid) return rid.error();
  auto request = requests_.get(rid.value());
  if (!request) return request.error();
  {
    std::lock_guard lock(request.value()->mutex);
    // Checked and set under the lock, so of two concurrent sends of one id only the first proceeds
    // and the second gets invalid_resource.
    if (request.value()->sent) return invalid_resource(rid.value());
    request.value()->sent = true;
  }
  std::shared_ptr<ResponseBody> body;
  auto head = send(*request.value(), body);
  (void)requests_.take(rid.value());  // a request is sent once
  if (!head) return head.error();
  const ResponseHead& h = head.value();
  return bridge::Payload::of_json({{"status", h.status},
                                   {"statusText", h.status_text},
                                   {"url", h.url},
                                   {"headers", headers_json(h.headers)},
                                   {"rid", bodies_.add(std::move(body))}});
}

Result<bridge::Payload> HttpService::fetch_read_body(const CommandCall& call) {
  auto rid = read_rid(call);
  if (!rid) return rid.error();
  auto body = bodies_.get(rid.value());
  if (!body) return body.error();
  auto chunk = body.value()->next_chunk();
  if (!chunk) return chunk.error();
  // A chunk with no value marks the end and is answered with the single byte 1. Data chunks get a
  // trailing 0, so the last byte tells the page whether more follows.
  if (!chunk.value()) {
    (void)bodies_.take(rid.value());  // the end was answered: the body is released
    return bridge::Payload::of_bytes({1});
  }
  bridge::Bytes answer = std::move(*chunk.value());
  answer.push_back(0);
  return bridge::Payload::of_bytes(std::move(answer));
}

Result<bridge::Payload> HttpService::fetch_cancel(const CommandCall& call) {
  auto rid = read_rid(call);
  if (!rid) return rid.error();
  auto request = requests_.get(rid.value());
  if (!request) return request.error();
  std::lock_guard lock(request.value()->mutex);
  // The request stays registered, so a later fetch_send on it fails with kRequestCanceled.
  request.value()->canceled = true;
  if (request.value()->transfer) request.value()->transfer->cancel();
  return bridge::Payload::null();
}

Result<bridge::Payload> HttpService::fetch_cancel_body(const CommandCall& call) {
  auto rid = read_rid(call);
  if (!rid) return rid.error();
  // The body is taken out rather than looked up, so the id is no longer valid after a cancel.
  auto body = bodies_.take(rid.value());
  if (!body) return body.error();
  body.value()->cancel();
  return bridge::Payload::null();
}

}  // namespace sorv::http

namespace sorv {

std::unique_ptr<Service> make_http_service() { return std::make_unique<http::HttpService>(); }

}  // namespace sorv
