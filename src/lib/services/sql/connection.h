#pragma once
// One open SQLite connection. It is used by one thread at a time: the pool
// gives every connection a thread of its own (pool.h). Prepared statements
// are kept per connection, because a pull writes thousands of rows with the
// same statement text one call at a time.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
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
  // a 5-second wait for locks and the write-ahead journal. Statements of the
  // page may then not attach other files, vacuum into one, or change the
  // journal or the temporary folder.
  static Result<std::unique_ptr<Connection>> open(const std::string& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A call's statements may hold a transaction (BEGIN ... COMMIT in one text),
  // but it must end within the call: the connection then serves other callers.
  // One left open, by a statement that failed inside it or by a text that
  // never ends it, is rolled back, and the call fails.
  Result<ExecuteOutcome> execute(const std::string& query, const nlohmann::json& values);
  Result<SelectedRows> select(const std::string& query, const nlohmann::json& values);

 private:
  Connection() = default;

  Result<void> open_file(const std::string& file);
  // Steps every statement of `query` in turn; `on_row` sees each result row.
  Result<void> run_statements(const std::string& query, const nlohmann::json& values,
                              const std::function<Result<void>(sqlite3_stmt*)>& on_row);
  Result<void> step_all(sqlite3_stmt* stmt, const std::function<Result<void>(sqlite3_stmt*)>& on_row);
  // Rolls back a transaction that the call's statements left open.
  Result<void> end_open_transaction(Result<void> done);
  Result<sqlite3_stmt*> cached_statement(const std::string& query, bool& single);
  void drop_statements();

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  // The length of each query's last answer, read by select.
  std::unordered_map<std::string, std::size_t> answer_sizes_;
};

}  // namespace sorv::sql
