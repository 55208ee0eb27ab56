// The texture stages of the fixed-function pipeline: the stages' samples and combiners, generated from
// the program's key after this text (CombineStages), then the specular colour when that is enabled.
//
// The device puts the version line and a preamble of #defines before this text: the program's key
// (ADD_SPECULAR, SHADING, ...).

SHADING in vec4 vDiffuse;
SHADING in vec4 vSpecular;
uniform vec4 uTextureFactor; // D3DRS_TEXTUREFACTOR
out vec4 fragColor;

vec4 CombineStages(vec4 diffuse, vec4 specular);

// arg1 * f + arg2 * (1 - f): the BLEND...ALPHA operations.
vec3 Blend(vec3 arg1, vec3 arg2, float f) {
    return arg1 * f + arg2 * (1.0 - f);
}
float Blend(float arg1, float arg2, float f) {
    return arg1 * f + arg2 * (1.0 - f);
}

// DOTPRODUCT3: the arguments as signed vectors (each channel - 0.5), their dot product scaled by 4.
float Dot3(vec3 arg1, vec3 arg2) {
    return 4.0 * dot(arg1 - 0.5, arg2 - 0.5);
}

// The texel at coord / divisor (the divisor is 1 but for projected coordinates), its level of detail
// found here rather than by the driver, from the exact derivatives at the pixel: with B = 1/w linear on
// the screen (gl_FragCoord.w), A = coord B and C = divisor B are linear too, so their differences across
// the pixel quad are exact, and d(A/C) = (dA - (A/C) dC) / C. lambda = log2 of the larger length of the
// derivatives along x and y in texels of the base level (size), plus the bias; magnification when it is
// not above 0, as the sampler decides from it.
vec4 Sample(sampler2D source, vec2 size, float bias, vec2 coord, float divisor) {
    float inverseW = gl_FragCoord.w;
    vec2 a = coord * inverseW;
    float c = divisor * inverseW;
    vec2 uv = a / c;
    vec2 alongX = (dFdx(a) - uv * dFdx(c)) / c * size;
    vec2 alongY = (dFdy(a) - uv * dFdy(c)) / c * size;
    float lambda = log2(max(length(alongX), length(alongY))) + bias;
    return textureLod(source, uv, lambda);
}

void main() {
    vec4 color = CombineStages(vDiffuse, vSpecular);
#if ADD_SPECULAR
    color.rgb += vSpecular.rgb;
#endif
    fragColor = vec4(clamp(color.rgb, 0.0, 1.0), 1.0);
}
