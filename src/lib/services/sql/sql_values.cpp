#include "services/sql/sql_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/utf8.h"

namespace sorv::sql {

Error database_error(sqlite3* db) {
  return make_error("error returned from database: (code: " + std::to_string(sqlite3_extended_errcode(db)) +
                    ") " + sqlite3_errmsg(db));
}

namespace {

int bind_one(sqlite3_stmt* stmt, int index, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return sqlite3_bind_null(stmt, index);
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return sqlite3_bind_double(stmt, index, value.get<double>());
    default: {
      // Booleans, arrays and objects (and byte arrays, which JSON cannot carry
      // here) are stored as their JSON text, so `true` becomes "true".
      std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

void write_string(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

template <class Number>
void write_number(Number value, std::string& out) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, error == std::errc() ? end : buffer);
}

// A BLOB answers as an array of byte values. Written from a table of the 256
// texts "0,".."255," straight into the answer, since a picture of a few
// megabytes is a few million values.
void write_bytes(const std::uint8_t* data, std::size_t size, std::string& out) {
  struct Texts {
    char text[256][4];
    std::uint8_t length[256];
    Texts() {
      for (unsigned v = 0; v < 256; ++v) {
        auto [end, error] = std::to_chars(text[v], text[v] + 3, v);
        length[v] = static_cast<std::uint8_t>(end - text[v]);
        text[v][length[v]] = ',';
      }
    }
  };
  static const Texts kTexts;
  out += '[';
  if (size > 0) {
    const std::size_t start = out.size();
    out.resize(start + size * 4);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t v = data[i];
      std::memcpy(at, kTexts.text[v], 4);
      at += kTexts.length[v] + 1;
    }
    out.resize(static_cast<std::size_t>(at - out.data()) - 1);  // without the last comma
  }
  out += ']';
}

void write_value(sqlite3_stmt* stmt, int column, std::string& out) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      write_number(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)), out);
      return;
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(stmt, column);
      // JSON has no infinity; the value reads as null, as when written by nlohmann.
      if (!std::isfinite(value)) {
        out += "null";
        return;
      }
      // A whole REAL keeps its point, so a reader that tells integers from
      // reals sees what SQLite stored; the page reads either as the same number.
      const std::size_t start = out.size();
      write_number(value, out);
      if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
      return;
    }
    case SQLITE_TEXT: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      std::string_view value(data == nullptr ? "" : data,
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
      if (text::is_valid_utf8(value))
        write_string(value, out);
      else
        out += "null";
      return;
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
      write_bytes(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)), out);
      return;
    }
    default:
      out += "null";
  }
}

}  // namespace

Result<std::size_t> bind_values(sqlite3_stmt* stmt, const nlohmann::json& values, std::size_t first) {
  const auto wanted = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
  const std::size_t given = values.size() > first ? values.size() - first : 0;
  if (given < wanted) {
    return make_error("the statement has " + std::to_string(first + wanted) + " placeholders but " +
                      std::to_string(values.size()) + " values were given");
  }
  for (std::size_t i = 0; i < wanted; ++i) {
    if (bind_one(stmt, static_cast<int>(i + 1), values[first + i]) != SQLITE_OK)
      return database_error(sqlite3_db_handle(stmt));
  }
  return wanted;
}

Result<void> write_row(sqlite3_stmt* stmt, std::string& out) {
  const int columns = sqlite3_column_count(stmt);
  // A later column of the same name wins when the page parses the row, as
  // JSON.parse keeps the last of repeated keys.
  out += '{';
  for (int c = 0; c < columns; ++c) {
    const int kind = sqlite3_column_type(stmt, c);
    if (kind != SQLITE_NULL && kind != SQLITE_INTEGER && kind != SQLITE_FLOAT && kind != SQLITE_TEXT &&
        kind != SQLITE_BLOB) {
      const char* declared = sqlite3_column_decltype(stmt, c);
      return make_error(std::string("unsupported datatype: ") + (declared ? declared : "UNKNOWN"));
    }
    const char* name = sqlite3_column_name(stmt, c);
    if (c > 0) out += ',';
    write_string(name ? name : "", out);
    out += ':';
    write_value(stmt, c, out);
  }
  out += '}';
  return ok();
}

}  // namespace sorv::sql
