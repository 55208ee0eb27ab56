// The textures of the hardware device in the driver: each texture's copy as a GL texture (its
// TextureBacking), uploaded whole the first time it is drawn and then only where an unlock wrote; and the
// texture units, one a stage, each with the texture and the sampler object its stage states ask for.
#pragma once

#include "d3d/device/DeviceSettings.h"
#include "d3d/device/Texture.h"
#include "d3d/gl/GlPrograms.h"
#include "d3d/gl/GlTextureStages.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <memory>
#include <vector>

namespace felvaro::gl {

// What a context's textures share: the names of copies whose textures went while the context lived, to be
// deleted the next time it is current. A context that is closed is marked gone, and the copies made on it
// are then made again on the next.
struct TextureContext {
    bool Alive = true;
    std::vector<GLuint> Orphans;
};

// A texture's copy in one context.
class GlTextureBacking final : public device::TextureBacking {
public:
    GlTextureBacking(std::shared_ptr<TextureContext> context, GLuint name)
        : m_context(std::move(context)), m_name(name) {}
    ~GlTextureBacking() override;

    GLuint Name() const { return m_name; }
    const TextureContext* Context() const { return m_context.get(); }

    UINT64 Version = 0;  // the texture's ContentVersion the copy holds
    GLint BaseLevel = 0; // GL_TEXTURE_BASE_LEVEL as last set

private:
    std::shared_ptr<TextureContext> m_context;
    GLuint m_name;
};

// What the sampler of a stage is made from: its stage states.
struct SamplerStates {
    DWORD MinFilter = 0;
    DWORD MagFilter = 0;
    DWORD MipFilter = 0;
    DWORD AddressU = 0;
    DWORD AddressV = 0;
    DWORD BorderColor = 0;
    bool operator==(const SamplerStates&) const = default;
};

// The texture units of one context: which texture and which sampler settings each holds, so that a draw
// sends only what changed.
class TextureUnits {
public:
    TextureUnits() = default;
    TextureUnits(const TextureUnits&) = delete;
    TextureUnits& operator=(const TextureUnits&) = delete;

    // A new context (current): nothing bound, the copies of the last one are gone.
    void Open(bool mirrorOnce);
    // Deletes the samplers and the orphaned copies (the context is current), or forgets them when the
    // context is gone; the copies still held by textures are made again on the next context.
    void Close(bool current);

    // Binds the stages' textures and samplers for a draw of the key with the program (in use), and sets
    // its sampling uniforms; copies textures whose texels changed. Stages that sample no texture keep
    // what their units hold.
    void Bind(const device::DeviceSettings& state, const StagesKey& key, const Program& program);

private:
    struct Unit {
        GLuint Sampler = 0;
        bool SamplerSet = false;
        SamplerStates States;
    };

    GlTextureBacking* Refresh(device::Texture* texture);
    void BindUnit(unsigned unit, const device::TextureStageStates& stage, device::Texture* texture,
                  const Program& program);

    std::shared_ptr<TextureContext> m_context;
    bool m_mirrorOnce = false;
    Unit m_units[TextureUnitCount];
};

} // namespace felvaro::gl
