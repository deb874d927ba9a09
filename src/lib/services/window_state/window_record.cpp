/*
 * Converts window records to and from a JSON object keyed by window label, and reads and writes
 * that file. Parsing is forgiving per record: a record lacking any of the ten fields, or holding
 * one of the wrong kind or range, is left out while the others are kept. Writing formats the
 * records in field order and hands the text to an atomic file write after creating the parent
 * folder.
 */
#include "services/window_state/window_record.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "core/paths.h"
#include "services/store/atomic_file.h"

namespace sorv::window_state {

namespace {

using nlohmann::json;

// Accepts only JSON integers that fit Int. Width -5 fails the uint32 minimum of 0, and x
// 3000000000 fails the int32 maximum.
template <class Int>
bool read_int(const json& record, const char* key, Int& out) {
  auto found = record.find(key);
  if (found == record.end() || !found->is_number_integer()) return false;
  // Integers parsed as unsigned are compared against Int's maximum alone, since they cannot be
  // below any minimum.
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(value);
    return true;
  }
  const auto value = found->get<std::int64_t>();
  if (value < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
      value > static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
    return false;
  out = static_cast<Int>(value);
  return true;
}

bool read_bool(const json& record, const char* key, bool& out) {
  auto found = record.find(key);
  if (found == record.end() || !found->is_boolean()) return false;
  out = found->get<bool>();
  return true;
}

std::optional<WindowRecord> parse_record(const json& value) {
  if (!value.is_object()) return std::nullopt;
  WindowRecord r;
  // The chain stops at the first missing or bad field; the partly filled record is then discarded.
  const bool complete =
      read_int(value, "width", r.width) && read_int(value, "height", r.height) && read_int(value, "x", r.x) &&
      read_int(value, "y", r.y) && read_int(value, "prev_x", r.prev_x) &&
      read_int(value, "prev_y", r.prev_y) && read_bool(value, "maximized", r.maximized) &&
      read_bool(value, "visible", r.visible) && read_bool(value, "decorated", r.decorated) &&
      read_bool(value, "fullscreen", r.fullscreen);
  if (!complete) return std::nullopt;
  return r;
}

}  // namespace

WindowRecords parse_records(const std::string& text) {
  WindowRecords records;
  const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Unparsable text or a top-level value that is not an object gives no records.
  if (!parsed.is_object()) return records;
  for (const auto& [label, value] : parsed.items())
    if (auto record = parse_record(value)) records.emplace(label, *record);
  return records;
}

std::string format_records(const WindowRecords& records) {
  // Fields in the order of the record, for a person reading the file.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [label, r] : records) {
    out[label] = {{"width", r.width},
                  {"height", r.height},
                  {"x", r.x},
                  {"y", r.y},
                  {"prev_x", r.prev_x},
                  {"prev_y", r.prev_y},
                  {"maximized", r.maximized},
                  {"visible", r.visible},
                  {"decorated", r.decorated},
                  {"fullscreen", r.fullscreen}};
  }
  // Invalid UTF-8 in labels is replaced rather than making the dump throw.
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

WindowRecords read_records_file(const std::string& path) {
  auto text = files::read_whole_file(path);
  // A missing or unreadable file gives no records and no error.
  return text ? parse_records(*text) : WindowRecords{};
}

Result<void> write_records_file(const std::string& path, const WindowRecords& records) {
  const auto slash = path.rfind('/');
  // The parent folder is made only when the slash is past the first character.
  if (slash != std::string::npos && slash > 0)
    if (auto made = paths::ensure_private_dir(path.substr(0, slash)); !made) return made.error();
  return files::write_file_atomically(path, format_records(records));
}

}  // namespace sorv::window_state
