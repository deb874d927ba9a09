// The embedded front end: every built file unpacks to its original bytes, and
// serving answers each request with a file and a fitting content type.
#include "config/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace sorv::config {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode so the bytes compare exactly with what the table unpacks; a
// file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the request path of a file in the built assets folder whose extension matches, with the
// dot included as path::extension reports it. directory_iterator has no fixed order, so any
// matching file may be picked. An empty string means no match, which the serving test asserts
// against.
std::string asset_with_extension(const char* extension) {
  for (const auto& e : fs::directory_iterator(fs::path(SORV_DIST_DIR) / "assets"))
    if (e.path().extension() == extension) return "/assets/" + e.path().filename().string();
  return {};
}

// Walks every regular file under the build output and turns its path relative to that root into a
// key with a leading slash and forward slashes. The table must unpack exactly the bytes on disk
// for each key.
TEST(EmbeddedAssets, EveryBuiltFileUnpacksToItsOriginalBytes) {
  AssetTable table = embedded_assets();
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(SORV_DIST_DIR)) {
    if (!e.is_regular_file()) continue;
    ++files;
    std::string path = "/" + fs::relative(e.path(), SORV_DIST_DIR).generic_string();
    auto bytes = table.get(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    EXPECT_EQ(*bytes, read_file(e.path())) << path;
  }
  // Comparing the entry count with the files counted on disk shows the table holds nothing beyond
  // the built files.
  EXPECT_EQ(table.entries().size(), files);
  EXPECT_FALSE(table.get("/missing.js").has_value());
  EXPECT_FALSE(table.get("/INDEX.HTML").has_value());  // exact, case-sensitive
}

// Unknown paths, a query or fragment, and an escape that cannot be decoded all fall back to
// /index.html. A missing leading slash or a percent-escape still reaches the named file.
TEST(EmbeddedAssets, ServesEachRequestWithAFileAndItsType) {
  AssetTable table = embedded_assets();
  std::string script = asset_with_extension(".js");
  std::string style = asset_with_extension(".css");
  ASSERT_FALSE(script.empty());
  ASSERT_FALSE(style.empty());
  std::string encoded_script = script;
  // The script's hashed name holds a "-"; the request may carry it escaped.
  ASSERT_NE(encoded_script.find('-'), std::string::npos);
  // Only the first "-" is escaped, so "/assets/index-abc.js" becomes "/assets/index%2Dabc.js",
  // which must still serve the unescaped path.
  encoded_script.replace(encoded_script.find('-'), 1, "%2D");

  struct Case {
    std::string request, served, type;
  };
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/orders", "/index.html", "text/html"},
      {"/assets/nothing-here.js", "/index.html", "text/html"},
      {"/index.html?page=home#top", "/index.html", "text/html"},
      {"logo.png", "/logo.png", "image/png"},
      {"/logo.png", "/logo.png", "image/png"},
      {"/%6Cogo.png", "/logo.png", "image/png"},
      {script, script, "text/javascript"},
      {encoded_script, script, "text/javascript"},
      {style, style, "text/css"},
      {"/%zzlogo.png", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto served = serve_asset(table, c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->path, c.served) << c.request;
    EXPECT_EQ(served->content_type, c.type) << c.request;
    // The served body must equal the table's own unpacked bytes for the served path, so serving
    // never alters content.
    EXPECT_EQ(served->body, *table.get(c.served)) << c.request;
  }
}

// Compresses into a buffer sized by the encoder's worst-case bound, then shrinks it to the length
// the encoder writes back through size. A failed compress counts as a test failure and is not
// thrown.
std::vector<std::uint8_t> compress(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                    text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

// A table of our own for what the build does not contain: other file kinds
// and stored bytes that do not unpack.
class SyntheticTable : public ::testing::Test {
 protected:
  // The blobs are members because each entry holds a raw pointer into one of these vectors, so
  // they must outlive table_. Several paths share picture_, so only their extensions differ.
  void SetUp() override {
    page_ = compress("<html>page</html>");
    picture_ = compress("<svg/>");
    // This unpacks to 300000 + 3 = 300003 bytes, the size checked below.
    big_ = compress(std::string(300000, 'x') + "end");
    truncated_ = big_;
    // Halving the compressed stream leaves it without an end, and that must count as absent rather
    // than yield partial bytes.
    truncated_.resize(truncated_.size() / 2);
    garbage_ = {0xFF, 0x00, 0x13, 0x37};
    std::vector<AssetEntry> entries{{"/index.html", page_.data(), page_.size()}};
    for (const char* path :
         {"/a.svg", "/a.json", "/favicon.ico", "/f.woff2", "/data.bin", "/noextension", "/dir.v2/file"})
      entries.push_back({path, picture_.data(), picture_.size()});
    entries.push_back({"/big.txt", big_.data(), big_.size()});
    entries.push_back({"/truncated.txt", truncated_.data(), truncated_.size()});
    entries.push_back({"/garbage.txt", garbage_.data(), garbage_.size()});
    table_ = AssetTable(std::move(entries), {});
  }
  std::vector<std::uint8_t> page_, picture_, big_, truncated_, garbage_;
  AssetTable table_;
};

TEST_F(SyntheticTable, ContentTypesFollowTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a.svg", "image/svg+xml"},
      {"/a.json", "application/json"},
      {"/favicon.ico", "image/x-icon"},
      {"/f.woff2", "font/woff2"},
      {"/data.bin", "application/octet-stream"},
      {"/noextension", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  // The type follows the file name's last extension only. "/dir.v2/file" has a dot only in its
  // folder name, so like the unknown ".bin" it gets application/octet-stream.
  for (const auto& [path, type] : cases) EXPECT_EQ(serve_asset(table_, path)->content_type, type) << path;
}

TEST_F(SyntheticTable, LargeFilesUnpackWholeAndBrokenOnesCountAsAbsent) {
  auto big = table_.get("/big.txt");
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->size(), 300003u);
  EXPECT_FALSE(table_.get("/truncated.txt").has_value());
  EXPECT_FALSE(table_.get("/garbage.txt").has_value());
  // A stored entry that fails to unpack is treated as missing, so serving falls back to the index
  // page.
  EXPECT_EQ(serve_asset(table_, "/garbage.txt")->path, "/index.html");
}

// An empty table has no index page to fall back to, so serving returns nothing at all.
TEST(EmptyTable, ServesNothing) { EXPECT_FALSE(serve_asset(AssetTable(), "/").has_value()); }

}  // namespace
}  // namespace sorv::config
