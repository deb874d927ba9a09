/*
 * Implements the reply that settles a deferred call once, a helper that waits for either kind of
 * handler, and the scope lookup of a call. All copies of a Reply share one State. That State's
 * destructor answers with a failure when no copy answered.
 */
#include "app/service.h"

#include <atomic>
#include <future>

#include "bridge/scope.h"

namespace sorv {

struct Reply::State {
  State(Sink s, std::string c) : sink(std::move(s)), command(std::move(c)) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  Sink sink;
  std::string command;
  std::atomic<bool> answered{false};

  void answer(Result<bridge::Payload> result) {
    // exchange lets only the first answer reach the sink, even when two threads answer at once.
    if (!answered.exchange(true)) sink(std::move(result));
  }
  ~State() { answer(make_error("command " + command + " failed")); }
};

Reply::Reply(Sink sink, std::string command)
    : state_(std::make_shared<State>(std::move(sink), std::move(command))) {}

void Reply::operator()(Result<bridge::Payload> result) const { state_->answer(std::move(result)); }

Result<bridge::Payload> run_and_wait(const CommandSpec& spec, const CommandCall& call) {
  if (spec.run) return spec.run(call);
  std::promise<Result<bridge::Payload>> answer;
  auto answered = answer.get_future();
  // get blocks until the reply is answered or its last copy is dropped, since the State's
  // destructor then answers a failure.
  spec.start(call, Reply([&answer](Result<bridge::Payload> result) { answer.set_value(std::move(result)); },
                         std::string(call.command)));
  return answered.get();
}

config::ScopeGrant CommandCall::scope() const {
  return bridge::collect_scope(context.access, service, grants);
}

}  // namespace sorv
