#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/app.h"
#include "core/paths.h"
#include "services/single_instance/endpoint.h"
#include "services/single_instance/handover.h"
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
    args.push_back(to_valid_utf8(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
  return args;
}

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
    switch (try_lock(*dir + "/" + lock_name(identifier), lock_)) {
      case LockState::Acquired:
        listen(app);
        break;
      case LockState::HeldElsewhere:
        hand_over(app);  // returns only when no running copy answers
        break;
      case LockState::Unavailable:
        break;
    }
    return ok();
  }

  void on_exit(App&) override {
    if (listener_.valid()) ::unlink(endpoint_path_.c_str());
  }

 private:
  void listen(App& app) {
    listener_ = listen_at(endpoint_path_);
    if (!listener_.valid()) return;
    app.platform().watch_readable(listener_.get(), [this, &app] { accept_pending(app); });
  }

  // The running copy is still starting (no socket yet) or already ending:
  // this copy goes on as an ordinary one.
  void hand_over(App& app) {
    Fd peer = connect_to(endpoint_path_);
    if (!peer.valid()) return;
    std::string message = frame(kHandoverKind, handover_data(working_directory(), command_line()));
    char answer = 0;
    if (write_all(peer.get(), message, options_.timeout))
      read_exact(peer.get(), &answer, 1, options_.timeout);
    app.platform().cleanup();
    std::fflush(nullptr);
    _exit(0);
  }

  void accept_pending(App& app) {
    for (;;) {
      Fd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client.valid()) return;
      serve(app, client.get());
    }
  }

  void serve(App& app, int fd) {
    // Another user's process must not be able to poke our window.
    if (!peer_is_same_user(fd)) return;
    unsigned char header_bytes[kFrameHeaderSize];
    if (!read_exact(fd, header_bytes, sizeof header_bytes, options_.timeout)) return;
    FrameHeader header = read_header(header_bytes);
    if (header.kind == kHandoverKind) {
      if (header.length > kMaxDataLength) return;
      std::string data(header.length, '\0');
      if (!read_exact(fd, data.data(), data.size(), options_.timeout)) return;
      Handover handover = parse_handover(data);
      if (callback_) callback_(app, handover.args, handover.cwd);
    }
    write_all(fd, std::string(1, kAnswer), options_.timeout);
  }

  SecondInstanceCallback callback_;
  SingleInstanceOptions options_;
  std::string endpoint_path_;
  Fd lock_;
  Fd listener_;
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
