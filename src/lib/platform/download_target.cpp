/*
 * Decides where a page's download lands. It recognises addresses of the application's own origin,
 * reduces the suggested name to a bare file name, and claims the first free numbered variant of
 * that name by creating the file exclusively.
 */
#include "platform/download_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/app_origin.h"

namespace sorv::platform {
namespace {

// More tries than anyone keeps copies of one document; past them the folder
// is more likely unwritable in a way EEXIST does not show.
constexpr unsigned kMaxNumber = 9999;

}  // namespace

bool is_app_page(std::string_view url) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return url.substr(0, prefix.size()) == prefix;
}

bool is_app_blob(std::string_view url) {
  const std::string prefix = "blob:" + std::string(kAppOrigin) + "/";
  return url.substr(0, prefix.size()) == prefix;
}

std::string download_file_name(std::string_view suggested) {
  // Both kinds of separator are cut, so "..\x.png" ends as "x.png".
  auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  name.reserve(suggested.size());
  for (char c : suggested) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) continue;
    name.push_back(c);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::string numbered_file_name(std::string_view name, unsigned number) {
  if (number == 0) return std::string(name);
  auto dot = name.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".profile" with 1 becomes ".profile (1)".
  if (dot == std::string_view::npos || dot == 0) dot = name.size();
  return std::string(name.substr(0, dot)) + " (" + std::to_string(number) + ")" +
         std::string(name.substr(dot));
}

Result<std::string> reserve_download_file(const std::string& folder, std::string_view name) {
  for (unsigned number = 0; number <= kMaxNumber; ++number) {
    std::string path = folder + "/" + numbered_file_name(name, number);
    // O_EXCL fails with EEXIST when the name is taken, even if the file appeared a moment ago; the
    // file is closed empty for the caller to fill.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Any other error ends the search at once.
    if (errno != EEXIST) return make_error("cannot create " + path + ": " + std::strerror(errno));
  }
  return make_error("no free file name for " + std::string(name) + " in " + folder);
}

}  // namespace sorv::platform
