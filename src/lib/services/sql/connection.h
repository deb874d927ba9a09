#pragma once
// One open SQLite connection with a worker thread of its own: every statement
// of the connection runs on that thread, one at a time. Prepared statements
// are kept per connection, because a pull writes thousands of rows with the
// same statement text one call at a time.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unordered_map>

#include "core/result.h"

namespace sorv::sql {

struct ExecuteOutcome {
  std::uint64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

// The rows of a select, written out as the JSON answer with their keys in column order.
struct SelectedRows {
  std::size_t count = 0;
  std::string text;
};

class Connection {
 public:
  // Opens (creating when missing) the database file with foreign keys on,
  // a 5-second wait for locks and the write-ahead journal.
  static Result<std::unique_ptr<Connection>> open(const std::string& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Result<ExecuteOutcome> execute(const std::string& query, const nlohmann::json& values);
  Result<SelectedRows> select(const std::string& query, const nlohmann::json& values);

 private:
  Connection();
  // Runs `job` on the connection's thread and waits for it.
  void run(const std::function<void()>& job);
  void thread_loop();

  Result<void> open_on_thread(const std::string& file);
  // Steps every statement of `query` in turn; `on_row` sees each result row.
  Result<void> run_statements(const std::string& query, const nlohmann::json& values,
                              const std::function<Result<void>(sqlite3_stmt*)>& on_row);
  Result<void> step_all(sqlite3_stmt* stmt, const std::function<Result<void>(sqlite3_stmt*)>& on_row);
  Result<sqlite3_stmt*> cached_statement(const std::string& query, bool& single);
  void drop_statements();

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;

  // The hand-over between the caller and the connection's thread. A lease
  // gives one caller the connection at a time, so there is at most one job.
  enum State : std::uint32_t { kIdle, kPosted, kStopping };
  std::atomic<std::uint32_t> state_{kIdle};
  const std::function<void()>* job_ = nullptr;
  std::thread thread_;
};

}  // namespace sorv::sql
