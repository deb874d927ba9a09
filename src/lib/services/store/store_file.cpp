/*
 * Holds one store file's JSON object in memory behind mutex_, with the defaults kept aside for
 * reload, start_empty and reset. Each accessor takes mutex_ for its single step, so callers never
 * hold it across calls. save takes write_mutex_ first, copies the map to text under mutex_, and
 * does the folder and disk work after releasing it, so map readers and writers are not held up by
 * the disk.
 */
#include "services/store/store_file.h"

#include "core/paths.h"
#include "services/store/atomic_file.h"

namespace sorv::store {

using nlohmann::json;

StoreFile::StoreFile(std::string path, json defaults) : path_(std::move(path)) {
  // Defaults that are not a JSON object are ignored, leaving the empty object.
  if (defaults.is_object()) defaults_ = std::move(defaults);
}

void StoreFile::reload() {
  // File entries are laid over a copy of the defaults: defaults {a:1,b:2} and a file holding {b:3}
  // give {a:1,b:3}.
  json loaded = defaults_;
  if (auto text = files::read_whole_file(path_)) {
    // With exceptions off, unparsable text yields a discarded value, which fails is_object, so
    // only the defaults remain.
    json parsed = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object())
      for (auto& [key, value] : parsed.items()) loaded[key] = std::move(value);
  }
  // Reading and parsing happen before the lock, so the map is locked only for the swap.
  std::lock_guard lock(mutex_);
  map_ = std::move(loaded);
}

void StoreFile::start_empty() {
  std::lock_guard lock(mutex_);
  map_ = defaults_;
}

std::optional<json> StoreFile::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = map_.find(key);
  if (found == map_.end()) return std::nullopt;
  // The value is returned as a copy, so it stays valid after later changes to the map.
  return *found;
}

bool StoreFile::has(const std::string& key) {
  std::lock_guard lock(mutex_);
  return map_.contains(key);
}

void StoreFile::set(const std::string& key, json value) {
  std::lock_guard lock(mutex_);
  map_[key] = std::move(value);
}

bool StoreFile::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  return map_.erase(key) > 0;
}

void StoreFile::clear() {
  std::lock_guard lock(mutex_);
  map_ = json::object();
}

void StoreFile::reset() {
  std::lock_guard lock(mutex_);
  map_ = defaults_;
}

void StoreFile::replace_defaults(json defaults) {
  std::lock_guard lock(mutex_);
  // Only the defaults change; the map keeps its entries until reset or reload uses the new
  // defaults.
  defaults_ = defaults.is_object() ? std::move(defaults) : json::object();
}

std::vector<std::string> StoreFile::keys() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, value] : map_.items()) out.push_back(key);
  return out;
}

std::vector<json> StoreFile::values() {
  std::lock_guard lock(mutex_);
  std::vector<json> out;
  for (const auto& [key, value] : map_.items()) out.push_back(value);
  return out;
}

json StoreFile::entries() {
  std::lock_guard lock(mutex_);
  json out = json::array();
  // Each entry becomes a two-element array of key and value.
  for (const auto& [key, value] : map_.items()) out.push_back(json::array({key, value}));
  return out;
}

std::size_t StoreFile::length() {
  std::lock_guard lock(mutex_);
  return map_.size();
}

Result<void> StoreFile::save() {
  std::lock_guard writing(write_mutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    // The replace handler substitutes invalid UTF-8 in strings instead of throwing.
    text = map_.dump(2, ' ', false, json::error_handler_t::replace);
  }
  // The parent folder is created only when the slash is past the first character, so "name" and
  // "/name" skip it.
  const auto slash = path_.rfind('/');
  if (slash != std::string::npos && slash > 0)
    if (auto made = paths::ensure_private_dir(path_.substr(0, slash)); !made) return made.error();
  return files::write_file_atomically(path_, text);
}

}  // namespace sorv::store
