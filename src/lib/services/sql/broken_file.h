#pragma once
// A database file that SQLite cannot read as a database, or that fails its
// integrity check, fails every statement for as long as it stays. The files
// the page loads are caches of what the service gives again, so such a file
// is moved aside, kept beside it under a name that says so and when, and the
// load makes a new empty one in its place.

#include <optional>
#include <string>

#include "core/result.h"

namespace sorv::sql {

struct SetAside {
  std::string kept_as;  // the file name it has now, beside the database
  std::string reason;   // what SQLite found
};

// Checks the file at `path` (a missing one is fine) and, when it is broken,
// renames it and its journal files to "<name>.broken-<UTC time>". A file
// that cannot be read for any other reason (access, a full disk, a lock) is
// left as it is, for the load to report.
Result<std::optional<SetAside>> set_aside_if_broken(const std::string& path);

}  // namespace sorv::sql
