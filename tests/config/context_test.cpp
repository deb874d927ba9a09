// The application context as build_context fills it from the compiled-in data.
#include "config/context.h"

#include <gtest/gtest.h>

namespace sorv::config {
namespace {

// Builds the context once, on first use, and hands every test the same const object. A
// function-local static is initialised once even across threads, and the asset table is not
// rebuilt for each test.
const ShellContext& built() {
  static const ShellContext context = [] {
    ShellContext c;
    build_context(c, embedded_assets());
    return c;
  }();
  return context;
}

TEST(Context, ShellConfig) {
  const auto& c = built().config;
  EXPECT_EQ(c.productName, "Sorv-Merchant");
  EXPECT_EQ(c.version, "1.4.2");
  EXPECT_EQ(c.identifier, "com.sorv.merchant.desktop");
  EXPECT_EQ(c.developmentUrl, "http://127.0.0.1:1420/");
  EXPECT_EQ(c.frontendDirectory, "../dist");
  EXPECT_EQ(c.bundleIcons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));
  // Settings are compared as parsed JSON, so key order and spacing in the stored text do not
  // matter.
  EXPECT_EQ(c.pluginSettings, nlohmann::json::parse(R"({"shell": {"open": true}})"));
  ASSERT_TRUE(c.shellOpenPattern.has_value());
  // The pattern is compared as raw text; it is never compiled or matched here.
  EXPECT_EQ(*c.shellOpenPattern, R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  // No content security policy is configured, so csp stays unset rather than holding an empty
  // policy.
  EXPECT_FALSE(c.csp.has_value());
  ASSERT_EQ(c.windows.size(), 1u);
}

TEST(Context, MainWindowSettings) {
  const auto& w = built().config.windows.at(0);
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 1024);
  EXPECT_EQ(w.min_height, 680);
  EXPECT_TRUE(w.center);
  EXPECT_EQ(w.title, "Sorv农资商户");
  // Each flag carries its name so that a failing check reports which window setting was wrong.
  struct Flag {
    const char* name;
    bool value, expected;
  };
  const Flag flags[] = {
      {"resizable", w.resizable, true},
      {"maximizable", w.maximizable, true},
      {"minimizable", w.minimizable, true},
      {"closable", w.closable, true},
      {"visible", w.visible, true},
      {"focus", w.focus, true},
      {"focusable", w.focusable, true},
      {"decorations", w.decorations, true},
      {"shadow", w.shadow, true},
      {"fullscreen", w.fullscreen, false},
      {"maximized", w.maximized, false},
      {"transparent", w.transparent, false},
      {"always_on_top", w.always_on_top, false},
      {"always_on_bottom", w.always_on_bottom, false},
      {"visible_on_all_workspaces", w.visible_on_all_workspaces, false},
      {"skip_taskbar", w.skip_taskbar, false},
      {"content_protected", w.content_protected, false},
      {"drag_drop_enabled", w.drag_drop_enabled, true},
      {"incognito", w.incognito, false},
      {"zoom_hotkeys_enabled", w.zoom_hotkeys_enabled, false},
      {"use_https_scheme", w.use_https_scheme, false},
  };
  for (const auto& f : flags) EXPECT_EQ(f.value, f.expected) << f.name;
}

TEST(Context, ProductInfo) {
  const auto& p = built().productInfo;
  EXPECT_EQ(p.name, "Sorv-Merchant");
  EXPECT_EQ(p.version.major, 1u);
  EXPECT_EQ(p.version.minor, 4u);
  EXPECT_EQ(p.version.patch, 2u);
  // Empty pre and build strings mean the version has neither a pre-release nor a build part, as in
  // "1.4.2".
  EXPECT_EQ(p.version.pre, "");
  EXPECT_EQ(p.version.build, "");
  EXPECT_EQ(p.authors, "Sorv Team");
  EXPECT_EQ(p.description, "Sorv农资商户平台 - Windows 桌面客户端");
  EXPECT_EQ(p.packageName, "sorv-desktop");
}

TEST(Context, IconsAssetsAndPermissions) {
  const auto& c = built();
  ASSERT_TRUE(c.defaultWindowIcon.has_value());
  EXPECT_EQ(c.defaultWindowIcon->width, 32u);
  EXPECT_EQ(c.defaultWindowIcon->height, 32u);
  // 32 by 32 pixels at four RGBA bytes each gives 32 * 32 * 4 = 4096 bytes.
  ASSERT_EQ(c.defaultWindowIcon->rgba.size(), 4096u);
  // The logo's corners are transparent.
  EXPECT_EQ(c.defaultWindowIcon->rgba[3], 0);
  // Byte 3 is the alpha of the top-left pixel and byte 4095 the alpha of the bottom-right one.
  EXPECT_EQ(c.defaultWindowIcon->rgba[4095], 0);
  EXPECT_FALSE(c.appIcon.has_value());
  // Matching a fresh table's entry count shows build_context keeps every embedded asset.
  EXPECT_EQ(c.assets.entries().size(), embedded_assets().entries().size());
  EXPECT_TRUE(c.assets.get("/index.html").has_value());
  EXPECT_TRUE(c.assets.page_script_hashes().empty());
  // count on the allowed set is 0 or 1, so this checks only that the command is listed.
  EXPECT_TRUE(c.access.allowed.count("plugin:sql|execute"));
}

// The number rebuilt from major, minor and patch must read back as the configured text, and that
// text must equal the SORV_VERSION macro.
TEST(Context, ProductVersionMatchesTheConfiguredVersionText) {
  const auto& v = built().productInfo.version;
  // For 1.4.2 this gives "1" "." "4" "." "2"; the check holds only while the configured version
  // has no pre-release or build part.
  EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch),
            built().config.version);
  EXPECT_EQ(built().config.version, SORV_VERSION);
}

}  // namespace
}  // namespace sorv::config
