#pragma once
// The pool of worker threads on which bridge command bodies run. It grows when
// every worker is busy (a streamed HTTP body may hold one for a long time) and
// keeps a few idle threads for bursts of short calls.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorv {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t min_threads = 4, std::size_t max_threads = 64);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

 private:
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  bool stopping_ = false;
};

}  // namespace sorv
