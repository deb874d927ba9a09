/*
 * Serves the front end's embedded files. serve_asset cleans the request path, looks it up in the
 * AssetTable, falls back to the index page, and labels the result with a media type chosen from
 * the file extension. AssetTable::get finds an entry by exact path with a linear scan and inflates
 * its Brotli stream through unpack on every call, so nothing decompressed is cached. A path whose
 * extension is not in the table is sent as application/octet-stream.
 */
#include "config/assets.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace sorv::config {
namespace {

// Decodes in 64 KiB rounds: each call fills the chunk, whatever was written is appended, and the
// loop goes on only while the decoder reports that it needs more output. Any other result, an
// error included, yields nothing. The unique_ptr frees the decoder state on every return.
std::optional<std::vector<std::uint8_t>> unpack(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  std::size_t available_in = size;
  const std::uint8_t* next_in = data;
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out,
                                                &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    // A stream that still wants input has been cut short: count it as absent.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Malformed escapes are kept as written, so they simply miss the table.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The i + 2 < s.size() test makes sure both hex digits exist: "%41" becomes "A", while a
    // trailing "%4" or "%zz" is copied unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string_view extension_of(std::string_view path) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name, so "/a.b/file" has no extension, while
  // "/app.min.js" gives "js". The table lookup that follows is case-sensitive.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

std::string content_type_for(std::string_view path) {
  struct Kind {
    std::string_view extension, type;
  };
  static constexpr Kind kinds[] = {
      {"html", "text/html"},      {"htm", "text/html"},         {"js", "text/javascript"},
      {"mjs", "text/javascript"}, {"css", "text/css"},          {"png", "image/png"},
      {"svg", "image/svg+xml"},   {"json", "application/json"}, {"map", "application/json"},
      {"ico", "image/x-icon"},    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},       {"webp", "image/webp"},       {"woff", "font/woff"},
      {"woff2", "font/woff2"},    {"ttf", "font/ttf"},          {"otf", "font/otf"},
      {"txt", "text/plain"},      {"wasm", "application/wasm"}, {"webmanifest", "application/manifest+json"},
  };
  std::string_view ext = extension_of(path);
  for (const auto& k : kinds)
    if (k.extension == ext) return std::string(k.type);
  return "application/octet-stream";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view path) const {
  for (const auto& entry : entries_)
    if (entry.path == path) return unpack(entry.data, entry.size);
  return std::nullopt;
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path) {
  // The browser view may hand over the query and fragment with the path.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  std::string path = percent_decode(request_path);
  // Decoding comes first, so "%2F" also decodes to "/" and is served as the index page.
  if (path.empty() || path == "/") path = "/index.html";
  // A path without a leading slash, such as "app.js", becomes "/app.js" to match the stored form.
  if (path.front() != '/') path.insert(path.begin(), '/');
  auto body = table.get(path);
  if (!body) {
    // Unknown paths (the front end's page keys, for instance) get the page.
    path = "/index.html";
    body = table.get(path);
    if (!body) return std::nullopt;
  }
  return ServedAsset{path, content_type_for(path), std::move(*body)};
}

}  // namespace sorv::config
