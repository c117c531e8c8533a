#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pebblewick::platform {

// One embedded file: its URL path (beginning with "/") and its bytes as one brotli stream.
struct EmbeddedAsset {
    std::string_view path;
    std::span<const std::uint8_t> brotli;
};

// The files the pages are served from, found by exact path. The table only refers to the
// bytes; whoever builds it keeps them alive (the generated table holds them statically).
class AssetTable {
  public:
    AssetTable() = default;
    explicit AssetTable(std::vector<EmbeddedAsset> assets);

    [[nodiscard]] const EmbeddedAsset* find(std::string_view path) const;
    [[nodiscard]] std::size_t size() const { return m_assets.size(); }
    [[nodiscard]] const std::vector<EmbeddedAsset>& assets() const { return m_assets; }

  private:
    std::vector<EmbeddedAsset> m_assets;
};

} // namespace pebblewick::platform
