// The texture stages of the fixed-function pipeline: the stages' samples and combiners, generated from
// the program's key after this text (CombineStages), then the specular colour when that is enabled.
//
// The device puts the version line and a preamble of #defines before this text: the program's key
// (ADD_SPECULAR, SHADING, ALPHA_FUNC, PIXEL_FOG, TABLE_FOG_MODE, BLEND, ...) and FogFactor. After the
// stages come the alpha test, fog and (in OpenGL state) blending, as in the software device's
// PixelBlend.cpp.

SHADING in vec4 vDiffuse;
SHADING in vec4 vSpecular;
uniform vec4 uTextureFactor; // D3DRS_TEXTUREFACTOR
out vec4 fragColor;
uniform float uAlphaRef;
uniform vec3 uFogColor;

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
#if ALPHA_FUNC
    // The alpha in 8 bits against the reference, as the software device rounds it.
    float alpha8 = floor(clamp(color.a, 0.0, 1.0) * 255.0 + 0.5);
#if ALPHA_FUNC == CMP_NEVER
    bool passes = false;
#elif ALPHA_FUNC == CMP_LESS
    bool passes = alpha8 < uAlphaRef;
#elif ALPHA_FUNC == CMP_EQUAL
    bool passes = alpha8 == uAlphaRef;
#elif ALPHA_FUNC == CMP_LESSEQUAL
    bool passes = alpha8 <= uAlphaRef;
#elif ALPHA_FUNC == CMP_GREATER
    bool passes = alpha8 > uAlphaRef;
#elif ALPHA_FUNC == CMP_NOTEQUAL
    bool passes = alpha8 != uAlphaRef;
#elif ALPHA_FUNC == CMP_GREATEREQUAL
    bool passes = alpha8 >= uAlphaRef;
#else
    bool passes = true;
#endif
    if (!passes) {
        discard;
    }
#endif
    vec3 rgb = clamp(color.rgb, 0.0, 1.0);
#if PIXEL_FOG != PIXEL_FOG_NONE
#if PIXEL_FOG == PIXEL_FOG_INTERPOLATED
    float fog = clamp(vSpecular.a, 0.0, 1.0);
#elif PIXEL_FOG == PIXEL_FOG_DEPTH
    float fog = FogFactor(TABLE_FOG_MODE, gl_FragCoord.z);
#else
    float fog = FogFactor(TABLE_FOG_MODE, 1.0 / gl_FragCoord.w);
#endif
    rgb = fog * rgb + (1.0 - fog) * uFogColor;
#endif
#if BLEND
    fragColor = vec4(rgb, clamp(color.a, 0.0, 1.0));
#else
    fragColor = vec4(rgb, 1.0);
#endif
}
