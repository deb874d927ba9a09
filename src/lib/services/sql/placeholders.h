#pragma once
// How many values each statement of an SQL text takes, found without
// preparing the statements: a text of several statements is prepared one
// statement at a time, after the ones before it have run (a later one may
// name a table that an earlier one creates), yet its values must be checked
// before anything runs.

#include <cstddef>
#include <string_view>
#include <vector>

namespace sorv::sql {

// One count per statement, in order, as SQLite numbers the parameters of a
// statement: "?" takes the next number, "?NNN" the number NNN, and a name
// (":name", "@name", "$name", "#name") the next number the first time it is
// seen. A statement takes as many values as its highest number. Quotes,
// bracketed names and comments hide what is inside them, and statements end
// where SQLite's own completeness rule says (a trigger's body holds ";").
std::vector<std::size_t> placeholder_counts(std::string_view sql);

}  // namespace sorv::sql
