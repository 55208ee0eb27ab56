/*
 * Keeps one contiguous copy of a texture's decoded levels and hands it out until the content
 * version changes. The first pass over the levels fixes the offsets and the total, so the block is
 * sized once before the second pass copies into it.
 */
#include "d3d/ref/TextureTexels.h"

#include <algorithm>
#include <memory>

namespace felvaro::ref {

const TextureTexels& PackedTexels(Texture* texture) {
    // The cast gives null for no backing or one of another type; either way a new one is
    // installed.
    auto* texels = dynamic_cast<TextureTexels*>(texture->Backing());
    if (texels == nullptr) {
        auto made = std::make_unique<TextureTexels>();
        texels = made.get();
        texture->SetBacking(std::move(made));
    }
    if (texels->m_version == texture->ContentVersion()) {
        return *texels;
    }
    texels->m_offsets.clear();
    size_t total = 0;
    for (UINT level = 0; level < texture->LevelCount(); ++level) {
        texels->m_offsets.push_back(total);
        total += static_cast<size_t>(texture->Level(level).Width()) * texture->Level(level).Height();
    }
    texels->m_texels.resize(total);
    for (UINT level = 0; level < texture->LevelCount(); ++level) {
        const size_t count =
            static_cast<size_t>(texture->Level(level).Width()) * texture->Level(level).Height();
        std::copy_n(texture->DecodedTexels(level), count, texels->m_texels.data() + texels->m_offsets[level]);
    }
    texels->m_version = texture->ContentVersion();
    return *texels;
}

} // namespace felvaro::ref
