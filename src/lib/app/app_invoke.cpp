// The bridge dispatcher: every call from a page passes here, is checked
// against the grants, and runs on a worker thread, or at once when its
// command may run where the call arrived.
#include <exception>

#include "app/app.h"
#include "bridge/acl.h"
#include "bridge/wire.h"

namespace sorv {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
// The largest JSON body that is parsed where the call arrived: a few tens of
// microseconds at most, which the window's event loop does not feel.
constexpr std::size_t kBodyParsedWhereReceived = 16 * 1024;

bridge::InvokeResponse not_found(std::string_view name) {
  return bridge::InvokeResponse::failure("Command " + std::string(name) + " not found");
}

}  // namespace

void App::invoke(bridge::InvokeRequest request, Responder respond) {
  const std::string& name = request.command;
  if (name.rfind(kPluginPrefix, 0) != 0) {
    // Application commands are not checked against the grants.
    if (!command_handler_ || !command_handler_(request, respond)) respond(not_found(name));
    return;
  }
  std::string_view rest = std::string_view(name).substr(kPluginPrefix.size());
  std::size_t bar = rest.find('|');
  std::string service_name(rest.substr(0, bar));
  std::string command(bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1));

  auto found =
      bridge::find_grants(context_.access, name, request.window_label, request.webview_label, request.origin);
  if (!found) return respond(bridge::InvokeResponse::failure("Command " + name + " not allowed by ACL"));
  std::vector<config::CommandGrant> grants = std::move(*found);
  Service* target = service(service_name);
  const CommandSpec* spec = target == nullptr ? nullptr : target->find_command(command);
  if (spec == nullptr) return respond(not_found(command));

  if (spec->runs == Runs::WhereReceived && request.body.raw.size() <= kBodyParsedWhereReceived) {
    if (auto decoded = bridge::wire::decode_body(request.body); !decoded)
      return respond(bridge::InvokeResponse::failure(decoded.error().message));
    return run_command(*spec, request, service_name, command, grants, respond);
  }
  workers_.submit([this, spec, request = std::move(request), service_name = std::move(service_name),
                   command = std::move(command), grants = std::move(grants),
                   respond = std::move(respond)]() mutable {
    // Parsed here rather than on the thread that received the call: a large
    // body would otherwise hold up the window's event loop.
    if (auto decoded = bridge::wire::decode_body(request.body); !decoded)
      return respond(bridge::InvokeResponse::failure(decoded.error().message));
    run_command(*spec, request, service_name, command, grants, respond);
  });
}

void App::run_command(const CommandSpec& spec, const bridge::InvokeRequest& request, std::string_view service,
                      std::string_view command, const std::vector<config::CommandGrant>& grants,
                      const Responder& respond) const {
  CommandCall call{request, service, command, grants, context_};
  if (spec.start) {
    Reply reply(
        [respond](Result<bridge::Payload> result) {
          respond(result ? bridge::InvokeResponse::success(std::move(result).value())
                         : bridge::InvokeResponse::failure(result.error().message));
        },
        std::string(command));
    // Once the handler has passed the reply on, a throw answers nothing more:
    // only the first answer counts.
    try {
      spec.start(call, reply);
    } catch (const std::exception& e) {
      reply(make_error(e.what()));
    } catch (...) {
      reply(make_error("command " + std::string(command) + " failed"));
    }
    return;
  }
  // A handler that throws still answers the page: every call must settle.
  std::optional<bridge::InvokeResponse> response;
  try {
    auto result = spec.run(call);
    response = result ? bridge::InvokeResponse::success(std::move(result).value())
                      : bridge::InvokeResponse::failure(result.error().message);
  } catch (const std::exception& e) {
    response = bridge::InvokeResponse::failure(e.what());
  } catch (...) {
    response = bridge::InvokeResponse::failure("command " + std::string(command) + " failed");
  }
  respond(std::move(*response));
}

}  // namespace sorv
