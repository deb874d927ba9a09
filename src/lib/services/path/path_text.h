#pragma once
// Paths as text, worked on lexically (nothing on disk is read): joining,
// normalising and taking apart, with "/" as the separator.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorv::path {

// The parts joined with "/" and normalised: repeated separators collapsed,
// "." parts dropped, ".." removing the part before it (and dropped when there
// is none), no trailing separator; "." when nothing is left ("/" for a root).
std::string join(const std::vector<std::string>& parts);
inline std::string normalize(std::string_view path) { return join({std::string(path)}); }

// Like join, but from `cwd`, and an absolute part starts afresh.
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd);

bool is_absolute(std::string_view path);
// The folder part ("." for a bare name, "/" for the root).
std::string dirname(std::string_view path);
// The last part; nothing for the root or an empty path.
std::optional<std::string> basename(std::string_view path);
// The extension of the last part without its dot; nothing when it has none.
std::optional<std::string> extname(std::string_view path);

}  // namespace sorv::path
