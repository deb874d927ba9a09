#pragma once
// The front end's built files, stored Brotli-compressed inside the program.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorv::config {

struct AssetEntry {
  std::string path;  // with a leading "/"
  const std::uint8_t* data = nullptr;  // Brotli stream, static storage
  std::size_t size = 0;
};

class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(std::vector<AssetEntry> entries, std::vector<std::string> script_hashes)
      : entries_(std::move(entries)), script_hashes_(std::move(script_hashes)) {}

  // The file's unpacked bytes, unpacked afresh on every call; nothing when the
  // path is unknown or its bytes cannot be unpacked.
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

  const std::vector<AssetEntry>& entries() const { return entries_; }
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }
  const std::map<std::string, std::vector<std::string>>& page_script_hashes() const { return page_script_hashes_; }

 private:
  std::vector<AssetEntry> entries_;
  std::vector<std::string> script_hashes_;
  std::map<std::string, std::vector<std::string>> page_script_hashes_;
};

// The table compiled into this program (generated at build time).
AssetTable embedded_assets();

struct ServedAsset {
  std::string path;  // the path actually served
  std::string content_type;
  std::vector<std::uint8_t> body;
};

// Answers one request of the browser view for an embedded file: the request
// path is percent-decoded, "" and "/" mean "/index.html", and unknown paths
// fall back to "/index.html".
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path);

}  // namespace sorv::config
