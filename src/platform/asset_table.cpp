/*
 * Sorts the assets by path once, so that find can binary-search them instead of scanning the
 * table.
 */
#include "platform/asset_table.hpp"

#include <algorithm>

namespace pebblewick::platform {

AssetTable::AssetTable(std::vector<EmbeddedAsset> assets) : m_assets(std::move(assets)) {
    std::ranges::sort(m_assets, {}, &EmbeddedAsset::path);
}

const EmbeddedAsset* AssetTable::find(std::string_view path) const {
    const auto found = std::ranges::lower_bound(m_assets, path, {}, &EmbeddedAsset::path);
    // lower_bound gives the first path not less than the key, so only an exactly equal path is a
    // hit.
    if (found == m_assets.end() || found->path != path) {
        return nullptr;
    }
    return &*found;
}

} // namespace pebblewick::platform
