#pragma once
// How the file scope sees a path: the form in which it is compared with the
// folder patterns, and the canonical form of the folders themselves.

#include <optional>
#include <string>
#include <vector>

namespace sorv::bridge {

// The path that a file command would reach: symbolic links followed (also a
// dangling one, whose target may be about to be created), the canonical form
// of the longest existing leading part, "." and repeated "/" removed, and
// ".." applied to the parts that do not exist. Relative paths are taken from
// the working folder. Nothing when a link cannot be read, links loop, or ".."
// would climb out of the part that does not exist yet.
std::optional<std::string> resolve_scoped_path(const std::string& path);

// "/a//b/./c/" -> "/a/b/c"; ".." is kept as written.
std::string lexically_clean(const std::string& path);

// The folder with its longest existing leading part replaced by that part's
// canonical form; the folder unchanged (but cleaned) when nothing of it exists.
std::string canonical_leading_part(const std::string& folder);

}  // namespace sorv::bridge
