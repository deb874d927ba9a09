#pragma once
// Where a file that a page saves through a download link goes: straight into
// the Download folder under the name the page suggested, never over a file
// that is there already. Kept free of toolkit types so it can be tested
// without a display.

#include <string>
#include <string_view>

#include "core/result.h"

namespace sorv::platform {

// True for an address of the application's own embedded pages; downloads
// from any other page are refused.
bool is_app_page(std::string_view url);

// True for a blob address that a script of the application's own origin made
// ("blob:sorv://app/<uuid>"). The engine does not say which frame started a
// download, and the window's page may hold frames of other origins (a data:
// frame, a sandboxed srcdoc frame); a blob address names the origin that made
// it and no other origin can make one in its name, so only such downloads
// are the application's own.
bool is_app_blob(std::string_view url);

// The suggested name reduced to a plain file name: no folders, no control
// characters, never "." or ".."; "download" when nothing usable is left.
std::string download_file_name(std::string_view suggested);

// "name (n).ext": the number goes before the last extension, as file
// managers do ("送货单-3f9a2c1b (1).png", "README (2)", ".profile (1)").
std::string numbered_file_name(std::string_view name, unsigned number);

// Creates an empty file for the download in `folder` under the first free
// name of `name`, `name (1)`, `name (2)` … and answers its path. The file is
// created exclusively, so a file that appears meanwhile is never taken over.
Result<std::string> reserve_download_file(const std::string& folder, std::string_view name);

}  // namespace sorv::platform
