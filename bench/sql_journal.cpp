// The pull's write-back (15,000 "INSERT OR REPLACE" into the products table,
// one statement at a time in autocommit, values bound as the bridge binds
// them) with libsqlite3 directly, under SQLite's default journal (DELETE,
// synchronous FULL) and under the journal the shell uses (WAL, synchronous
// NORMAL), side by side on the same disk.
//
// usage: bench_sql_journal [folder] [rows] [rows-under-full]
//   folder: "" or absent for a fresh one under the temp folder
//   rows-under-full: on a slow disk each statement under synchronous FULL
//   waits for the disk; fewer of them give the same rate in less time, and the
//   total is then scaled to `rows`.
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sql_products.h"

namespace {

bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", sql, message ? message : "?");
  sqlite3_free(message);
  return false;
}

void bind_row(sqlite3_stmt* stmt, const nlohmann::json& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const auto& v = values[i];
    if (v.is_string()) {
      const auto& text = v.get_ref<const std::string&>();
      sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (v.is_number()) {
      sqlite3_bind_double(stmt, index, v.get<double>());
    } else {
      sqlite3_bind_null(stmt, index);
    }
  }
}

// Milliseconds for `rows` upserts, or a negative number on failure.
double run(const std::string& file, const char* journal, const char* synchronous, int rows) {
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return -1;
  const std::string setup =
      std::string("PRAGMA journal_mode=") + journal + "; PRAGMA synchronous=" + synchronous + ";";
  sqlite3_stmt* stmt = nullptr;
  double elapsed = -1;
  if (exec(db, setup.c_str()) && exec(db, sorv::bench::kCreateProducts) &&
      sqlite3_prepare_v3(db, sorv::bench::kUpsertProduct, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) ==
          SQLITE_OK) {
    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    for (int n = 0; n < rows && !failed; ++n) {
      bind_row(stmt, sorv::bench::product_values(n));
      failed = sqlite3_step(stmt) != SQLITE_DONE;
      sqlite3_reset(stmt);
    }
    if (!failed)
      elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  bool own_folder = false;
  if (argc > 1 && argv[1][0] != '\0') {
    folder = argv[1];
  } else {
    folder = (std::filesystem::temp_directory_path() / "sorv-bench-journal-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    own_folder = true;
  }
  const int rows = argc > 2 ? std::atoi(argv[2]) : 15000;
  const int full_rows = argc > 3 ? std::atoi(argv[3]) : rows;
  if (rows <= 0 || full_rows <= 0) return 2;

  const double wal = run(folder + "/bench-wal.db", "WAL", "NORMAL", rows);
  const double full_measured = run(folder + "/bench-delete-full.db", "DELETE", "FULL", full_rows);
  const double full = full_measured * rows / full_rows;
  for (const char* name : {"bench-wal.db", "bench-wal.db-wal", "bench-wal.db-shm", "bench-delete-full.db"})
    std::filesystem::remove(folder + "/" + name);
  if (own_folder) std::filesystem::remove_all(folder);
  if (wal < 0 || full < 0) return 1;

  std::printf("sql_journal: %d INSERT OR REPLACE into products, one statement each, autocommit, in %s\n",
              rows, folder.c_str());
  std::printf("journal WAL synchronous NORMAL: %.1f ms (%.1f us a statement)\n", wal, wal * 1000 / rows);
  std::printf("journal DELETE synchronous FULL: %.1f ms (%.1f us a statement", full, full * 1000 / rows);
  if (full_rows != rows) std::printf("; measured on %d statements, scaled", full_rows);
  std::printf(")\n");
  std::printf("WAL/NORMAL is %.1f times faster\n", full / wal);
  return 0;
}
