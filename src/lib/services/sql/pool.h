#pragma once
// A pool of connections to one database file. Connections open as they are
// needed, up to a limit; a call waits for a free one, but not for ever.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/result.h"
#include "services/sql/connection.h"

namespace sorv::sql {

struct PoolSettings {
  std::size_t max_connections = 4;
  std::chrono::milliseconds acquire_timeout{30000};
};

class Pool {
 public:
  // A connection handed out for one call; it goes back to the pool when dropped.
  class Lease {
   public:
    Lease(Pool* pool, Connection* connection) : pool_(pool), connection_(connection) {}
    Lease(Lease&& other) noexcept : pool_(other.pool_), connection_(other.connection_) {
      other.pool_ = nullptr;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (pool_ != nullptr) pool_->give_back(connection_);
    }
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_; }

   private:
    Pool* pool_;
    Connection* connection_;
  };

  // Opens the first connection at once, so that a file that cannot be opened
  // is reported by the load and not by the first statement.
  static Result<std::shared_ptr<Pool>> open(std::string file, PoolSettings settings);

  Result<Lease> acquire();
  std::size_t open_connections();

 private:
  Pool(std::string file, PoolSettings settings) : file_(std::move(file)), settings_(settings) {}
  void give_back(Connection* connection);

  const std::string file_;
  const PoolSettings settings_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<Connection*> idle_;
  std::size_t opening_ = 0;
};

}  // namespace sorv::sql
