#include "services/sql/pool.h"

namespace sorv::sql {

namespace {

Error timed_out() { return make_error("pool timed out while waiting for an open connection"); }

// Waking a sleeping thread costs more than a short statement takes, so a
// connection that has just answered watches the queue for a moment before it
// sleeps: the next call of a pull that writes thousands of rows, one call at a
// time, then finds it awake.
constexpr auto kSpin = std::chrono::microseconds(50);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

Pool::Pool(std::string file, PoolSettings settings) : file_(std::move(file)), settings_(settings) {
  time_keeper_ = std::thread([this] { keep_time(); });
}

Result<std::shared_ptr<Pool>> Pool::open(std::string file, PoolSettings settings) {
  if (settings.max_connections == 0) settings.max_connections = 1;
  auto first = Connection::open(file);
  if (!first) return first.error();
  std::shared_ptr<Pool> pool(new Pool(std::move(file), settings));
  std::lock_guard lock(pool->mutex_);
  pool->start_connection_locked(std::move(first).value());
  return pool;
}

Pool::~Pool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  timing_.notify_all();
  // The connections' threads drain the queue before they end; no thread adds
  // to threads_ once stopping_ is set.
  for (auto& thread : threads_) thread.join();
  time_keeper_.join();
}

void Pool::submit(Call call) {
  std::unique_lock lock(mutex_);
  queue_.push_back({std::move(call), Clock::now() + settings_.acquire_timeout});
  queued_count_.store(queue_.size(), std::memory_order_release);
  const bool first_in_line = queue_.size() == 1;
  // Each thread that watches the queue takes one call without a wake-up.
  const bool wake = queue_.size() > watching_;
  if (queue_.size() > idle_ + opening_ && connections_ < settings_.max_connections)
    start_connection_locked(nullptr);
  lock.unlock();
  if (wake) queued_.notify_one();
  if (first_in_line) timing_.notify_one();
}

std::size_t Pool::open_connections() {
  std::lock_guard lock(mutex_);
  return connections_;
}

void Pool::start_connection_locked(std::unique_ptr<Connection> opened) {
  ++connections_;
  // An open connection counts as free from now on, so the next call waits for
  // it rather than opening another.
  ++(opened ? idle_ : opening_);
  threads_.emplace_back([this, connection = std::move(opened)]() mutable { serve(std::move(connection)); });
}

void Pool::serve(std::unique_ptr<Connection> connection) {
  // Opening runs here, on the connection's own thread, so that the caller
  // that asked for it never waits.
  const bool given = connection != nullptr;
  Result<std::unique_ptr<Connection>> opened =
      given ? Result<std::unique_ptr<Connection>>(std::move(connection)) : Connection::open(file_);
  std::unique_lock lock(mutex_);
  if (!given) {
    --opening_;
    if (opened) ++idle_;
  }
  if (!opened) {
    --connections_;
    if (queue_.empty()) return;
    // The oldest call hears why no connection came.
    Call call = std::move(queue_.front().call);
    queue_.pop_front();
    queued_count_.store(queue_.size(), std::memory_order_release);
    lock.unlock();
    call.answer(opened.error());
    return;
  }
  serve_queue(lock, *opened.value());
  lock.unlock();
  opened.value().reset();  // closed on the thread that used it
}

void Pool::watch_queue(std::unique_lock<std::mutex>& lock) {
  if (!queue_.empty() || stopping_) return;
  ++watching_;
  lock.unlock();
  const auto until = Clock::now() + kSpin;
  for (int i = 0; queued_count_.load(std::memory_order_acquire) == 0; ++i) {
    relax();
    if ((i & 63) == 63 && Clock::now() > until) break;
  }
  lock.lock();
  --watching_;
}

void Pool::serve_queue(std::unique_lock<std::mutex>& lock, Connection& connection) {
  for (;;) {
    // A call queued while this thread watched sent no wake-up; the wait's
    // condition finds it.
    watch_queue(lock);
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and nothing is left to run
    --idle_;
    Call call = std::move(queue_.front().call);
    queue_.pop_front();
    queued_count_.store(queue_.size(), std::memory_order_release);
    lock.unlock();
    auto result = call.run(connection);
    lock.lock();
    ++idle_;
    lock.unlock();
    call.answer(std::move(result));
    call = {};  // the call's captures go before the lock is taken again
    lock.lock();
  }
  --idle_;
}

void Pool::keep_time() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      timing_.wait(lock);
      continue;
    }
    // Calls queue in order and all wait equally long, so the oldest runs out first.
    const auto deadline = queue_.front().deadline;
    if (Clock::now() < deadline) {
      timing_.wait_until(lock, deadline);
      continue;
    }
    std::vector<Call> expired;
    while (!queue_.empty() && queue_.front().deadline <= Clock::now()) {
      expired.push_back(std::move(queue_.front().call));
      queue_.pop_front();
    }
    queued_count_.store(queue_.size(), std::memory_order_release);
    lock.unlock();
    for (auto& call : expired) call.answer(timed_out());
    expired.clear();
    lock.lock();
  }
}

}  // namespace sorv::sql
