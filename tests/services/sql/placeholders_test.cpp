// Counting a statement's values from its text must agree with SQLite's own
// numbering, which decides how many values the statement takes when it runs.
#include "services/sql/placeholders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace sorv::sql {
namespace {

// SQLite prepares each text, and sqlite3_bind_parameter_count gives the expected number;
// placeholder_counts must return one statement with that count.
TEST(PlaceholderCounts, AgreeWithSqliteForOneStatement) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // The quoted "c$d" and bracketed [e f] column names let texts that use them prepare; the $
  // inside them must not count as a value.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (a, b, \"c$d\", [e f])", nullptr, nullptr, nullptr), SQLITE_OK);
  // For example, "SELECT ?2, ?" expects 3 because a bare ? takes the next number after the largest
  // so far, ":a, :a, @a, $a" expects 3 because a repeated name shares its number, and "?12"
  // expects 12.
  const char* texts[] = {
      "SELECT 1",
      "SELECT ?",
      "SELECT ?, ?, ?",
      "SELECT ?3",
      "SELECT ?2, ?",
      "SELECT ?12",
      "SELECT :a, :a, @a, $a",
      "SELECT :a, ?1",
      "SELECT 1 WHERE 1 = ?5 OR 2 = :n",
      "SELECT $a::b, $c(x), $c(x), $c(y)",
      "SELECT #a, #a",
      "SELECT '?' AS \"?\", ? AS [?], 1 AS `?x`",
      "SELECT 'it''s ?', \"a\"\"?\" FROM (SELECT 1 AS \"a\"\"?\") WHERE ? = 1",
      "SELECT ? -- a ? in a comment\n, /* and ? here */ ?",
      "SELECT a$b FROM (SELECT 1 AS a$b) WHERE a$b = ?",
      "SELECT x'3f', X'3F3F', ?",
      "SELECT \"c$d\", [e f] FROM t WHERE a = :a AND b = :b AND a <> :a",
      "SELECT '中?', :名, :名",
      "INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT DO NOTHING",
      "UPDATE t SET a = ?1, b = ?1 WHERE a = ?",
      "SELECT 1.5e3, .5, 0x1f, ?",
      "SELECT ? /* an open comment ? ",
  };
  for (const char* text : texts) {
    sqlite3_stmt* stmt = nullptr;
    // A text SQLite rejects has no expected count, so the test stops there.
    ASSERT_EQ(sqlite3_prepare_v2(db, text, -1, &stmt, nullptr), SQLITE_OK)
        << text << ": " << sqlite3_errmsg(db);
    const auto expected = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
    sqlite3_finalize(stmt);
    EXPECT_EQ(placeholder_counts(text), std::vector<std::size_t>{expected}) << text;
  }
  sqlite3_close(db);
}

// Empty and comment-only texts hold no statement, and runs of semicolons add none. Numbering
// restarts in each statement, so "SELECT ?1; SELECT ?1, ?" gives {1, 2}. Semicolons inside
// strings, quoted names, comments or a trigger's BEGIN…END do not split.
TEST(PlaceholderCounts, SplitsTextsWhereSqliteEndsAStatement) {
  struct Case {
    const char* text;
    std::vector<std::size_t> counts;
  };
  const Case cases[] = {
      {"", {}},
      {" -- nothing but a comment", {}},
      {"SELECT ?", {1}},
      {"CREATE TABLE a (x); INSERT INTO a VALUES (?); INSERT INTO a VALUES (?, ?);", {0, 1, 2}},
      {";;  ; SELECT ?;;", {1}},
      {"SELECT ?1; SELECT ?1, ?", {1, 2}},
      {"SELECT :a; SELECT :a", {1, 1}},
      {"SELECT ';', ?; -- ;\n SELECT /* ; */ ?", {1, 1}},
      {"SELECT \"a;b\", [c;d], `e;f`, ?; SELECT ?", {1, 1}},
      {"CREATE TRIGGER r AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); UPDATE b SET y = 2; END; SELECT ?",
       {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeholder_counts(c.text), c.counts) << c.text;
}

}  // namespace
}  // namespace sorv::sql
