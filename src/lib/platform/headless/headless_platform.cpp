// The development-mode platform: a task queue drained on the thread that
// calls run(), fd watches on poll threads, and windows that are only fields.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/headless/headless_window.h"
#include "platform/platform.h"

namespace sorv::platform {
namespace {

// Watches one descriptor on its own thread. After reporting readiness it waits
// until the loop has run the callback, so unread data is reported once, not
// over and over while the task is still queued. The queued task shares the
// watch's state, so a watch that ends first leaves nothing dangling.
class FdWatch {
 public:
  FdWatch(int fd, std::function<void()> on_readable, std::function<void(std::function<void()>)> post)
      : fd_(fd), state_(std::make_shared<State>()), post_(std::move(post)) {
    state_->on_readable = std::move(on_readable);
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { loop(); });
  }
  ~FdWatch() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->handled.notify_all();
    if (wake_[1] >= 0) [[maybe_unused]]
      auto n = ::write(wake_[1], "x", 1);
    thread_.join();
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }
  FdWatch(const FdWatch&) = delete;
  FdWatch& operator=(const FdWatch&) = delete;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable handled;
    bool pending = false, stopping = false;
    std::function<void()> on_readable;
  };

  void loop() {
    while (true) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int n = ::poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
      if (n < 0) continue;
      if (fds[1].revents != 0 || (fds[0].revents & POLLNVAL)) return;
      // A closed peer without data left is reported once, then the watch ends.
      bool last = (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN);
      if (!report_and_wait() || last) return;
    }
  }

  bool report_and_wait() {
    std::unique_lock lock(state_->mutex);
    if (state_->stopping) return false;
    state_->pending = true;
    post_([state = state_] {
      {
        std::lock_guard check(state->mutex);
        if (state->stopping) return;
      }
      state->on_readable();
      std::lock_guard done(state->mutex);
      state->pending = false;
      state->handled.notify_all();
    });
    state_->handled.wait(lock, [this] { return !state_->pending || state_->stopping; });
    return !state_->stopping;
  }

  int fd_;
  int wake_[2] = {-1, -1};
  std::shared_ptr<State> state_;
  std::function<void(std::function<void()>)> post_;
  std::thread thread_;
};

class HeadlessPlatform final : public Platform {
 public:
  ~HeadlessPlatform() override {
    watches_.clear();  // joins the poll threads before the queue goes away
  }

  Result<Window*> create_window(const config::WindowSettings& settings, WindowHost) override {
    windows_.push_back(std::make_unique<HeadlessWindow>(settings));
    return static_cast<Window*>(windows_.back().get());
  }

  Window* find_window(std::string_view label) override {
    for (auto& w : windows_)
      if (w->label() == label) return w.get();
    return nullptr;
  }

  Result<void> create_tray(TraySettings) override { return ok(); }
  std::vector<MonitorRect> monitors() const override { return {}; }

  int run(std::function<void()> on_ready) override {
    std::unique_lock lock(mutex_);
    running_ = true;
    exit_requested_ = false;
    if (on_ready) tasks_.push_front(std::move(on_ready));
    while (true) {
      wake_.wait(lock, [this] { return exit_requested_ || !tasks_.empty(); });
      if (exit_requested_) break;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
    running_ = false;
    return exit_code_;
  }

  void post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  void watch_readable(int fd, std::function<void()> on_readable) override {
    watches_.push_back(std::make_unique<FdWatch>(fd, std::move(on_readable),
                                                 [this](std::function<void()> t) { post(std::move(t)); }));
  }

  Result<void> request_exit(int code) override {
    {
      std::lock_guard lock(mutex_);
      if (!running_) return make_error("the event loop is not running");
      exit_requested_ = true;
      exit_code_ = code;
    }
    wake_.notify_one();
    return ok();
  }

  void cleanup() override {
    for (auto& w : windows_) (void)w->hide();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false, exit_requested_ = false;
  int exit_code_ = 0;
  std::vector<std::unique_ptr<HeadlessWindow>> windows_;
  std::vector<std::unique_ptr<FdWatch>> watches_;
};

}  // namespace

std::unique_ptr<Platform> make_headless_platform() { return std::make_unique<HeadlessPlatform>(); }

}  // namespace sorv::platform
