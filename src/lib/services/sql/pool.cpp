#include "services/sql/pool.h"

namespace sorv::sql {

Result<std::shared_ptr<Pool>> Pool::open(std::string file, PoolSettings settings) {
  if (settings.max_connections == 0) settings.max_connections = 1;
  std::shared_ptr<Pool> pool(new Pool(std::move(file), settings));
  auto first = Connection::open(pool->file_);
  if (!first) return first.error();
  pool->idle_.push_back(first.value().get());
  pool->connections_.push_back(std::move(first).value());
  return pool;
}

Result<Pool::Lease> Pool::acquire() {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + settings_.acquire_timeout;
  for (;;) {
    if (!idle_.empty()) {
      Connection* connection = idle_.back();
      idle_.pop_back();
      return Lease(this, connection);
    }
    if (connections_.size() + opening_ < settings_.max_connections) {
      // Opening takes a while (it runs on the new connection's own thread), so
      // the pool is not held locked meanwhile.
      ++opening_;
      lock.unlock();
      auto opened = Connection::open(file_);
      lock.lock();
      --opening_;
      if (!opened) {
        freed_.notify_one();
        return opened.error();
      }
      Connection* connection = opened.value().get();
      connections_.push_back(std::move(opened).value());
      return Lease(this, connection);
    }
    const bool timed_out = freed_.wait_until(lock, deadline) == std::cv_status::timeout;
    const bool room = connections_.size() + opening_ < settings_.max_connections;
    if (timed_out && idle_.empty() && !room)
      return make_error("pool timed out while waiting for an open connection");
  }
}

std::size_t Pool::open_connections() {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

void Pool::give_back(Connection* connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(connection);
  }
  freed_.notify_one();
}

}  // namespace sorv::sql
