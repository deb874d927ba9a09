// The elastic worker pool: it grows while every worker is busy, stops at its
// ceiling, shrinks back after idleness, survives throwing tasks and drains
// its queue when destroyed.
#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace sorv {
namespace {

using namespace std::chrono_literals;

// Holds every task that enters it until released.
class Gate {
 public:
  void enter() {
    std::unique_lock lock(mutex_);
    ++inside_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --inside_;
  }
  bool wait_inside(int n, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return inside_ >= n; });
  }
  int inside() {
    std::lock_guard lock(mutex_);
    return inside_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  bool open_ = false;
};

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

TEST(WorkerPool, GrowsWhileEveryWorkerIsBusy) {
  WorkerPool pool(4, 64);
  EXPECT_EQ(pool.thread_count(), 4u);
  Gate gate;
  for (int i = 0; i < 20; ++i) pool.submit([&gate] { gate.enter(); });
  // A long-running call (a streamed body) must not hold up the others.
  EXPECT_TRUE(gate.wait_inside(20));
  EXPECT_EQ(pool.thread_count(), 20u);
  gate.open();
}

TEST(WorkerPool, StopsGrowingAtItsCeilingAndQueuesTheRest) {
  WorkerPool pool(2, 5);
  Gate gate;
  std::atomic<int> done{0};
  for (int i = 0; i < 12; ++i)
    pool.submit([&] {
      gate.enter();
      ++done;
    });
  // The pool grows only while work is handed to it, so its size is settled
  // once every submit has returned; with all of it busy, nothing more starts.
  EXPECT_EQ(pool.thread_count(), 5u);
  EXPECT_TRUE(gate.wait_inside(5));
  EXPECT_EQ(gate.inside(), 5);
  EXPECT_EQ(pool.thread_count(), 5u);
  gate.open();
  EXPECT_TRUE(eventually([&] { return done == 12; }));
}

TEST(WorkerPool, ShrinksBackToItsMinimumWhenIdle) {
  WorkerPool pool(2, 16, 50ms);
  Gate gate;
  for (int i = 0; i < 8; ++i) pool.submit([&gate] { gate.enter(); });
  ASSERT_TRUE(gate.wait_inside(8));
  gate.open();
  EXPECT_TRUE(eventually([&] { return pool.thread_count() == 2; }));
  // And still runs work afterwards.
  std::atomic<bool> ran{false};
  pool.submit([&] { ran = true; });
  EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

TEST(WorkerPool, AThrowingTaskLeavesTheWorkerAlive) {
  WorkerPool pool(1, 1);
  std::atomic<int> ran{0};
  pool.submit([] { throw std::runtime_error("boom"); });
  pool.submit([] { throw 42; });
  pool.submit([&] { ++ran; });
  EXPECT_TRUE(eventually([&] { return ran == 1; }));
}

TEST(WorkerPool, DestructionRunsWhatIsStillQueued) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(1, 1);
    for (int i = 0; i < 50; ++i)
      pool.submit([&] {
        std::this_thread::sleep_for(1ms);
        ++ran;
      });
  }
  EXPECT_EQ(ran, 50);
}

}  // namespace
}  // namespace sorv
