// The texture stage of the fixed-function pipeline: its first input, times the second when it
// modulates, plus the specular colour when that is enabled. There is no texture: the texture input is
// opaque white.
//
// The device puts the version line and a preamble of #defines before this text: the numbers it shares
// with the C++ (INPUT_*) and the program's key (FIRST_INPUT, SECOND_INPUT, MODULATE, ADD_SPECULAR,
// SHADING, ALPHA_FUNC, PIXEL_FOG, TABLE_FOG_MODE, BLEND) and FogFactor. After the stage come the alpha
// test, fog and (in OpenGL state) blending, as in the software device's PixelBlend.cpp.

SHADING in vec4 vDiffuse;
SHADING in vec4 vSpecular;
out vec4 fragColor;
uniform float uAlphaRef;
uniform vec3 uFogColor;

vec4 StageInput(int which) {
    return which == INPUT_DIFFUSE ? vDiffuse : (which == INPUT_SPECULAR ? vSpecular : vec4(1.0));
}

void main() {
    vec4 color = StageInput(FIRST_INPUT);
#if MODULATE
    color *= StageInput(SECOND_INPUT);
#endif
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
