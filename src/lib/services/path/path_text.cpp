/*
 * Works on paths purely as text: push_parts splits a path at "/" onto a stack of parts, and
 * assemble writes the stack back. join, and normalize through it, start from an empty stack and
 * take absoluteness from the first non-empty part. resolve starts from the working directory and
 * clears the stack at each absolute part. dirname, basename and extname all normalise first, so
 * trailing separators and "." parts never count as a last part.
 */
#include "services/path/path_text.h"

namespace sorv::path {
namespace {

// Splits at every "/", drops empty and "." parts, and pops on ".."; a ".." with nothing to pop is
// dropped, so "/.." gives "/" and "../a" gives "a". The loop runs until start passes the end, so
// the last part counts too: "a//b/" pushes "a" and "b".
void push_parts(std::vector<std::string>& stack, std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      if (!stack.empty()) stack.pop_back();
    } else if (!part.empty() && part != ".") {
      stack.emplace_back(part);
    }
    start = end + 1;
  }
}

// An empty stack gives "/" when absolute and "." when not.
std::string assemble(bool absolute, const std::vector<std::string>& stack) {
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < stack.size(); ++i) out += (i ? "/" : "") + stack[i];
  return out.empty() ? "." : out;
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string join(const std::vector<std::string>& parts) {
  std::vector<std::string> stack;
  bool absolute = false;
  bool first = true;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // Only the first non-empty part decides absoluteness; a later absolute part is appended, so
    // join({"a", "/b"}) is "a/b".
    if (first) absolute = is_absolute(part);
    first = false;
    push_parts(stack, part);
  }
  return assemble(absolute, stack);
}

std::string resolve(const std::vector<std::string>& parts, const std::string& cwd) {
  std::vector<std::string> stack;
  push_parts(stack, cwd);
  for (const auto& part : parts) {
    // From cwd "/c", resolve({"x", "/y", "z"}) is "/y/z".
    if (is_absolute(part)) stack.clear();
    push_parts(stack, part);
  }
  return assemble(true, stack);
}

std::string dirname(std::string_view path) {
  std::string normal = normalize(path);
  auto slash = normal.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/a" gives "/", "a/b/" gives "a", and "a" gives ".".
  return slash == 0 ? "/" : normal.substr(0, slash);
}

std::optional<std::string> basename(std::string_view path) {
  std::string normal = normalize(path);
  // ".." and "a/.." both normalise to "." and so have no last part.
  if (normal == "/" || normal == "." || path.empty()) return std::nullopt;
  return normal.substr(normal.rfind('/') + 1);
}

std::optional<std::string> extname(std::string_view path) {
  auto name = basename(path);
  if (!name) return std::nullopt;
  auto dot = name->rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name->size()) return std::nullopt;
  return name->substr(dot + 1);
}

}  // namespace sorv::path
