// The pixel operations that are OpenGL state rather than shader code: blending and the channel write mask.
#pragma once

#include "d3d/device/PixelOperations.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

namespace felvaro::gl {

// The OpenGL blend factor of a D3DBLEND_* factor (the BOTH* ones are resolved before); GL_ONE for others.
GLenum BlendFactor(DWORD factor);

// The OpenGL blend equation of a D3DBLENDOP_*; GL_FUNC_ADD for others.
GLenum BlendEquation(DWORD op);

// Sets blending and the write mask for a draw (the context is current). The back buffer's alpha is not
// blended: it keeps what the clear wrote, as X8R8G8B8 has no alpha to change.
void ApplyPixelOperations(const device::PixelOperations& operations);

} // namespace felvaro::gl
