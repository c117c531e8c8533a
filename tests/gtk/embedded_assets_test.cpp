/*
 * Checks that the embedded asset table matches the page build folder file for file. Every regular
 * file under the folder must be found by its URL path and must Brotli-decode to exactly its bytes
 * on disk. The final count rules out entries that have no file. Lookups are exact, so a bare
 * slash, other letter case or a missing leading slash find nothing.
 */
#include "app/embedded_assets.hpp"
#include "platform/gtk/brotli_decode.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace pebblewick {
namespace {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, HoldEveryFileOfThePageBuildByItsUrlPath) {
    const std::filesystem::path page_build = PEBBLEWICK_PAGE_BUILD_DIR;
    const auto table = embedded_asset_table();
    std::size_t files = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(page_build)) {
        if (!item.is_regular_file()) {
            continue;
        }
        ++files;
        // The key is the relative path with forward slashes and a leading slash; for example,
        // <build>/assets/app.js becomes "/assets/app.js".
        const std::string path = "/" + std::filesystem::relative(item.path(), page_build).generic_string();
        SCOPED_TRACE(path);
        const auto* asset = table.find(path);
        ASSERT_NE(asset, nullptr);
        const auto bytes = gtk::brotli_decode(asset->brotli);
        ASSERT_TRUE(bytes.ok());
        EXPECT_EQ(bytes.value(), read_file(item.path()));
    }
    EXPECT_EQ(table.size(), files);
    for (const auto* page : {"/index.html", "/overlay.html", "/chat.html"}) {
        EXPECT_NE(table.find(page), nullptr) << page;
    }
    EXPECT_EQ(table.find("/"), nullptr);
    EXPECT_EQ(table.find("/INDEX.html"), nullptr);
    EXPECT_EQ(table.find("index.html"), nullptr);
}

} // namespace
} // namespace pebblewick
