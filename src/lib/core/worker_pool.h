#pragma once
// The pool of worker threads on which bridge command bodies run. It grows when
// every worker is busy (a streamed HTTP body may hold one for a long time) and
// keeps a few idle threads for bursts of short calls; threads above the minimum
// end after a while without work.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace sorv {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t min_threads = 4, std::size_t max_threads = 64,
                      std::chrono::milliseconds idle_timeout = std::chrono::seconds(30));
  // Runs the tasks still queued, then joins every thread.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the task; an exception it throws is swallowed so the worker survives.
  void submit(std::function<void()> task);

  std::size_t thread_count() const;

 private:
  using ThreadList = std::list<std::thread>;

  void start_thread_locked();
  void worker_loop(ThreadList::iterator self);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  ThreadList threads_;
  std::vector<std::thread> retired_;  // ended by idleness, joined later by someone else
  std::size_t busy_ = 0;              // threads running a task
  std::size_t min_threads_;
  std::size_t max_threads_;
  std::chrono::milliseconds idle_timeout_;
  bool stopping_ = false;
};

}  // namespace sorv
