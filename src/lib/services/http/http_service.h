#pragma once
// The HTTP service ("plugin:http|..."): requests that the page prepares,
// sends and reads body chunk by chunk, on libcurl, with a cookie jar that
// lasts between runs.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/service.h"
#include "services/http/curl_shared.h"
#include "services/http/fetch_config.h"
#include "services/http/resource_table.h"
#include "services/http/transfer.h"

namespace sorv::http {

// A request prepared by "fetch" and consumed by "fetch_send".
struct PreparedRequest {
  std::mutex mutex;
  bool canceled = false;
  bool sent = false;
  std::optional<DataUrl> data;  // a "data:" address, answered without the network
  OutgoingRequest outgoing;
  std::shared_ptr<Transfer> transfer;  // while it is being sent
};

class HttpService final : public Service {
 public:
  HttpService();
  ~HttpService() override;

  std::string_view name() const override { return "http"; }
  Result<void> setup(App& app) override;
  void on_exit(App& app) override;

  // The jar lives in `file`: created empty if missing, read now, written by shutdown().
  Result<void> open_cookie_jar(const std::string& file);
  // Cancels every request and body, waits briefly for the transfers to stop
  // and writes the cookie jar.
  void shutdown();

 private:
  Result<bridge::Payload> fetch(const CommandCall& call);
  Result<bridge::Payload> fetch_send(const CommandCall& call);
  Result<bridge::Payload> fetch_read_body(const CommandCall& call);
  Result<bridge::Payload> fetch_cancel(const CommandCall& call);
  Result<bridge::Payload> fetch_cancel_body(const CommandCall& call);

  Result<ResponseHead> send(PreparedRequest& request, std::shared_ptr<ResponseBody>& body);

  std::shared_ptr<CurlShared> shared_;
  std::atomic<ResourceId> next_rid_{1};
  ResourceTable<PreparedRequest> requests_{next_rid_};
  ResourceTable<ResponseBody> bodies_{next_rid_};
  std::optional<std::string> cookie_file_;
  bool shut_down_ = false;
};

// "sorv-http/<version>": the User-Agent of requests that bring none.
std::string user_agent();

}  // namespace sorv::http
