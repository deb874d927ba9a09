/*
 * The constructor records the prior value of each variable before overwriting it, and the
 * destructor walks that record to put each one back. Deleting the temporary tree comes last.
 */
#pragma once
// A fresh home for one test: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into
// a temporary folder with a Downloads folder inside; the variables are restored
// and the folder removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorv::test_support {

constexpr const char* kIdentifier = "com.sorv.merchant.desktop";

class TempHome {
 public:
  TempHome() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "sorv-test-home-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      // An unset variable is saved as nullopt, so the destructor unsets it instead of setting it
      // empty.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    // Only Downloads is created; the config and data folders are not.
    std::filesystem::create_directories(downloads());
  }
  ~TempHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing inside a destructor.
    std::filesystem::remove_all(root_, ignored);
  }
  // Copying is deleted so that two objects never restore the variables or remove the same folder
  // twice.
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path downloads() const { return root_ / "Downloads"; }
  // This path sits under the XDG_CONFIG_HOME set in the constructor and is not created here.
  std::filesystem::path roaming() const { return root_ / "config" / kIdentifier; }
  std::filesystem::path local_data() const { return root_ / "data" / kIdentifier; }

 private:
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace sorv::test_support
