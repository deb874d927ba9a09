#include "services/sql/placeholders.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <string>

namespace sorv::sql {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// SQLite's identifier characters: letters, digits, "_", "$" and every byte of
// a multi-byte UTF-8 character.
bool is_id_char(char c) { return is_alpha(c) || is_digit(c) || c == '_' || c == '$' || (c & 0x80) != 0; }

class Counter {
 public:
  explicit Counter(std::string_view sql) : sql_(sql) {}

  std::vector<std::size_t> run() {
    while (i_ < sql_.size()) token();
    finish_statement();
    return counts_;
  }

 private:
  char at(std::size_t k) const { return k < sql_.size() ? sql_[k] : '\0'; }

  void skip_past(std::string_view end) {
    std::size_t found = sql_.find(end, i_);
    i_ = found == std::string_view::npos ? sql_.size() : found + end.size();
  }

  // A quoted text or name; a doubled quote stands for itself.
  void skip_quoted(char quote) {
    for (++i_; i_ < sql_.size(); ++i_) {
      if (sql_[i_] != quote) continue;
      if (at(i_ + 1) != quote) break;
      ++i_;
    }
    ++i_;
  }

  void token() {
    const char c = sql_[i_];
    if (is_space(c)) {
      ++i_;
    } else if (c == '-' && at(i_ + 1) == '-') {
      skip_past("\n");
    } else if (c == '/' && at(i_ + 1) == '*') {
      i_ += 2;
      skip_past("*/");
    } else if (c == '\'' || c == '"' || c == '`') {
      mark();
      skip_quoted(c);
    } else if (c == '[') {
      mark();
      skip_past("]");
    } else if (c == '?') {
      numbered();
    } else if (c == ':' || c == '@' || c == '$' || c == '#') {
      named();
    } else if (is_id_char(c)) {
      // A word or a number: its "$" and digits are part of it.
      mark();
      while (i_ < sql_.size() && (is_id_char(sql_[i_]) || sql_[i_] == '.')) ++i_;
    } else if (c == ';') {
      ++i_;
      // A ";" inside a trigger's body does not end the statement.
      if (sqlite3_complete(std::string(sql_.substr(start_, i_ - start_)).c_str())) finish_statement();
    } else {
      mark();
      ++i_;
    }
  }

  void numbered() {
    mark();
    std::size_t end = i_ + 1;
    while (is_digit(at(end))) ++end;
    if (end == i_ + 1) {
      ++highest_;
    } else {
      // Far above any statement's limit already: keep the count from overflowing.
      std::string digits(sql_.substr(i_ + 1, std::min<std::size_t>(end - i_ - 1, 12)));
      highest_ = std::max<std::size_t>(highest_, std::stoull(digits));
    }
    i_ = end;
  }

  void named() {
    mark();
    std::size_t end = i_ + 1;
    std::size_t letters = 0;
    while (end < sql_.size()) {
      const char c = sql_[end];
      if (is_id_char(c)) {
        ++letters;
        ++end;
      } else if (c == '(' && letters > 0) {
        // The "$name(index)" form names one parameter as a whole.
        while (end < sql_.size() && sql_[end] != ')' && !is_space(sql_[end])) ++end;
        if (at(end) == ')') ++end;
        break;
      } else if (c == ':' && at(end + 1) == ':') {
        end += 2;
      } else {
        break;
      }
    }
    if (letters > 0 && names_.insert(std::string(sql_.substr(i_, end - i_))).second) ++highest_;
    i_ = end;
  }

  // Something other than blanks and comments: the statement is not empty.
  void mark() { seen_ = true; }

  void finish_statement() {
    if (seen_) counts_.push_back(highest_);
    seen_ = false;
    highest_ = 0;
    names_.clear();
    start_ = i_;
  }

  std::string_view sql_;
  std::size_t i_ = 0;
  std::size_t start_ = 0;
  bool seen_ = false;
  std::size_t highest_ = 0;
  std::set<std::string> names_;
  std::vector<std::size_t> counts_;
};

}  // namespace

std::vector<std::size_t> placeholder_counts(std::string_view sql) { return Counter(sql).run(); }

}  // namespace sorv::sql
