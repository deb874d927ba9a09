#include "core/worker_pool.h"

#include <algorithm>
#include <iterator>

namespace sorv {

WorkerPool::WorkerPool(std::size_t min_threads, std::size_t max_threads,
                       std::chrono::milliseconds idle_timeout)
    : min_threads_(std::max<std::size_t>(1, min_threads)),
      max_threads_(std::max(max_threads, std::max<std::size_t>(1, min_threads))),
      idle_timeout_(idle_timeout) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < min_threads_; ++i) start_thread_locked();
}

WorkerPool::~WorkerPool() {
  std::vector<std::thread> retired;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Once stopping_ is set no worker touches threads_ any more, so it can be
  // walked without the lock.
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  {
    std::lock_guard lock(mutex_);
    retired.swap(retired_);
  }
  for (auto& t : retired)
    if (t.joinable()) t.join();
}

void WorkerPool::submit(std::function<void()> task) {
  std::vector<std::thread> retired;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // Every worker that is not running a task (idle, or still starting) will
    // take one queued task; only when the queue outruns them does a new thread
    // pay off.
    if (!stopping_ && queue_.size() > threads_.size() - busy_ && threads_.size() < max_threads_)
      start_thread_locked();
    retired.swap(retired_);
  }
  wake_.notify_one();
  for (auto& t : retired)
    if (t.joinable()) t.join();
}

std::size_t WorkerPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WorkerPool::start_thread_locked() {
  threads_.emplace_back();
  auto self = std::prev(threads_.end());
  // The new thread only reads `self` under the lock, which the caller holds
  // until the assignment below is done.
  *self = std::thread([this, self] { worker_loop(self); });
}

void WorkerPool::worker_loop(ThreadList::iterator self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      auto task = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
      lock.unlock();
      try {
        task();
      } catch (...) {
        // A task reports its own failures; the pool only has to outlive them.
      }
      task = nullptr;  // release captures before taking the lock again
      lock.lock();
      --busy_;
      continue;
    }
    if (stopping_) return;
    bool woken = wake_.wait_for(lock, idle_timeout_, [this] { return stopping_ || !queue_.empty(); });
    if (!woken && threads_.size() > min_threads_) {
      retired_.push_back(std::move(*self));
      threads_.erase(self);
      return;
    }
  }
}

}  // namespace sorv
