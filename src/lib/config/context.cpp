/*
 * Fills the application context from the JSON configuration, the raw icon bytes and the access
 * data compiled into the program. build_context parses the configuration text once. It hands the
 * top level to shell_config_from, which reads each window through window_from, and the "product"
 * object to product_info_from. It then checks and copies the default icon and loads the access
 * tables. Every key these readers use is required: at throws on a missing key and get throws on a
 * wrong type. Those exceptions, like the explicit runtime_error throws, stop build_context with
 * the fields assigned before the failure already set.
 */
#include "config/context.h"

#include <stdexcept>
#include <string_view>

#include "app/faults.h"
#include "config/access_data.h"
#include "config/semver.h"

namespace sorv::embedded {
extern const std::string_view config_app;
extern const std::string_view default_window_icon_rgba;
}  // namespace sorv::embedded

namespace sorv::config {
namespace {

using nlohmann::json;

constexpr std::uint32_t kIconSide = 32;

WindowSettings window_from(const json& j) {
  WindowSettings w;
  w.label = j.at("label").get<std::string>();
  w.create = j.at("create").get<bool>();
  w.url = j.at("url").get<std::string>();
  w.width = j.at("width").get<double>();
  w.height = j.at("height").get<double>();
  w.min_width = j.at("minWidth").get<double>();
  w.min_height = j.at("minHeight").get<double>();
  w.center = j.at("center").get<bool>();
  w.title = j.at("title").get<std::string>();
  w.resizable = j.at("resizable").get<bool>();
  w.maximizable = j.at("maximizable").get<bool>();
  w.minimizable = j.at("minimizable").get<bool>();
  w.closable = j.at("closable").get<bool>();
  w.visible = j.at("visible").get<bool>();
  w.focus = j.at("focus").get<bool>();
  w.focusable = j.at("focusable").get<bool>();
  w.decorations = j.at("decorations").get<bool>();
  w.shadow = j.at("shadow").get<bool>();
  w.fullscreen = j.at("fullscreen").get<bool>();
  w.maximized = j.at("maximized").get<bool>();
  w.transparent = j.at("transparent").get<bool>();
  w.always_on_top = j.at("alwaysOnTop").get<bool>();
  w.always_on_bottom = j.at("alwaysOnBottom").get<bool>();
  w.visible_on_all_workspaces = j.at("visibleOnAllWorkspaces").get<bool>();
  w.skip_taskbar = j.at("skipTaskbar").get<bool>();
  w.content_protected = j.at("contentProtected").get<bool>();
  w.drag_drop_enabled = j.at("dragDropEnabled").get<bool>();
  w.incognito = j.at("incognito").get<bool>();
  w.zoom_hotkeys_enabled = j.at("zoomHotkeysEnabled").get<bool>();
  w.use_https_scheme = j.at("useHttpsScheme").get<bool>();
  return w;
}

ShellConfig shell_config_from(const json& j) {
  ShellConfig c;
  c.productName = j.at("productName").get<std::string>();
  c.version = j.at("version").get<std::string>();
  c.identifier = j.at("identifier").get<std::string>();
  for (const auto& w : j.at("windows")) c.windows.push_back(window_from(w));
  c.developmentUrl = j.at("developmentUrl").get<std::string>();
  c.frontendDirectory = j.at("frontendDirectory").get<std::string>();
  c.bundleIcons = j.at("bundleIcons").get<std::vector<std::string>>();
  c.pluginSettings = j.at("pluginSettings");
  // shellOpenPattern is read only when pluginSettings.shell.open is true. Otherwise the
  // "shellOpenPattern" key need not exist and the field stays empty.
  const json* shell = c.pluginSettings.contains("shell") ? &c.pluginSettings["shell"] : nullptr;
  if (shell != nullptr && shell->value("open", false))
    c.shellOpenPattern = j.at("shellOpenPattern").get<std::string>();
  // A null "csp" leaves the optional empty, and a string sets it.
  if (!j.at("csp").is_null()) c.csp = j.at("csp").get<std::string>();
  return c;
}

ProductInfo product_info_from(const json& j) {
  ProductInfo p;
  p.name = j.at("name").get<std::string>();
  // The version must parse as a strict semantic version: "1.2.3-beta.1" is accepted, while
  // "1.02.3" fails with the parser's message.
  auto version = parse_semver(j.at("version").get<std::string>());
  if (!version) throw std::runtime_error("invalid product version: " + version.error().message);
  p.version = version.value();
  p.authors = j.at("authors").get<std::string>();
  p.description = j.at("description").get<std::string>();
  p.packageName = j.at("packageName").get<std::string>();
  return p;
}

RgbaImage default_icon() {
  const auto& bytes = sorv::embedded::default_window_icon_rgba;
  // The icon is raw pixels with no header, so only its size is checked: 32 × 32 × 4 = 4096 bytes.
  if (bytes.size() != std::size_t{kIconSide} * kIconSide * 4)
    throw std::runtime_error("the default window icon is not 32 x 32 RGBA");
  return RgbaImage{kIconSide, kIconSide, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace

void build_context(ShellContext& context, AssetTable assets) {
  // The fault check comes before any parsing, so a requested fault leaves the context untouched.
  if (faults::requested(faults::point::context_panic))
    throw std::runtime_error("test fault: context construction aborted");
  const json app = json::parse(sorv::embedded::config_app);
  context.config = shell_config_from(app);
  context.productInfo = product_info_from(app.at("product"));
  context.defaultWindowIcon = default_icon();
  // Clearing appIcon means the context never keeps an app icon set before this call.
  context.appIcon.reset();
  context.assets = std::move(assets);
  context.access = load_access_tables();
}

}  // namespace sorv::config
