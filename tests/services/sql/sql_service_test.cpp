// The SQL service on real database files in a made-up roaming data folder.
#include "services/sql/sql_service.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <regex>
#include <future>
#include <mutex>
#include <thread>

#include "service_harness.h"
#include "services/factories.h"

namespace sorv {
namespace {

using datatest::Answer;
using nlohmann::json;

constexpr const char* kDb = "sqlite:sorv.db";

class SqlService : public ::testing::Test {
 protected:
  Answer load(const std::string& db = kDb) { return caller.call(*sql, "load", {{"db", db}}); }
  Answer execute(const std::string& query, json values = json::array(), const std::string& db = kDb) {
    return caller.call(*sql, "execute", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }
  Answer select(const std::string& query, json values = json::array(), const std::string& db = kDb) {
    return caller.call(*sql, "select", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }
  void must(const Answer& answer) { ASSERT_TRUE(answer.ok) << answer.error; }

  datatest::TempHome home;
  datatest::ServiceCaller caller;
  std::unique_ptr<Service> sql = make_sql_service();
};

TEST_F(SqlService, LoadCreatesTheFileInAPrivateRoamingFolderAndAnswersTheName) {
  Answer loaded = load();
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.value, kDb);
  EXPECT_TRUE(std::filesystem::exists(home.roaming() / "sorv.db"));
  struct stat info {};
  ASSERT_EQ(::stat(home.roaming().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SqlService, ConnectionsUseForeignKeysAndTheWriteAheadJournal) {
  must(load());
  EXPECT_EQ(select("PRAGMA foreign_keys").value, json::parse(R"([{"foreign_keys":1}])"));
  EXPECT_EQ(select("PRAGMA journal_mode").value, json::parse(R"([{"journal_mode":"wal"}])"));
  EXPECT_EQ(select("PRAGMA synchronous").value, json::parse(R"([{"synchronous":1}])"));  // NORMAL
  must(execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
  must(execute("CREATE TABLE child (parent_id INTEGER REFERENCES parent(id))"));
  Answer orphan = execute("INSERT INTO child VALUES (?)", {7});
  EXPECT_EQ(orphan.error, "error returned from database: (code: 787) FOREIGN KEY constraint failed");
}

TEST_F(SqlService, RefusesUrlsThatAreNotSqliteOrLeaveTheDataFolder) {
  for (const char* db :
       {"mysql:sorv.db", "sorv.db", "sqlite:", "sqlite:..", "sqlite:../outside.db", "sqlite:/tmp/outside.db",
        "sqlite:sub/inner.db", "sqlite:a\\b.db", "SQLITE:sorv.db"}) {
    Answer answer = load(db);
    EXPECT_FALSE(answer.ok) << db;
    EXPECT_EQ(answer.error, std::string("invalid connection url: ") + db);
  }
  EXPECT_FALSE(std::filesystem::exists(home.root() / "config" / "outside.db"));
}

TEST_F(SqlService, CallsBeforeLoadFailWithNotLoaded) {
  EXPECT_EQ(execute("SELECT 1").error, "database sqlite:sorv.db not loaded");
  EXPECT_EQ(select("SELECT 1").error, "database sqlite:sorv.db not loaded");
  must(load());
  EXPECT_EQ(select("SELECT 1", json::array(), "sqlite:other.db").error,
            "database sqlite:other.db not loaded");
}

// Each value goes in as the bridge binds it (numbers as REAL, booleans and
// containers as JSON text), lands under the column's affinity and comes back
// by the kind SQLite stored.
TEST_F(SqlService, BindsAndDecodesByStoredKind) {
  struct Case {
    const char* declared;
    json bound;
    json expected;
  };
  const Case cases[] = {
      {"REAL", 3, 3.0},
      {"REAL", 2.5, 2.5},
      {"TEXT", 5, "5.0"},
      {"TEXT", 1700000000000LL, "1700000000000.0"},
      {"INTEGER", 1, 1},
      {"INTEGER", 2.5, 2.5},
      {"INTEGER", nullptr, nullptr},
      {"REAL", "not a number", "not a number"},
      {"TEXT", true, "true"},
      {"TEXT", false, "false"},
      {"TEXT", json::array({1, "a"}), R"([1,"a"])"},
      {"TEXT", json{{"k", 1}}, R"({"k":1})"},
      {"TEXT", "中文", "中文"},
      {"", 7, 7.0},  // no affinity: stored as the REAL it was bound as
  };
  must(load());
  int n = 0;
  for (const auto& c : cases) {
    const std::string table = "t" + std::to_string(n++);
    must(execute("CREATE TABLE " + table + " (v " + c.declared + ")"));
    must(execute("INSERT INTO " + table + " (v) VALUES (?)", json::array({c.bound})));
    Answer rows = select("SELECT v FROM " + table);
    ASSERT_TRUE(rows.ok) << rows.error;
    ASSERT_EQ(rows.value.size(), 1u);
    const json& v = rows.value[0]["v"];
    EXPECT_EQ(v, c.expected) << c.declared << " bound " << c.bound.dump();
    EXPECT_EQ(v.is_number_integer(), c.expected.is_number_integer()) << c.declared << " " << c.bound.dump();
  }
}

TEST_F(SqlService, DecodesBlobsAsBytesAndInvalidUtf8TextAsNull) {
  must(load());
  Answer rows =
      select("SELECT X'0001FF' AS blob, CAST(X'FF20' AS TEXT) AS broken, CAST(X'E4B8AD' AS TEXT) AS ok");
  ASSERT_TRUE(rows.ok) << rows.error;
  EXPECT_EQ(rows.value, json::parse(R"([{"blob":[0,1,255],"broken":null,"ok":"中"}])"));
}

TEST_F(SqlService, ExecuteAnswersRowsAffectedAndLastInsertId) {
  must(load());
  must(execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"));
  EXPECT_EQ(execute("INSERT INTO items (name) VALUES (?)", {"a"}).value, json::array({1, 1}));
  EXPECT_EQ(execute("INSERT INTO items (name) VALUES (?)", {"b"}).value, json::array({1, 2}));
  EXPECT_EQ(execute("UPDATE items SET name = ?", {"c"}).value[0], 2);
  // A statement that changes nothing must not repeat the previous count.
  EXPECT_EQ(execute("CREATE TABLE other (x)").value[0], 0);
  EXPECT_EQ(execute("DELETE FROM items WHERE id = ?", {99}).value[0], 0);
}

TEST_F(SqlService, ReportsSqliteFailuresWithTheirCodeAndMessage) {
  must(load());
  must(execute("CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT NOT NULL)"));
  must(execute("INSERT INTO products VALUES (?, ?)", {"p1", "seed"}));
  struct Case {
    const char* query;
    json values;
    const char* error;
  };
  const Case cases[] = {
      {"SELECT * FROM missing", json::array(), "(code: 1) no such table: missing"},
      {"INSERT INTO products VALUES (?, ?)",
       {"p1", "again"},
       "(code: 1555) UNIQUE constraint failed: products.id"},
      {"INSERT INTO products (id) VALUES (?)",
       {"p2"},
       "(code: 1299) NOT NULL constraint failed: products.name"},
      {"SELEC 1", json::array(), "(code: 1) near \"SELEC\": syntax error"},
  };
  for (const auto& c : cases) {
    Answer answer = execute(c.query, c.values);
    EXPECT_EQ(answer.error, std::string("error returned from database: ") + c.error) << c.query;
  }
}

TEST_F(SqlService, RefusesTheWrongNumberOfValues) {
  must(load());
  EXPECT_FALSE(select("SELECT ?, ?", {1}).ok);
  EXPECT_FALSE(select("SELECT ?", {1, 2}).ok);
  EXPECT_TRUE(select("SELECT ?, ?", {1, 2}).ok);
}

// Values are counted for the whole text before its first statement runs: a
// text whose values do not fit changes nothing.
TEST_F(SqlService, ASeveralStatementTextWithTheWrongValuesRunsNone) {
  must(load());
  struct Case {
    json values;
    const char* error;
  };
  const Case cases[] = {
      {{1}, "the statement has 2 placeholders but 1 values were given"},
      {{1, 2, 3}, "the statement has 2 placeholders but 3 values were given"},
      {json::array(), "the statement has 2 placeholders but 0 values were given"},
  };
  for (const auto& c : cases) {
    Answer answer =
        execute("CREATE TABLE a (x); INSERT INTO a VALUES (?); INSERT INTO a VALUES (?);", c.values);
    EXPECT_EQ(answer.error, c.error) << c.values.dump();
    EXPECT_EQ(select("SELECT name FROM sqlite_master WHERE name = 'a'").value, json::array())
        << c.values.dump();
  }
  must(execute("CREATE TABLE b (x); INSERT INTO b VALUES (?1); INSERT INTO b VALUES (:v || ?);", {1, 2, 3}));
  EXPECT_EQ(select("SELECT x FROM b").value, json::parse(R"([{"x":1.0},{"x":"2.03.0"}])"));
}

// The page's statements stay inside the database's own file: no other file
// is opened or created, and the journal stays as the shell set it.
TEST_F(SqlService, StatementsCannotReachOtherFilesOrChangeTheJournal) {
  must(load());
  const std::string elsewhere = (home.root() / "another-program.db").string();
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(elsewhere.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE secrets (v); INSERT INTO secrets VALUES ('kept')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
  }
  const std::string created = (home.root() / "created.db").string();
  struct Case {
    std::string query;
    json values;
    const char* error;
  };
  const Case cases[] = {
      {"ATTACH DATABASE '" + elsewhere + "' AS other", json::array(), "(code: 23) not authorized"},
      {"ATTACH ? AS other", {elsewhere}, "(code: 23) not authorized"},
      {"ATTACH '' || ? AS other", {created}, "(code: 23) not authorized"},
      {"ATTACH ':memory:' AS scratch", json::array(), "(code: 23) not authorized"},
      {"VACUUM INTO '" + created + "'", json::array(), "(code: 23) authorization denied"},
      {"VACUUM INTO ?", {created}, "(code: 23) authorization denied"},
      {"PRAGMA journal_mode = DELETE", json::array(), "(code: 23) not authorized"},
      {"PRAGMA main.journal_mode=off", json::array(), "(code: 23) not authorized"},
      {"pragma JOURNAL_MODE('memory')", json::array(), "(code: 23) not authorized"},
      {"PRAGMA temp_store_directory = '" + home.root().string() + "'", json::array(),
       "(code: 23) not authorized"},
      {"SELECT 1; PRAGMA journal_mode = DELETE", json::array(), "(code: 23) not authorized"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(execute(c.query, c.values).error, std::string("error returned from database: ") + c.error)
        << c.query;
    EXPECT_EQ(select(c.query, c.values).error, std::string("error returned from database: ") + c.error)
        << c.query;
  }
  EXPECT_FALSE(std::filesystem::exists(created));
  EXPECT_EQ(select("PRAGMA journal_mode").value, json::parse(R"([{"journal_mode":"wal"}])"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(elsewhere.c_str(), &other), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM secrets WHERE v = 'kept'", -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
  sqlite3_finalize(stmt);
  sqlite3_close(other);
}

// What stays allowed: reading the settings, the schema version the cache
// keeps, and compacting the database in place.
TEST_F(SqlService, SettingsThatStayInsideTheFileStayAllowed) {
  must(load());
  must(execute("PRAGMA user_version = 3"));
  EXPECT_EQ(select("PRAGMA user_version").value, json::parse(R"([{"user_version":3}])"));
  must(execute("CREATE TABLE t (v); INSERT INTO t VALUES (1); DELETE FROM t;"));
  must(execute("VACUUM"));
  must(select("PRAGMA temp_store_directory"));
}

TEST_F(SqlService, RowsComeBackForEveryColumnOfTheCachedProductsTable) {
  must(load());
  must(execute(
      "CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, name TEXT NOT NULL, stock REAL DEFAULT 0, "
      "is_active INTEGER DEFAULT 1, created_at TEXT)"));
  must(execute("INSERT OR REPLACE INTO products (id,name,stock,is_active,created_at) VALUES (?,?,?,?,?)",
               {"p1", "复合肥", nullptr, 1, 1700000000000LL}));
  must(execute("INSERT OR REPLACE INTO products (id,name,stock,is_active,created_at) VALUES (?,?,?,?,?)",
               {"p1", "复合肥", 12.5, 0, "2024-01-01"}));
  Answer rows = select("SELECT * FROM products WHERE id=?", {"p1"});
  EXPECT_EQ(
      rows.value,
      json::parse(R"([{"id":"p1","name":"复合肥","stock":12.5,"is_active":0,"created_at":"2024-01-01"}])"));
}

TEST_F(SqlService, RowsKeepTheirColumnOrderOnTheWire) {
  must(load());
  Answer rows = select(
      "SELECT 1 AS zeta, 'x' AS alpha, NULL AS mid, 2.5 AS \"quo\"\"ted\" UNION ALL SELECT 2, 'y', X'01', 0");
  ASSERT_TRUE(rows.ok) << rows.error;
  EXPECT_EQ(
      rows.wire,
      R"([{"zeta":1,"alpha":"x","mid":null,"quo\"ted":2.5},{"zeta":2,"alpha":"y","mid":[1],"quo\"ted":0}])");
  EXPECT_EQ(json::parse(rows.wire), rows.value);
  EXPECT_EQ(select("SELECT 1 WHERE 0").wire, "[]");

  // Texts that need escaping and numbers at the edges still read back as the same values.
  Answer edges = select(
      "SELECT 'q\"b\\s' || char(10, 9, 1) || '中' AS t, -1.5e300 AS big, -9223372036854775808 AS low, 0.1 AS "
      "tenth");
  ASSERT_TRUE(edges.ok) << edges.error;
  EXPECT_EQ(json::parse(edges.wire), edges.value) << edges.wire;
  EXPECT_EQ(select("SELECT 9e999 AS inf").wire, R"([{"inf":null}])");
}

TEST_F(SqlService, SeveralStatementsInOneTextRunInTurn) {
  must(load());
  Answer made = execute("CREATE TABLE a (x); INSERT INTO a VALUES (?); INSERT INTO a VALUES (?);", {1, 2});
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(select("SELECT sum(x) AS s FROM a").value[0]["s"], 3.0);
}

// A connection serves other callers once its call ends, so a transaction
// that a call's text leaves open (a statement failed inside it, or nothing
// ends it) must not go back to the pool with it: another program's write
// would wait on its lock, and the next caller's statements would run inside
// it, never committed.
TEST_F(SqlService, NoTransactionOutlivesTheCallThatBeganIt) {
  must(load());
  must(execute("CREATE TABLE t (x)"));
  const std::string file = (home.roaming() / "sorv.db").string();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  const auto other_count = [&] {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(other, "SELECT count(*) FROM t", -1, &stmt, nullptr);
    sqlite3_step(stmt);
    const int n = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
  };
  const std::string left_open = "a transaction must end in the call that began it; it was rolled back";
  struct Case {
    const char* command;
    const char* query;
    std::string error;
  };
  const Case cases[] = {
      {"execute", "BEGIN IMMEDIATE; INSERT INTO t VALUES (1); INSERT INTO missing VALUES (2); COMMIT",
       "error returned from database: (code: 1) no such table: missing"},
      {"execute", "BEGIN IMMEDIATE; INSERT INTO t VALUES (1); INSERT INTO t VALUES (abs(-9223372036854775808)); COMMIT",
       "error returned from database: (code: 1) integer overflow"},
      {"execute", "BEGIN; INSERT INTO t VALUES (1)", left_open},
      {"execute", "SAVEPOINT s; INSERT INTO t VALUES (1)", left_open},
      {"execute", "BEGIN IMMEDIATE", left_open},
      {"select", "BEGIN IMMEDIATE; INSERT INTO t VALUES (1); SELECT * FROM missing",
       "error returned from database: (code: 1) no such table: missing"},
  };
  for (const auto& c : cases) {
    Answer answer = caller.call(*sql, c.command, {{"db", kDb}, {"query", c.query}, {"values", json::array()}});
    EXPECT_EQ(answer.error, c.error) << c.query;
    // The write lock is free at once, and nothing of the call was kept.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK) << c.query;
    EXPECT_EQ(other_count(), 0) << c.query;
    // The next call on the pool runs on its own, and its row is committed.
    must(execute("INSERT INTO t VALUES (?)", {7}));
    EXPECT_EQ(other_count(), 1) << c.query;
    must(execute("DELETE FROM t"));
  }
  must(execute("BEGIN IMMEDIATE; INSERT INTO t VALUES (?); INSERT INTO t VALUES (?); COMMIT", {1, 2}));
  EXPECT_EQ(other_count(), 2);
  sqlite3_close(other);
}

// Files beside the database whose names tell that it was set aside as broken.
std::vector<std::filesystem::path> set_aside_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("sorv.db.broken-", 0) == 0) found.push_back(entry.path());
  return found;
}

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A cache SQLite cannot use would fail every statement for good: it is kept
// aside as it was, and the load makes an empty database in its place.
TEST_F(SqlService, ABrokenFileIsKeptAsideAndANewOneMadeInItsPlace) {
  const auto file = home.roaming() / "sorv.db";
  const auto made_with = [&](const char* statements) {
    std::filesystem::create_directories(home.roaming());
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  const auto overwritten = [&](std::size_t at, const std::string& bytes) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    bool broken;
    int rows_kept;  // rows of t that a file kept in place still has
  };
  const std::string rows =
      "CREATE TABLE t (x TEXT); CREATE INDEX tx ON t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < 2000) INSERT INTO t SELECT printf('row %d', i) FROM n;";
  const Case cases[] = {
      {"bytes of another kind",
       [&] {
         std::filesystem::create_directories(home.roaming());
         std::ofstream(file, std::ios::binary) << std::string(10000, 'x') << "not a database";
       },
       true, 0},
      // Page 2 holds the table's rows: its kind byte names no kind of page.
      {"a damaged page",
       [&] {
         made_with(rows.c_str());
         overwritten(4096, std::string(8, '\xff'));
       },
       true, 0},
      {"a sound file", [&] { made_with(rows.c_str()); }, false, 2000},
      {"an empty file",
       [&] {
         std::filesystem::create_directories(home.roaming());
         std::ofstream(file, std::ios::binary);
       },
       false, 0},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(home.roaming());
    c.make();
    const std::string before = read_all(file);
    testing::internal::CaptureStderr();
    Answer loaded = load();
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded.ok) << c.name << ": " << loaded.error;
    const auto aside = set_aside_files(home.roaming());
    if (c.broken) {
      ASSERT_EQ(aside.size(), 1u) << c.name;
      EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(sorv\.db\.broken-\d{8}T\d{6}Z)")))
          << aside[0];
      EXPECT_EQ(read_all(aside[0]), before) << c.name << ": kept as it was";
      EXPECT_NE(told.find("kept as " + aside[0].filename().string()), std::string::npos) << told;
      EXPECT_EQ(select("SELECT name FROM sqlite_master").value, json::array()) << c.name;
      must(execute("CREATE TABLE fresh (v); INSERT INTO fresh VALUES (?)", {"works"}));
    } else {
      EXPECT_TRUE(aside.empty()) << c.name;
      EXPECT_EQ(told, "") << c.name;
      if (c.rows_kept > 0) {
        EXPECT_EQ(select("SELECT count(*) AS n FROM t").value[0]["n"], c.rows_kept);
      }
    }
    caller.call(*sql, "close", json::object());
  }
}

// The statement cache must notice that a table it has a statement for was
// replaced by one with other columns.
TEST_F(SqlService, CachedStatementsFollowSchemaChanges) {
  must(load());
  must(execute("CREATE TABLE t (a)"));
  must(execute("INSERT INTO t VALUES (?)", {1}));
  EXPECT_EQ(select("SELECT * FROM t").value, json::parse(R"([{"a":1.0}])"));
  must(execute("DROP TABLE t"));
  must(execute("CREATE TABLE t (b, c)"));
  must(execute("INSERT INTO t VALUES (?, ?)", {"x", "y"}));
  EXPECT_EQ(select("SELECT * FROM t").value, json::parse(R"([{"b":"x","c":"y"}])"));
}

TEST_F(SqlService, ASecondLoadReplacesThePoolAndKeepsTheFile) {
  must(load());
  must(execute("CREATE TABLE kept (v TEXT)"));
  must(execute("INSERT INTO kept VALUES (?)", {"still here"}));
  must(load());
  EXPECT_EQ(select("SELECT v FROM kept").value, json::parse(R"([{"v":"still here"}])"));
}

TEST_F(SqlService, CloseReleasesOneOrAllDatabases) {
  must(load());
  must(load("sqlite:second.db"));
  Answer closed = caller.call(*sql, "close", {{"db", kDb}});
  EXPECT_EQ(closed.value, true);
  EXPECT_EQ(select("SELECT 1").error, "database sqlite:sorv.db not loaded");
  EXPECT_TRUE(select("SELECT 1", json::array(), "sqlite:second.db").ok);
  EXPECT_EQ(caller.call(*sql, "close", {{"db", kDb}}).error, "database sqlite:sorv.db not loaded");
  EXPECT_EQ(caller.call(*sql, "close", json::object()).value, true);
  EXPECT_FALSE(select("SELECT 1", json::array(), "sqlite:second.db").ok);
}

// The shell runs bridge calls on many worker threads at once; every one of
// them must answer, the writes ordered by SQLite's locking.
TEST_F(SqlService, SixtyFourCallsAtOnceAllAnswer) {
  must(load());
  must(execute("CREATE TABLE hits (n INTEGER)"));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 64; ++i) {
    threads.emplace_back([&, i] {
      Answer answer =
          i % 2 == 0 ? execute("INSERT INTO hits VALUES (?)", {i}) : select("SELECT count(*) AS c FROM hits");
      if (!answer.ok) ++failures;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(select("SELECT count(*) AS c FROM hits").value[0]["c"], 32);
}

// A call for the pool that says when it has a connection (or why not) and
// then keeps it until it is let go.
class HeldCall {
 public:
  sql::Pool::Call call() {
    submitted_ = true;
    return {[this](sql::Connection&) -> Result<bridge::Payload> {
              got_.set_value("");
              release_.wait();
              return bridge::Payload::null();
            },
            [this](Result<bridge::Payload> result) {
              if (!result) got_.set_value(result.error().message);
              answered_.set_value();
            }};
  }
  // "" once the call holds a connection, else the error it was given.
  std::string outcome() {
    if (got_future_.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return "no answer";
    return got_future_.get();
  }
  void let_go() {
    if (!let_go_called_) let_go_.set_value();
    let_go_called_ = true;
  }
  // Lets go and waits for the answer: by then the connection is free again.
  void finish() {
    let_go();
    EXPECT_EQ(answered_future_.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  }
  HeldCall() = default;
  HeldCall(const HeldCall&) = delete;
  HeldCall& operator=(const HeldCall&) = delete;
  // A test that stops early must not leave the pool's thread waiting for
  // ever, nor let the answer reach a call that is gone.
  ~HeldCall() {
    let_go();
    if (submitted_) answered_future_.wait_for(std::chrono::seconds(20));
  }

 private:
  bool submitted_ = false;
  bool let_go_called_ = false;
  std::promise<std::string> got_;
  std::future<std::string> got_future_ = got_.get_future();
  std::promise<void> let_go_;
  std::shared_future<void> release_ = let_go_.get_future().share();
  std::promise<void> answered_;
  std::future<void> answered_future_ = answered_.get_future();
};

std::shared_ptr<sql::Pool> open_pool(const datatest::TempHome& home, std::size_t connections,
                                     std::chrono::milliseconds timeout) {
  std::filesystem::create_directories(home.roaming());
  auto pool = sql::Pool::open((home.roaming() / "pool.db").string(), {connections, timeout});
  EXPECT_TRUE(pool.ok()) << pool.error().message;
  return pool.ok() ? pool.value() : nullptr;
}

TEST(SqlPool, WaitsForAFreeConnectionThenGivesUp) {
  datatest::TempHome home;
  // Long enough for the one connection to take the first call on a loaded machine.
  auto pool = open_pool(home, 1, std::chrono::seconds(1));
  ASSERT_TRUE(pool);
  HeldCall held, second, later;
  pool->submit(held.call());
  ASSERT_EQ(held.outcome(), "");
  pool->submit(second.call());  // returns at once, though the only connection is busy
  EXPECT_EQ(second.outcome(), "pool timed out while waiting for an open connection");
  held.finish();
  pool->submit(later.call());
  EXPECT_EQ(later.outcome(), "");  // the connection came back when the first call ended
  later.let_go();
}

TEST(SqlPool, OpensMoreConnectionsOnlyWhenAllAreBusy) {
  datatest::TempHome home;
  // Long enough for a new connection to open on a loaded machine.
  auto pool = open_pool(home, 3, std::chrono::seconds(1));
  ASSERT_TRUE(pool);
  for (int i = 0; i < 2; ++i) {
    HeldCall one;
    pool->submit(one.call());
    ASSERT_EQ(one.outcome(), "");
    one.finish();
  }
  EXPECT_EQ(pool->open_connections(), 1u);
  HeldCall a, b, c, d;
  for (HeldCall* job : {&a, &b, &c}) pool->submit(job->call());
  EXPECT_EQ(a.outcome() + b.outcome() + c.outcome(), "");
  EXPECT_EQ(pool->open_connections(), 3u);
  pool->submit(d.call());
  EXPECT_EQ(d.outcome(), "pool timed out while waiting for an open connection");
  for (HeldCall* job : {&a, &b, &c, &d}) job->let_go();
}

// Calls that queue behind a busy connection run in the order they came, and
// closing the pool runs those still queued rather than dropping them.
TEST(SqlPool, QueuedCallsRunInOrderAndClosingRunsThemAll) {
  datatest::TempHome home;
  std::shared_ptr<sql::Pool> pool = open_pool(home, 1, std::chrono::seconds(30));
  ASSERT_TRUE(pool);
  HeldCall held;
  pool->submit(held.call());
  ASSERT_EQ(held.outcome(), "");
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    pool->submit({[&, i](sql::Connection&) -> Result<bridge::Payload> {
                    std::lock_guard lock(mutex);
                    order.push_back(i);
                    return bridge::Payload::null();
                  },
                  [](Result<bridge::Payload>) {}});
  }
  held.let_go();
  pool.reset();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace sorv
