// The SQL service on real database files in a made-up roaming data folder.
#include "services/sql/sql_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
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

TEST(SqlPool, WaitsForAFreeConnectionThenGivesUp) {
  datatest::TempHome home;
  std::filesystem::create_directories(home.roaming());
  auto pool = sql::Pool::open((home.roaming() / "pool.db").string(), {1, std::chrono::milliseconds(50)});
  ASSERT_TRUE(pool.ok()) << pool.error().message;
  {
    auto held = pool.value()->acquire();
    ASSERT_TRUE(held.ok());
    auto second = pool.value()->acquire();
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().message, "pool timed out while waiting for an open connection");
  }
  EXPECT_TRUE(pool.value()->acquire().ok());  // given back when the first lease ended
}

TEST(SqlPool, OpensMoreConnectionsOnlyWhenAllAreBusy) {
  datatest::TempHome home;
  std::filesystem::create_directories(home.roaming());
  auto pool = sql::Pool::open((home.roaming() / "pool.db").string(), {3, std::chrono::milliseconds(50)});
  ASSERT_TRUE(pool.ok());
  { auto a = pool.value()->acquire(); }
  { auto b = pool.value()->acquire(); }
  EXPECT_EQ(pool.value()->open_connections(), 1u);
  auto a = pool.value()->acquire();
  auto b = pool.value()->acquire();
  auto c = pool.value()->acquire();
  EXPECT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(pool.value()->open_connections(), 3u);
  EXPECT_FALSE(pool.value()->acquire().ok());
}

}  // namespace
}  // namespace sorv
