// The colour of a pixel as the texture stage combines it, specular added after the stage.
#pragma once

#include "d3d/device/TextureStage.h"
#include "d3d/device/VectorMath.h"

namespace felvaro::ref {

using namespace felvaro::device;

// The colour a pixel gets under the recipe, with the specular colour added after the stage when
// addSpecular (D3DRS_SPECULARENABLE); before conversion (channels in [0, 1] after clamping).
Color4 CombinePixelColor(const StageColorRecipe& recipe, bool addSpecular, const Color4& diffuse,
                         const Color4& specular);

} // namespace felvaro::ref
