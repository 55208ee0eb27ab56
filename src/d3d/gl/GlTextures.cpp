#include "d3d/gl/GlTextures.h"

#include <algorithm>
#include <cstring>

namespace felvaro::gl {

namespace {

// GL_MIRROR_CLAMP_TO_EDGE, core in 4.4 and offered earlier as an extension; 3.3's header may lack it.
constexpr GLenum MirrorClampToEdge = 0x8743;

SamplerStates SamplerStatesOf(const device::TextureStageStates& stage) {
    SamplerStates states;
    states.MinFilter = stage.MinFilter;
    states.MagFilter = stage.MagFilter;
    states.MipFilter = stage.MipFilter;
    states.AddressU = stage.AddressU;
    states.AddressV = stage.AddressV;
    states.BorderColor = stage.BorderColor;
    return states;
}

// The minification filter of the two D3D filters: POINT and LINEAR within a level, NONE (one level),
// POINT (the nearest level) or LINEAR (between the two nearest) across levels.
GLenum MinFilter(DWORD minFilter, DWORD mipFilter) {
    const bool linear = minFilter != D3DTEXF_POINT;
    switch (mipFilter) {
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLenum WrapMode(DWORD address, bool mirrorOnce) {
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: // refused by the caps without the driver's mode
        return mirrorOnce ? MirrorClampToEdge : GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

void SetSampler(GLuint sampler, const SamplerStates& states, bool mirrorOnce) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLint>(MinFilter(states.MinFilter, states.MipFilter)));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        states.MagFilter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                        static_cast<GLint>(WrapMode(states.AddressU, mirrorOnce)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                        static_cast<GLint>(WrapMode(states.AddressV, mirrorOnce)));
    constexpr float scale = 1.0f / 255.0f;
    const D3DCOLOR border = states.BorderColor;
    const GLfloat borderColor[4] = {
        static_cast<float>((border >> 16) & 0xFF) * scale, static_cast<float>((border >> 8) & 0xFF) * scale,
        static_cast<float>(border & 0xFF) * scale, static_cast<float>(border >> 24) * scale};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor);
}

float Bias(DWORD bits) {
    float bias = 0.0f;
    std::memcpy(&bias, &bits, sizeof bias);
    return bias;
}

// The whole texture as the driver's copy: every level as decoded A8R8G8B8 texels, which are the bytes B,
// G, R, A in memory, so GL_BGRA / GL_UNSIGNED_BYTE reads them unchanged.
void UploadWhole(const device::Texture& texture) {
    const UINT levels = texture.LevelCount();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    for (UINT level = 0; level < levels; ++level) {
        const device::Surface& surface = texture.Level(level);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8,
                     static_cast<GLsizei>(surface.Width()), static_cast<GLsizei>(surface.Height()), 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, texture.DecodedTexels(level));
    }
}

// Only the regions written since the last copy, level by level.
void UploadDirty(device::Texture* texture) {
    for (UINT level = 0; level < texture->LevelCount(); ++level) {
        RECT region{};
        if (!texture->TakeDirtyRegion(level, &region)) {
            continue;
        }
        const UINT width = texture->Level(level).Width();
        const DWORD* texels =
            texture->DecodedTexels(level) + static_cast<size_t>(region.top) * width + region.left;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width));
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), region.left, region.top,
                        region.right - region.left, region.bottom - region.top, GL_BGRA, GL_UNSIGNED_BYTE,
                        texels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
}

void ForgetDirtyRegions(device::Texture* texture) {
    RECT region{};
    for (UINT level = 0; level < texture->LevelCount(); ++level) {
        texture->TakeDirtyRegion(level, &region);
    }
}

} // namespace

GlTextureBacking::~GlTextureBacking() {
    if (m_context->Alive) {
        m_context->Orphans.push_back(m_name);
    }
}

void TextureUnits::Open(bool mirrorOnce) {
    m_context = std::make_shared<TextureContext>();
    m_mirrorOnce = mirrorOnce;
    for (Unit& unit : m_units) {
        unit = Unit{};
    }
}

void TextureUnits::Close(bool current) {
    if (m_context == nullptr) {
        return;
    }
    if (current) {
        glDeleteTextures(static_cast<GLsizei>(m_context->Orphans.size()), m_context->Orphans.data());
        for (Unit& unit : m_units) {
            glDeleteSamplers(1, &unit.Sampler);
        }
    }
    m_context->Alive = false;
    m_context->Orphans.clear();
    m_context.reset();
    for (Unit& unit : m_units) {
        unit = Unit{};
    }
}

// The texture's copy in this context, made or brought up to date; bound to the active unit's target.
GlTextureBacking* TextureUnits::Refresh(device::Texture* texture) {
    auto* backing = dynamic_cast<GlTextureBacking*>(texture->Backing());
    if (backing == nullptr || backing->Context() != m_context.get()) {
        GLuint name = 0;
        glGenTextures(1, &name);
        auto made = std::make_unique<GlTextureBacking>(m_context, name);
        backing = made.get();
        texture->SetBacking(std::move(made));
        glBindTexture(GL_TEXTURE_2D, name);
        ForgetDirtyRegions(texture);
        UploadWhole(*texture);
        backing->Version = texture->ContentVersion();
        return backing;
    }
    glBindTexture(GL_TEXTURE_2D, backing->Name());
    if (backing->Version != texture->ContentVersion()) {
        UploadDirty(texture);
        backing->Version = texture->ContentVersion();
    }
    return backing;
}

void TextureUnits::BindUnit(unsigned index, const device::TextureStageStates& stage, device::Texture* texture,
                            const Program& program) {
    Unit& unit = m_units[index];
    glActiveTexture(GL_TEXTURE0 + index);
    GlTextureBacking* backing = Refresh(texture);
    // The most detailed level drawn: MAXMIPLEVEL, or a managed texture's LOD if that is less detailed.
    // FIXME: it belongs to the texture in GL, so two stages drawing one texture at once share the second's.
    const auto lastLevel = static_cast<GLint>(texture->LevelCount() - 1);
    const GLint baseLevel =
        std::min(static_cast<GLint>(std::max<DWORD>(stage.MaxMipLevel, texture->LodLevel())), lastLevel);
    if (backing->BaseLevel != baseLevel) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, baseLevel);
        backing->BaseLevel = baseLevel;
    }
    // The program finds the level of detail itself, in texels of the base level, with the bias.
    const device::Surface& base = texture->Level(static_cast<UINT>(baseLevel));
    glUniform2f(program.TextureSizes[index], static_cast<float>(base.Width()),
                static_cast<float>(base.Height()));
    glUniform1f(program.LodBiases[index], Bias(stage.MipMapLodBias));
    const SamplerStates states = SamplerStatesOf(stage);
    if (unit.Sampler == 0) {
        glGenSamplers(1, &unit.Sampler);
        glBindSampler(index, unit.Sampler);
    }
    if (!unit.SamplerSet || !(unit.States == states)) {
        SetSampler(unit.Sampler, states, m_mirrorOnce);
        unit.States = states;
        unit.SamplerSet = true;
    }
}

void TextureUnits::Bind(const device::DeviceSettings& state, const StagesKey& key, const Program& program) {
    if (!m_context->Orphans.empty()) {
        glDeleteTextures(static_cast<GLsizei>(m_context->Orphans.size()), m_context->Orphans.data());
        m_context->Orphans.clear();
    }
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        if (SamplesTexture(key.Stages[unit])) {
            BindUnit(unit, state.Stages[unit], state.Textures[unit], program);
        }
    }
}

} // namespace felvaro::gl
