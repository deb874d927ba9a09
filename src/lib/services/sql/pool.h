#pragma once
// A pool of connections to one database file, each with a thread of its own.
// Calls queue in the pool and each connection's thread takes the next one when
// it is free, so a caller never waits for a connection: a busy database keeps
// its calls in its own queue and holds no bridge worker. Connections open as
// calls need them, up to a limit; a call that no connection takes in time
// fails.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/payload.h"
#include "core/result.h"
#include "services/sql/connection.h"

namespace sorv::sql {

struct PoolSettings {
  std::size_t max_connections = 4;
  std::chrono::milliseconds acquire_timeout{30000};
};

class Pool {
 public:
  // One call for the pool: `run` on a connection's thread with the
  // connection, then `answer` with its result, once the connection is free
  // for the next call (so a caller that sends its next call at once finds it
  // free). When no connection takes the call in time, or a new one fails to
  // open, `answer` alone hears why.
  struct Call {
    std::function<Result<bridge::Payload>(Connection&)> run;
    std::function<void(Result<bridge::Payload>)> answer;
  };

  // Opens the first connection at once, so that a file that cannot be opened
  // is reported by the load and not by the first statement.
  static Result<std::shared_ptr<Pool>> open(std::string file, PoolSettings settings);
  // Runs the calls still queued, then closes every connection.
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Queues the call and returns at once; calls run in the order they came.
  void submit(Call call);
  std::size_t open_connections();

 private:
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    Call call;
    Clock::time_point deadline;
  };

  Pool(std::string file, PoolSettings settings);
  void start_connection_locked(std::unique_ptr<Connection> opened);
  // A connection's thread: opens it when not yet open, then serves the queue.
  void serve(std::unique_ptr<Connection> connection);
  // Watches the queue for a moment, unlocked, before the thread sleeps.
  void watch_queue(std::unique_lock<std::mutex>& lock);
  // Runs queued calls until the pool stops and nothing is left; the thread
  // counts as idle when it comes here.
  void serve_queue(std::unique_lock<std::mutex>& lock, Connection& connection);
  // Fails the calls whose wait has run out while every connection is busy.
  void keep_time();

  const std::string file_;
  const PoolSettings settings_;
  std::mutex mutex_;
  std::condition_variable queued_;  // for the connections' threads
  std::condition_variable timing_;  // for the time keeper
  std::deque<Waiting> queue_;
  std::vector<std::thread> threads_;
  std::size_t connections_ = 0;               // open or opening
  std::size_t opening_ = 0;                   // each takes a call once it is open
  std::size_t idle_ = 0;                      // open connections without a call
  std::size_t watching_ = 0;                  // idle threads watching the queue, awake
  std::atomic<std::size_t> queued_count_{0};  // queue_.size(), read unlocked while watching
  bool stopping_ = false;
  std::thread time_keeper_;
};

}  // namespace sorv::sql
