/*
 * Serves the "sql" service: load checks that the name is "sqlite:" followed by a bare file name,
 * then opens a pool for that file in the roaming data folder; execute and select queue their
 * statement on that name's pool and are answered from a connection's thread; close drops one pool
 * or all of them. Pools live in a map guarded by one mutex. Each command copies or moves a shared
 * pointer out under the lock and lets it go outside, so the pool's destructor never runs while the
 * lock is held. That destructor runs queued calls and joins threads. Loading a name again replaces
 * its pool.
 */
#include "services/sql/sql_service.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "core/paths.h"
#include "services/factories.h"
#include "services/sql/broken_file.h"
#include "services/sql/pool.h"

namespace sorv {

namespace {

using bridge::Payload;
using nlohmann::json;

// The part after "sqlite:" names a file directly inside the roaming data
// folder; anything that would reach another folder is refused.
bool plain_file_name(const std::string& name) {
  // The three-argument string constructor is needed so that the NUL is part of the refused set,
  // since a C string would end at it; "." and ".." would name the folder itself or its parent.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

class SqlService final : public Service {
 public:
  explicit SqlService(sql::PoolSettings settings) : settings_(settings) {
    add_command("load", [this](const CommandCall& c) { return load(c); });
    // Statements are handed to a connection's thread at once.
    add_deferred_command(
        "execute", [this](const CommandCall& c, Reply r) { execute(c, std::move(r)); }, Runs::WhereReceived);
    add_deferred_command(
        "select", [this](const CommandCall& c, Reply r) { select(c, std::move(r)); }, Runs::WhereReceived);
    add_command("close", [this](const CommandCall& c) { return close(c); });
  }

  std::string_view name() const override { return "sql"; }

  // Closing checkpoints each database's write-ahead log back into its file.
  void on_exit(App&) override { take_pools(); }

 private:
  Result<Payload> load(const CommandCall& call) {
    auto db = call.arguments().get<std::string>("db");
    if (!db) return db.error();
    auto file = database_file(call, db.value());
    if (!file) return file.error();
    // The broken-file check runs only when no pool holds this name, so a reload never moves a file
    // aside while the old pool's connections still have it open.
    if (!find_pool(db.value())) {
      if (auto checked = set_aside_if_broken(file.value()); !checked) return checked.error();
    }
    auto pool = sql::Pool::open(file.value(), settings_);
    if (!pool) return pool.error();
    std::shared_ptr<sql::Pool> replaced = std::move(pool).value();
    {
      std::lock_guard lock(mutex_);
      // The new pool is opened before the swap, so a failed open leaves the loaded pool in place;
      // after the swap `replaced` holds the old pool, or null on a first load.
      pools_[db.value()].swap(replaced);
    }
    return Payload::of_json(db.value());  // the replaced pool closes here, outside the lock
  }

  void execute(const CommandCall& call, Reply reply) {
    with_connection(
        call, std::move(reply),
        [](sql::Connection& connection, const std::string& query, const json& values) -> Result<Payload> {
          auto outcome = connection.execute(query, values);
          if (!outcome) return outcome.error();
          // Answers [rows affected, last insert id] as a two-element JSON array.
          return Payload::of_json(
              json::array({outcome.value().rows_affected, outcome.value().last_insert_id}));
        });
  }

  void select(const CommandCall& call, Reply reply) {
    with_connection(
        call, std::move(reply),
        [](sql::Connection& connection, const std::string& query, const json& values) -> Result<Payload> {
          auto selected = connection.select(query, values);
          if (!selected) return selected.error();
          // The rows already arrive as JSON text from the connection and go into the answer as
          // text.
          return Payload::of_json_text(std::move(selected.value().text));
        });
  }

  Result<Payload> close(const CommandCall& call) {
    auto db = call.arguments().optional<std::string>("db");
    if (!db) return db.error();
    // Without a db argument every loaded pool is closed.
    if (!db.value()) {
      take_pools();
      return Payload::of_json(true);
    }
    std::shared_ptr<sql::Pool> closed;
    {
      std::lock_guard lock(mutex_);
      auto found = pools_.find(*db.value());
      if (found == pools_.end()) return not_loaded(*db.value());
      // `closed` outlives the lock's block, so the pool finishes its queued calls and joins its
      // threads only after the lock is released.
      closed = std::move(found->second);
      pools_.erase(found);
    }
    return Payload::of_json(true);
  }

  // The statement runs, and the call is answered, on the thread of the pool's
  // next free connection; the bridge worker that brought the call moves on.
  template <class Run>
  void with_connection(const CommandCall& call, Reply reply, Run run) {
    const auto args = call.arguments();
    auto db = args.get<std::string>("db");
    if (!db) return reply(db.error());
    auto query = args.get<std::string>("query");
    if (!query) return reply(query.error());
    auto values = args.get_or<json>("values", json::array());
    if (!values) return reply(values.error());
    // A missing values argument means no values; an object or any other non-array is refused.
    if (!values.value().is_array()) return reply(args.invalid("values", "an array"));
    auto pool = find_pool(db.value());
    if (!pool) return reply(not_loaded(db.value()));
    // Query and values are captured by value because the call runs later on a connection's thread,
    // after this command has returned; the reply becomes the call's answer, so it also hears of a
    // timeout or a failed connection open.
    pool->submit({[run, query = std::move(query).value(), values = std::move(values).value()](
                      sql::Connection& connection) { return run(connection, query, values); },
                  std::move(reply)});
  }

  // Done when the file is first loaded in this run, before any connection
  // holds it; the move is told once, on the standard error stream.
  static Result<void> set_aside_if_broken(const std::string& file) {
    auto aside = sql::set_aside_if_broken(file);
    if (!aside) return aside.error();
    if (aside.value()) {
      std::fprintf(stderr, "database %s could not be used (%s): kept as %s, and a new empty one made\n",
                   file.c_str(), aside.value()->reason.c_str(), aside.value()->kept_as.c_str());
      std::fflush(stderr);
    }
    return ok();
  }

  Result<std::string> database_file(const CommandCall& call, const std::string& db) {
    // For "sqlite:app.db" the colon is at 6, the prefix "sqlite" matches and the file is the data
    // folder plus "/app.db"; "mysql:app.db" and "sqlite:../x" are refused.
    const auto colon = db.find(':');
    if (colon == std::string::npos || db.compare(0, colon, "sqlite") != 0 ||
        !plain_file_name(db.substr(colon + 1)))
      return make_error("invalid connection url: " + db);
    auto folder = paths::roaming_data_dir(call.context.config.identifier);
    if (!folder) return make_error("unknown path");
    // The folder is made if needed before any pool tries to open a file in it.
    if (auto made = paths::ensure_private_dir(*folder); !made) return made.error();
    return *folder + "/" + db.substr(colon + 1);
  }

  std::shared_ptr<sql::Pool> find_pool(const std::string& db) {
    std::lock_guard lock(mutex_);
    auto found = pools_.find(db);
    return found == pools_.end() ? nullptr : found->second;
  }

  // Pools close when their last call has finished; never while holding the lock.
  void take_pools() {
    std::map<std::string, std::shared_ptr<sql::Pool>> closed;
    std::lock_guard lock(mutex_);
    closed.swap(pools_);
  }

  static Error not_loaded(const std::string& db) { return make_error("database " + db + " not loaded"); }

  const sql::PoolSettings settings_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<sql::Pool>> pools_;
};

}  // namespace

std::unique_ptr<Service> make_sql_service(sql::PoolSettings settings) {
  return std::make_unique<SqlService>(settings);
}

// The defaults are four connections and a thirty-second wait for one.
std::unique_ptr<Service> make_sql_service() { return make_sql_service(sql::PoolSettings{}); }

}  // namespace sorv
