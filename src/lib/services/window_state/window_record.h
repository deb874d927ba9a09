#pragma once
// The remembered placement of one window, and the file that keeps a record
// for each window label between runs.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/result.h"

namespace sorv::window_state {

struct WindowRecord {
  std::uint32_t width = 0;  // inner size, physical pixels
  std::uint32_t height = 0;
  std::int32_t x = 0;  // outer frame's top-left corner, physical pixels
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // x and y before the last move
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const WindowRecord&) const = default;
  // The record that counts as no saved state at all.
  bool is_default() const { return *this == WindowRecord{}; }
};

using WindowRecords = std::map<std::string, WindowRecord>;

// A record that lacks a field or holds one of the wrong kind or range is
// skipped; a file that cannot be read or parsed gives no records.
WindowRecords parse_records(const std::string& text);
std::string format_records(const WindowRecords& records);  // pretty JSON, two-space indentation

WindowRecords read_records_file(const std::string& path);
Result<void> write_records_file(const std::string& path, const WindowRecords& records);

}  // namespace sorv::window_state
