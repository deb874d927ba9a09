#pragma once
// The application context: everything about this application that is fixed
// when the program is built. Built once on the context-creation thread and
// read-only afterwards, so it needs no lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/access.h"
#include "config/assets.h"

namespace sorv::config {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;
  std::string build;
};

struct WindowSettings {
  std::string label;
  bool create = true;
  std::string url;  // a page of the embedded files
  double width = 0, height = 0;
  double min_width = 0, min_height = 0;
  bool center = false;
  std::string title;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool visible = true;
  bool focus = true, focusable = true;
  bool decorations = true, shadow = true;
  bool fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool use_https_scheme = false;
};

struct ShellConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowSettings> windows;
  std::string developmentUrl;
  std::string frontendDirectory;
  std::vector<std::string> bundleIcons;
  nlohmann::json pluginSettings;
  // The addresses that the process service's open command accepts: present
  // only when pluginSettings {"shell": {"open": true}} allows that command.
  std::optional<std::string> shellOpenPattern;
  std::optional<std::string> csp;
};

struct ProductInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string packageName;
};

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct ShellContext {
  ShellConfig config;
  ProductInfo productInfo;
  std::optional<RgbaImage> defaultWindowIcon;
  std::optional<RgbaImage> appIcon;  // none for this application
  AssetTable assets;
  AccessTables access;
};

// Fills the context from the data compiled into the program and moves the
// asset table into it. Reports no error; a failure ends the calling thread.
void build_context(ShellContext& context, AssetTable assets);

}  // namespace sorv::config
