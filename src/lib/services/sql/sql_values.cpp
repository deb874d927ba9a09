#include "services/sql/sql_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>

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

// Decodes one value and, when asked, writes it out in the same pass.
nlohmann::json decode_value(sqlite3_stmt* stmt, int column, std::string* text) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const auto value = static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
      if (text) write_number(value, *text);
      return value;
    }
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(stmt, column);
      if (text) {
        if (std::isfinite(value))
          write_number(value, *text);
        else
          *text += "null";  // JSON has no infinity; the value reads as null, as when written by nlohmann
      }
      return value;
    }
    case SQLITE_TEXT: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      std::string_view value(data == nullptr ? "" : data,
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
      if (!is_valid_utf8(value)) {
        if (text) *text += "null";
        return nullptr;
      }
      if (text) write_string(value, *text);
      return std::string(value);
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
      nlohmann::json bytes = nlohmann::json::array();
      if (text) *text += '[';
      for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(data[i]);
        if (text) {
          if (i > 0) *text += ',';
          write_number(static_cast<unsigned>(data[i]), *text);
        }
      }
      if (text) *text += ']';
      return bytes;
    }
    default:
      if (text) *text += "null";
      return nullptr;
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

Result<nlohmann::json> decode_row(sqlite3_stmt* stmt, std::string* text) {
  nlohmann::json row = nlohmann::json::object();
  const int columns = sqlite3_column_count(stmt);
  if (text) *text += '{';
  for (int c = 0; c < columns; ++c) {
    const int kind = sqlite3_column_type(stmt, c);
    if (kind != SQLITE_NULL && kind != SQLITE_INTEGER && kind != SQLITE_FLOAT && kind != SQLITE_TEXT &&
        kind != SQLITE_BLOB) {
      const char* declared = sqlite3_column_decltype(stmt, c);
      return make_error(std::string("unsupported datatype: ") + (declared ? declared : "UNKNOWN"));
    }
    const char* name = sqlite3_column_name(stmt, c);
    const std::string_view key = name ? name : "";
    if (text) {
      if (c > 0) *text += ',';
      write_string(key, *text);
      *text += ':';
    }
    // A later column of the same name wins, in the object as in the text.
    row[std::string(key)] = decode_value(stmt, c, text);
  }
  if (text) *text += '}';
  return row;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len;
    std::uint32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace sorv::sql
