#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/app.h"
#include "app/fatal.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "services/single_instance/endpoint.h"
#include "services/single_instance/handover.h"
#include "services/single_instance/listener.h"
#include "services/single_instance/single_instance.h"

namespace sorv {
namespace {

using namespace single_instance;

std::optional<std::string> working_directory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

// The arguments as the program was started, its own path first.
std::vector<std::string> command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(text::to_valid_utf8(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
  return args;
}

// The pause between two tries to reach a running copy that holds the guard.
constexpr std::chrono::milliseconds kRetryPause{100};

class SingleInstanceService final : public Service {
 public:
  SingleInstanceService(SecondInstanceCallback callback, SingleInstanceOptions options)
      : callback_(std::move(callback)), options_(std::move(options)) {}

  std::string_view name() const override { return "single-instance"; }

  Result<void> setup(App& app) override {
    if (!options_.guard) return ok();
    const std::string& identifier = app.context().config.identifier;
    auto dir = options_.directory.empty() ? paths::runtime_dir(identifier) : options_.directory;
    // Without a private folder there is nowhere safe for a guard: run unguarded.
    if (!dir) return ok();
    endpoint_path_ = *dir + "/" + endpoint_name(identifier);
    lock_path_ = *dir + "/" + lock_name(identifier);
    Fd lock;
    switch (single_instance::try_lock(lock_path_, lock)) {
      case LockState::Acquired:
        listen(app, std::move(lock));
        break;
      case LockState::HeldElsewhere:
        second_copy(app);  // returns only when this copy became the running one
        break;
      case LockState::Unavailable:
        break;
    }
    return ok();
  }

  void on_exit(App&) override { listener_.reset(); }

 private:
  void listen(App& app, Fd lock) {
    ListenerOptions listening{endpoint_path_, lock_path_, options_.timeout};
    listener_ = std::make_unique<Listener>(
        std::move(listening), std::move(lock), [this, &app](Handover handover, std::function<void()> answer) {
          // The second copy waits for its answer until the callback has run.
          app.platform().post([this, &app, handover = std::move(handover), answer = std::move(answer)] {
            if (callback_) callback_(app, handover.args, handover.cwd);
            answer();
          });
        });
  }

  // While another copy holds the guard this copy never opens a window of its
  // own: it hands over as soon as the running copy's socket answers (a copy
  // still starting has none yet, one whose socket was deleted makes it
  // again), and takes the guard itself if the running copy ends meanwhile.
  void second_copy(App& app) {
    const auto deadline = std::chrono::steady_clock::now() + options_.reach_timeout;
    for (;;) {
      if (Fd peer = connect_to(endpoint_path_); peer.valid()) hand_over(app, peer);
      Fd lock;
      switch (single_instance::try_lock(lock_path_, lock)) {
        case LockState::Acquired:
          return listen(app, std::move(lock));
        case LockState::Unavailable:
          return;
        case LockState::HeldElsewhere:
          break;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        app.platform().cleanup();
        die_unrecoverable("another copy of the program is running but does not answer at " + endpoint_path_);
      }
      std::this_thread::sleep_for(kRetryPause);
    }
  }

  [[noreturn]] void hand_over(App& app, const Fd& peer) {
    std::string message = frame(kHandoverKind, handover_data(working_directory(), command_line()));
    char answer = 0;
    if (write_all(peer.get(), message, options_.timeout)) read_exact(peer.get(), &answer, 1, options_.timeout);
    app.platform().cleanup();
    std::fflush(nullptr);
    _exit(0);
  }

  SecondInstanceCallback callback_;
  SingleInstanceOptions options_;
  std::string endpoint_path_;
  std::string lock_path_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace

std::unique_ptr<Service> make_single_instance_service(SecondInstanceCallback on_second_instance,
                                                      SingleInstanceOptions options) {
  return std::make_unique<SingleInstanceService>(std::move(on_second_instance), std::move(options));
}

std::unique_ptr<Service> make_single_instance_service(SecondInstanceCallback on_second_instance) {
  return make_single_instance_service(std::move(on_second_instance), SingleInstanceOptions{});
}

}  // namespace sorv
