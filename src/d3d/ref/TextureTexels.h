// The software device's copy of a texture's texels: every level's decoded texels in one block, so that the
// eight-wide kernel gathers texels of any level from one base. Kept as the texture's backing and copied
// again when the texture's content changes.
#pragma once

#include "d3d/device/Texture.h"

#include <vector>

namespace felvaro::ref {

using namespace felvaro::device;

class TextureTexels final : public TextureBacking {
public:
    const DWORD* Level(UINT level) const { return m_texels.data() + m_offsets[level]; }

private:
    friend const TextureTexels& PackedTexels(Texture* texture);

    std::vector<DWORD> m_texels;
    std::vector<size_t> m_offsets;
    UINT64 m_version = 0; // the texture's ContentVersion the copy was made at
};

// The texture's levels as the software device samples them, copied when the texture has changed since.
const TextureTexels& PackedTexels(Texture* texture);

} // namespace felvaro::ref
