#include "services/sql/connection.h"

#include <cctype>
#include <string_view>

#include "services/sql/placeholders.h"
#include "services/sql/sql_values.h"

namespace sorv::sql {

namespace {

// Plenty for the front end's dozen statement texts; a caller that makes up
// statement texts on the fly must not grow the cache without bound.
constexpr std::size_t kMaxCachedStatements = 256;
constexpr int kBusyTimeoutMs = 5000;

bool only_blank(const char* tail) {
  for (; tail != nullptr && *tail != '\0'; ++tail)
    if (!std::isspace(static_cast<unsigned char>(*tail))) return false;
  return true;
}

Error count_mismatch(std::size_t placeholders, std::size_t given) {
  return make_error("the statement has " + std::to_string(placeholders) + " placeholders but " +
                    std::to_string(given) + " values were given");
}

// What the page's statements may not do. They may not reach files beside the
// database's own: ATTACH and VACUUM INTO open or create any file they name,
// and a temporary folder of their choosing puts SQLite's scratch files there.
// Nor may they change the journal, which outlives the connection in the file.
// Reading these settings stays allowed, and so does a plain VACUUM, which
// attaches a nameless temporary database of its own. A file named by anything
// but a plain text (a bound value, an expression) reaches here without its
// name, and is refused with the rest.
int guard_statement(void*, int action, const char* first, const char* second, const char*, const char*) {
  if (action == SQLITE_ATTACH) return first != nullptr && *first == '\0' ? SQLITE_OK : SQLITE_DENY;
  if (action == SQLITE_PRAGMA && first != nullptr && second != nullptr) {
    for (const char* fixed : {"journal_mode", "temp_store_directory", "data_store_directory"})
      if (sqlite3_stricmp(first, fixed) == 0) return SQLITE_DENY;
  }
  return SQLITE_OK;
}

}  // namespace

Connection::~Connection() {
  drop_statements();
  // Closing the last connection checkpoints the write-ahead log into the file.
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& file) {
  std::unique_ptr<Connection> connection(new Connection());
  if (auto opened = connection->open_file(file); !opened) return opened.error();
  return connection;
}

Result<void> Connection::open_file(const std::string& file) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    Error error = db_ != nullptr ? database_error(db_) : make_error("out of memory opening " + file);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return error;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The write-ahead journal with synchronous NORMAL commits without waiting for
  // the disk on every statement, and a crash still leaves the file intact.
  static constexpr const char* kSetup =
      "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;";
  if (sqlite3_exec(db_, kSetup, nullptr, nullptr, nullptr) != SQLITE_OK) return database_error(db_);
  if (sqlite3_set_authorizer(db_, guard_statement, nullptr) != SQLITE_OK) return database_error(db_);
  return ok();
}

Result<ExecuteOutcome> Connection::execute(const std::string& query, const nlohmann::json& values) {
  const auto before = sqlite3_total_changes64(db_);
  auto done = end_open_transaction(run_statements(query, values, [](sqlite3_stmt*) { return ok(); }));
  if (!done) return done.error();
  // A statement that changed nothing (a CREATE, a SELECT) leaves changes()
  // at the previous statement's count, so only trust it when rows did change.
  std::uint64_t affected = 0;
  if (sqlite3_total_changes64(db_) != before) affected = static_cast<std::uint64_t>(sqlite3_changes64(db_));
  return ExecuteOutcome{affected, sqlite3_last_insert_rowid(db_)};
}

Result<SelectedRows> Connection::select(const std::string& query, const nlohmann::json& values) {
  SelectedRows collected;
  // A list read again answers about as much as it did the last time: room for
  // that much is taken at once, rather than the text growing by copies into
  // fresh pages, which cost a large answer more than writing it. The few bytes
  // over leave room for the reply's lead (see wire::channel_reply).
  constexpr std::size_t kReplyLead = 64;
  if (auto last = answer_sizes_.find(query); last != answer_sizes_.end())
    collected.text.reserve(last->second + kReplyLead);
  collected.text += '[';
  auto done = end_open_transaction(run_statements(query, values, [&](sqlite3_stmt* stmt) -> Result<void> {
    if (collected.count++ > 0) collected.text += ',';
    return write_row(stmt, collected.text);
  }));
  if (!done) return done.error();
  collected.text += ']';
  if (answer_sizes_.size() >= kMaxCachedStatements) answer_sizes_.clear();
  answer_sizes_[query] = collected.text.size();
  return collected;
}

Result<void> Connection::run_statements(const std::string& query, const nlohmann::json& values,
                                        const std::function<Result<void>(sqlite3_stmt*)>& on_row) {
  bool single = true;
  auto cached = cached_statement(query, single);
  if (!cached) return cached.error();
  if (single) {
    sqlite3_stmt* stmt = cached.value();
    if (stmt == nullptr) {
      if (!values.empty()) return count_mismatch(0, values.size());
      return ok();
    }
    auto used = bind_values(stmt, values, 0);
    if (!used) return used.error();
    if (used.value() != values.size()) return count_mismatch(used.value(), values.size());
    auto stepped = step_all(stmt, on_row);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return stepped;
  }
  // Several statements in one text: each is prepared only once the ones before
  // it have run, since it may name a table that they create. So the values are
  // counted from the text, before the first statement runs.
  std::size_t wanted = 0;
  for (std::size_t count : placeholder_counts(query)) wanted += count;
  if (wanted != values.size()) return count_mismatch(wanted, values.size());
  const char* next = query.c_str();
  std::size_t used_values = 0;
  while (!only_blank(next)) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, next, -1, &stmt, &next) != SQLITE_OK) return database_error(db_);
    if (stmt == nullptr) continue;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
    auto used = bind_values(stmt, values, used_values);
    if (!used) return used.error();
    used_values += used.value();
    if (auto stepped = step_all(stmt, on_row); !stepped) return stepped;
  }
  if (used_values != values.size()) return count_mismatch(used_values, values.size());
  return ok();
}

Result<void> Connection::end_open_transaction(Result<void> done) {
  if (sqlite3_get_autocommit(db_) != 0) return done;
  // Every statement of the call is reset or finalized by now, so nothing
  // holds the rollback back.
  const bool rolled_back = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!done) return done;
  if (!rolled_back) return database_error(db_);
  return make_error("a transaction must end in the call that began it; it was rolled back");
}

Result<void> Connection::step_all(sqlite3_stmt* stmt,
                                  const std::function<Result<void>(sqlite3_stmt*)>& on_row) {
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return ok();
    if (rc != SQLITE_ROW) return database_error(db_);
    if (auto handled = on_row(stmt); !handled) return handled;
  }
}

Result<sqlite3_stmt*> Connection::cached_statement(const std::string& query, bool& single) {
  if (auto found = statements_.find(query); found != statements_.end()) return found->second;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(db_, query.c_str(), static_cast<int>(query.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                         &tail) != SQLITE_OK) {
    return database_error(db_);
  }
  if (!only_blank(tail)) {
    sqlite3_finalize(stmt);
    single = false;
    return nullptr;
  }
  if (stmt == nullptr) return nullptr;  // blank text or only a comment: nothing to run
  if (statements_.size() >= kMaxCachedStatements) drop_statements();
  statements_.emplace(query, stmt);
  return stmt;
}

void Connection::drop_statements() {
  for (auto& [text, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
}

}  // namespace sorv::sql
