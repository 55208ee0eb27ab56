/*
 * Evaluates a stage recipe for one pixel: the first input, multiplied by the second if the recipe
 * modulates, then the specular colour on top.
 */
#include "d3d/ref/PixelColor.h"

namespace felvaro::ref {

namespace {

Color4 Input(StageInput input, const Color4& diffuse, const Color4& specular) {
    switch (input) {
    case StageInput::Diffuse:
        return diffuse;
    case StageInput::Specular:
        return specular;
    // White with alpha 1 leaves the other factor unchanged when modulating.
    default:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

} // namespace

Color4 CombinePixelColor(const StageColorRecipe& recipe, bool addSpecular, const Color4& diffuse,
                         const Color4& specular) {
    Color4 color = Input(recipe.First, diffuse, specular);
    if (recipe.Modulate) {
        const Color4 second = Input(recipe.Second, diffuse, specular);
        color = {color.R * second.R, color.G * second.G, color.B * second.B, color.A * second.A};
    }
    // Alpha is kept. A sum may pass 1, as 0.8 + 0.5 gives 1.3: nothing is clamped here.
    if (addSpecular) {
        color = {color.R + specular.R, color.G + specular.G, color.B + specular.B, color.A};
    }
    return color;
}

} // namespace felvaro::ref
