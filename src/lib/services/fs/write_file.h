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
  std::optional<unsigned> mode;  // permission bits of a new file (no setuid, setgid or sticky bit)
};

// The "options" header; a header that is not a JSON object counts as absent.
WriteOptions parse_write_options(std::string_view header);

// The "path" header: percent-decoded, then required to be UTF-8.
Result<std::string> decode_path_header(std::string_view header);

// The call's body as bytes: the raw bytes themselves (not copied), or a JSON
// array of byte values, converted into `converted`.
Result<const bridge::Bytes*> body_bytes(const bridge::Payload& body, bridge::Bytes& converted);

// Writes every byte to `path`, an absolute path that the folder scope has
// admitted, with its folder in canonical form. Without options the file is
// created if missing and otherwise replaced whole; `append` adds to it. A
// replacement (and a new file) is written to a temporary file in the same
// folder and renamed into place once complete, so a failure part-way leaves
// the old file and no temporary one. Names are opened relative to the
// folder, without following a link in the last part: a link made since the
// scope check does not lead the write elsewhere.
Result<void> write_bytes(const std::string& path, const bridge::Bytes& bytes, const WriteOptions& options);

}  // namespace sorv::fs
