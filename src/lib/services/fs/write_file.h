#pragma once
// The pieces of "plugin:fs|write_file": the call's options header, the path
// header's decoding, and the write itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/payload.h"
#include "core/result.h"

namespace sorv::fs {

struct WriteOptions {
  std::optional<std::int64_t> base_dir;  // a folder code (services/path/base_directory.h)
  bool append = false;
  bool create = true;
  bool create_new = false;
  std::optional<unsigned> mode;  // permission bits of a new file
};

// The "options" header; a header that is not a JSON object counts as absent.
WriteOptions parse_write_options(std::string_view header);

// The "path" header: percent-decoded, then required to be UTF-8.
Result<std::string> decode_path_header(std::string_view header);

// The call's body as bytes: raw bytes, or a JSON array of byte values.
Result<bridge::Bytes> body_bytes(const bridge::Payload& body);

// Opens `path` as the options say (no flags: created if missing, else replaced
// whole) and writes every byte.
Result<void> write_bytes(const std::string& path, const bridge::Bytes& bytes, const WriteOptions& options);

}  // namespace sorv::fs
