#pragma once
// Moving values between the bridge's JSON and SQLite: binding the arguments
// of a statement and decoding the rows it answers.

#include <sqlite3.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/result.h"

namespace sorv::sql {

// "error returned from database: (code: N) message", N the extended result code.
Error database_error(sqlite3* db);

// Binds `values[first ...]` to the statement's placeholders in order: null as
// NULL, a text as TEXT, every number as REAL, and true, false, arrays and
// objects as TEXT holding their JSON form. Returns how many values it used.
Result<std::size_t> bind_values(sqlite3_stmt* stmt, const nlohmann::json& values, std::size_t first);

// Appends one result row to `out` as a JSON object from column name to value,
// keys in column order, each value by the kind that SQLite stored: NULL null,
// INTEGER integer, REAL number, TEXT string (null when it is not valid UTF-8),
// BLOB array of byte values. The rows go straight to the answer's text; no
// JSON value is built for them.
Result<void> write_row(sqlite3_stmt* stmt, std::string& out);

}  // namespace sorv::sql
