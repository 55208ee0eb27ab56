/*
 * Translates the Direct3D blend factors, blend operation and colour write mask of a draw into
 * OpenGL state. Two switches map one value each, and ApplyPixelOperations hands their results to
 * the context. It sets both blending and the mask on every call, so neither carries over from the
 * draw before.
 */
#include "d3d/gl/GlPixelOperations.h"

namespace felvaro::gl {

GLenum BlendFactor(DWORD factor) {
    switch (factor) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

void ApplyPixelOperations(const device::PixelOperations& operations) {
    if (operations.Blend) {
        glEnable(GL_BLEND);
        // Alpha takes factors zero and one: 0 * source + 1 * destination leaves the stored alpha
        // unchanged.
        glBlendFuncSeparate(BlendFactor(operations.SourceBlend), BlendFactor(operations.DestBlend), GL_ZERO,
                            GL_ONE);
        // Alpha's equation stays an addition whatever BlendOp is: GL_MIN and GL_MAX ignore the
        // factors and would let the source alpha in.
        glBlendEquationSeparate(BlendEquation(operations.BlendOp), GL_FUNC_ADD);
    } else {
        glDisable(GL_BLEND);
    }
    const DWORD mask = operations.WriteMask;
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) ? GL_TRUE : GL_FALSE,
                (mask & D3DCOLORWRITEENABLE_GREEN) ? GL_TRUE : GL_FALSE,
                (mask & D3DCOLORWRITEENABLE_BLUE) ? GL_TRUE : GL_FALSE, GL_TRUE);
}

} // namespace felvaro::gl
