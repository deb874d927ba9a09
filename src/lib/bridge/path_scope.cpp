/*
 * Turns a path into the form the file scope compares. A path is split on "/", and empty and "."
 * parts are dropped. resolve_scoped_path tries the whole path with realpath, then walks back to
 * the deepest leading part that resolves. When the next part is a link, it splices the link's
 * target in and starts over. Otherwise it applies ".." to the missing rest. canonical_leading_part
 * does the same search but follows no links and keeps ".." as written.
 */
#include "bridge/path_scope.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace sorv::bridge {
namespace {

// Each splice of a link target uses one turn of the loop, and it runs kMaxLinks + 1 times; a
// longer chain or a loop gives nothing.
constexpr int kMaxLinks = 40;  // the kernel's own limit on links followed in one lookup

std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "<=" also takes the part after the last slash: "/a//b/./c" gives a, b, c.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "/" + parts[i];
  // Zero parts give "/", which always resolves, so the backward searches stop at count 0.
  return out.empty() ? "/" : out;
}

std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::optional<std::string> read_link(const std::string& path) {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
  // A target that fills the whole buffer may be cut short, so it is refused.
  if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

bool is_link(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd(PATH_MAX, '\0');
  if (getcwd(cwd.data(), cwd.size()) == nullptr) return "/" + path;
  // Cut at the terminating NUL that getcwd writes.
  cwd.resize(cwd.find('\0'));
  return cwd + "/" + path;
}

std::string dirname_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "/x" gives "/", and "/a/b" gives "/a".
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

std::string lexically_clean(const std::string& path) {
  std::vector<std::string> parts = split(path);
  if (!path.empty() && path[0] == '/') return join(parts, parts.size());
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::optional<std::string> resolve_scoped_path(const std::string& path) {
  std::vector<std::string> parts = split(absolute(path));
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (auto whole = real_path(join(parts, parts.size()))) return whole;
    // The longest leading part that resolves; the rest does not exist (yet).
    std::size_t known = parts.size();
    std::optional<std::string> base;
    while (!base) base = real_path(join(parts, --known));
    // The whole path failed, so parts[known] exists and is the first part that does not resolve.
    std::string next = *base + (*base == "/" ? "" : "/") + parts[known];
    if (is_link(next)) {
      auto target = read_link(next);
      if (!target) return std::nullopt;
      // A relative target counts from the link's folder: link /a/l to "x/y" gives /a/x/y, with the
      // parts after the link appended.
      std::string resolved = (*target)[0] == '/' ? *target : dirname_of(next) + "/" + *target;
      std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(known) + 1, parts.end());
      parts = split(resolved);
      parts.insert(parts.end(), rest.begin(), rest.end());
      continue;
    }
    std::vector<std::string> missing;
    // Base /home/u with the rest "new/../f" gives /home/u/f; the rest "../f" is refused.
    for (std::size_t i = known; i < parts.size(); ++i) {
      if (parts[i] != "..") {
        missing.push_back(parts[i]);
      } else if (missing.empty()) {
        return std::nullopt;  // would climb back into what exists, past the canonical form
      } else {
        missing.pop_back();
      }
    }
    std::string out = *base == "/" ? "" : *base;
    for (const auto& m : missing) out += "/" + m;
    return out.empty() ? "/" : out;
  }
  return std::nullopt;
}

std::string canonical_leading_part(const std::string& folder) {
  std::vector<std::string> parts = split(folder);
  for (std::size_t known = parts.size() + 1; known-- > 0;) {
    if (auto base = real_path(join(parts, known))) {
      std::string out = *base == "/" ? "" : *base;
      for (std::size_t i = known; i < parts.size(); ++i) out += "/" + parts[i];
      return out.empty() ? "/" : out;
    }
  }
  return lexically_clean(folder);
}

}  // namespace sorv::bridge
