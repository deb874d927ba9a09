#pragma once
// One open key-value file: its map in memory under one lock, and the writes
// that bring the map to the disk.

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace sorv::store {

class StoreFile {
 public:
  // `defaults` fill the map under the file's own entries and come back on reset.
  StoreFile(std::string path, nlohmann::json defaults);

  const std::string& path() const { return path_; }

  // Reads the file; a missing or unreadable file, or one that is not a JSON
  // object, gives the defaults alone and no error.
  void reload();
  void start_empty();

  std::optional<nlohmann::json> get(const std::string& key);
  bool has(const std::string& key);
  // erase reports whether the key was present.
  void set(const std::string& key, nlohmann::json value);
  bool erase(const std::string& key);
  void clear();
  void reset();
  void replace_defaults(nlohmann::json defaults);

  std::vector<std::string> keys();
  std::vector<nlohmann::json> values();
  nlohmann::json entries();  // [[key, value], ...]
  std::size_t length();

  // Writes the whole map now; a failed write leaves the map unsaved, so the
  // next save or the exit tries again.
  Result<void> save();

 private:
  const std::string path_;
  std::mutex mutex_;  // the map
  nlohmann::json map_ = nlohmann::json::object();
  nlohmann::json defaults_ = nlohmann::json::object();
  // Writes of one file follow one another, so an older map never lands last.
  std::mutex write_mutex_;
};

}  // namespace sorv::store
