#pragma once
// A shell service: one bridge name, a table of commands, and hooks into the
// application's life (set-up while the application is built, window creation
// and events, exit work).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/arguments.h"
#include "bridge/payload.h"
#include "config/access.h"
#include "config/context.h"
#include "core/result.h"
#include "platform/window.h"

namespace sorv {

class App;

// One call as a command handler sees it: the request, the grants that let it
// through, and the context.
struct CommandCall {
  const bridge::InvokeRequest& request;
  std::string_view service;
  std::string_view command;
  const std::vector<config::CommandGrant>& grants;
  const config::ShellContext& context;

  // The scope this call may reach: the command scopes its grants name plus the
  // service's global scope.
  config::ScopeGrant scope() const;
  // The JSON argument object (null when the body is raw bytes).
  const nlohmann::json& args() const { return request.body.json; }
  // The same, through the one argument reader.
  bridge::Arguments arguments() const { return bridge::Arguments(args(), command); }
};

using CommandHandler = std::function<Result<bridge::Payload>(const CommandCall&)>;

// The answer of a call that its handler finishes later, on a thread of its
// own choosing. Only the first answer counts; a reply whose last copy is
// dropped unanswered answers "command <name> failed", so every call settles.
class Reply {
 public:
  using Sink = std::function<void(Result<bridge::Payload>)>;
  Reply(Sink sink, std::string command);
  void operator()(Result<bridge::Payload> result) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A handler that hands the call on and returns at once, so that a call which
// has to wait (for a database connection) does not hold a bridge worker. It
// must copy what it needs from the call: the call ends when it returns.
using DeferredHandler = std::function<void(const CommandCall&, Reply)>;

// Where a command runs. Most run on a bridge worker. One that only reads its
// arguments and answers from memory, or hands the call on at once (as SQL
// hands it to a connection's thread), may run on the thread that received the
// call: a small call is then spared the hop to a worker and back. It must
// never wait: that thread may be the window's event loop.
enum class Runs { OnWorker, WhereReceived };

struct CommandSpec {
  std::string name;
  CommandHandler run;     // answers before it returns, or
  DeferredHandler start;  // answers through its Reply
  Runs runs = Runs::OnWorker;
};

// Runs the command and waits for its answer, however the handler gives it:
// for callers outside the bridge (tests, benchmarks).
Result<bridge::Payload> run_and_wait(const CommandSpec& spec, const CommandCall& call);

class Service {
 public:
  virtual ~Service() = default;

  virtual std::string_view name() const = 0;

  // Runs while the application is built, in registration order.
  virtual Result<void> setup(App&) { return ok(); }
  // Scripts that this service injects into every page.
  virtual std::vector<std::string> page_scripts() const { return {}; }
  // Event-loop thread only.
  virtual void on_window_created(App&, platform::Window&) {}
  virtual void on_window_event(App&, platform::Window&, const platform::WindowEvent&) {}
  // Exit work (saving files); runs once, in registration order.
  virtual void on_exit(App&) {}

  const CommandSpec* find_command(std::string_view command) const {
    for (const auto& c : commands_)
      if (c.name == command) return &c;
    return nullptr;
  }
  const std::vector<CommandSpec>& commands() const { return commands_; }

 protected:
  void add_command(std::string command, CommandHandler handler, Runs runs = Runs::OnWorker) {
    commands_.push_back({std::move(command), std::move(handler), nullptr, runs});
  }
  void add_deferred_command(std::string command, DeferredHandler handler, Runs runs = Runs::OnWorker) {
    commands_.push_back({std::move(command), nullptr, std::move(handler), runs});
  }

 private:
  std::vector<CommandSpec> commands_;
};

// A service with no commands and no hooks: a placeholder for a bridge name.
class EmptyService final : public Service {
 public:
  explicit EmptyService(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }

 private:
  std::string name_;
};

}  // namespace sorv
