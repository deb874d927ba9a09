#include "services/sql/broken_file.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace sorv::sql {

namespace {

namespace fs = std::filesystem;

bool means_broken(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What the integrity check finds: nothing when the file is sound, else the
// first complaint. Failures that do not tell of a broken file answer nothing
// as well, and the file is left to the load.
std::optional<std::string> complaint(const std::string& path) {
  sqlite3* db = nullptr;
  std::optional<std::string> found;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (text == nullptr || std::strcmp(text, "ok") != 0)
        found = text != nullptr ? text : "integrity check failed";
    } else if (means_broken(rc)) {
      found = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  } else if (db != nullptr && means_broken(sqlite3_extended_errcode(db))) {
    found = sqlite3_errmsg(db);
  }
  sqlite3_close_v2(db);
  return found;
}

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// "<name>.broken-<time>", with "-2", "-3" … when a file of that name is there already.
fs::path free_name(const fs::path& file) {
  const std::string base = file.filename().string() + ".broken-" + utc_stamp();
  fs::path candidate = file.parent_path() / base;
  for (int n = 2; fs::exists(candidate) || fs::exists(candidate.string() + "-wal"); ++n)
    candidate = file.parent_path() / (base + "-" + std::to_string(n));
  return candidate;
}

}  // namespace

Result<std::optional<SetAside>> set_aside_if_broken(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::optional<SetAside>{};
  auto found = complaint(path);
  if (!found) return std::optional<SetAside>{};
  const fs::path kept = free_name(path);
  fs::rename(path, kept, error);
  if (error) return make_error("cannot move the broken database " + path + " aside: " + error.message());
  // The journal files belong to the broken file and would be read into the new one.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (fs::exists(path + suffix, error)) fs::rename(path + suffix, kept.string() + suffix, error);
  }
  return std::optional<SetAside>{SetAside{kept.filename().string(), *found}};
}

}  // namespace sorv::sql
