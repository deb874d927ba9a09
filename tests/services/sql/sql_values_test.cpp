// Rows written straight into the answer's JSON text, checked against an
// in-memory database: every stored kind, texts with every character that
// needs an escape, BLOBs of every byte value and size.

#include "services/sql/sql_values.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace sorv::sql {
namespace {

using Db = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Db open_memory() {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  return Db(db, sqlite3_close);
}

// The first row of `query`, with `blob` bound to its one placeholder if it has one.
std::string first_row(sqlite3* db, const std::string& query,
                      const std::vector<std::uint8_t>* blob = nullptr) {
  sqlite3_stmt* raw = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &raw, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  Statement stmt(raw, sqlite3_finalize);
  if (blob != nullptr)
    sqlite3_bind_blob64(stmt.get(), 1, blob->empty() ? "" : static_cast<const void*>(blob->data()),
                        blob->size(), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW);
  std::string out;
  auto written = write_row(stmt.get(), out);
  EXPECT_TRUE(written.ok()) << written.error().message;
  return out;
}

TEST(SqlRowText, EachStoredKindIsWrittenAsItsJson) {
  auto db = open_memory();
  struct Case {
    const char* select;
    const char* row;
  };
  for (const Case& c : {
           Case{"SELECT NULL AS v", R"({"v":null})"},
           Case{"SELECT 42 AS v", R"({"v":42})"},
           Case{"SELECT -9223372036854775808 AS v", R"({"v":-9223372036854775808})"},
           Case{"SELECT 3.0 AS v", R"({"v":3.0})"},
           Case{"SELECT 1e300 AS v", R"({"v":1e+300})"},
           Case{"SELECT 0.1 AS v", R"({"v":0.1})"},
           Case{"SELECT 1e999 AS v", R"({"v":null})"},
           Case{"SELECT 'a\"b\\c' || char(10) || char(1) AS v", R"({"v":"a\"b\\c\n\u0001"})"},
           Case{"SELECT CAST(X'FF20' AS TEXT) AS v", R"({"v":null})"},
           Case{"SELECT CAST(X'E4B8AD' AS TEXT) AS v", R"({"v":"中"})"},
           Case{"SELECT X'' AS v", R"({"v":[]})"},
           Case{"SELECT X'00' AS v", R"({"v":[0]})"},
           Case{"SELECT X'0001FF0A64' AS v", R"({"v":[0,1,255,10,100]})"},
           Case{"SELECT 1 AS zeta, 2 AS alpha, 'x' AS \"quo\"\"ted\"",
                R"({"zeta":1,"alpha":2,"quo\"ted":"x"})"},
       }) {
    const std::string row = first_row(db.get(), c.select);
    EXPECT_EQ(row, c.row) << c.select;
    EXPECT_FALSE(nlohmann::json::parse(row, nullptr, false).is_discarded()) << row;
  }
}

// Texts are copied eight bytes at a time where nothing needs an escape; a
// character that does, at any place in such a word or beside it, still comes
// out as itself.
TEST(SqlRowText, TextsKeepEveryCharacterWhereverItStands) {
  auto db = open_memory();
  std::string every_ascii;
  for (int c = 1; c < 0x80; ++c) every_ascii += static_cast<char>(c);
  const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", "中", "é", "\x7f", every_ascii};
  for (const auto& special : specials) {
    for (std::size_t at = 0; at < 20; ++at) {
      const std::string text = std::string(at, 'a') + special + std::string(19 - at, 'z');
      const std::vector<std::uint8_t> bytes(text.begin(), text.end());
      const auto row = nlohmann::json::parse(first_row(db.get(), "SELECT CAST(? AS TEXT) AS t", &bytes));
      EXPECT_EQ(row["t"], text) << "at " << at << ": " << nlohmann::json(special).dump();
    }
  }
}

TEST(SqlRowText, BlobsOfEverySizeRoundTripEveryByteValue) {
  auto db = open_memory();
  for (std::size_t size : {0u, 1u, 2u, 255u, 256u, 4097u, 1u << 20}) {
    std::vector<std::uint8_t> blob(size);
    for (std::size_t i = 0; i < size; ++i) blob[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 255);
    const auto row = nlohmann::json::parse(first_row(db.get(), "SELECT ? AS b", &blob));
    ASSERT_TRUE(row["b"].is_array()) << size;
    EXPECT_EQ(row["b"].get<std::vector<std::uint8_t>>(), blob) << size;
  }
}

}  // namespace
}  // namespace sorv::sql
