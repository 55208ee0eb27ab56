// The texture stage of the fixed-function pipeline: its first input, times the second when it
// modulates, plus the specular colour when that is enabled. There is no texture: the texture input is
// opaque white.
//
// The device puts the version line and a preamble of #defines before this text: the numbers it shares
// with the C++ (INPUT_*) and the program's key (FIRST_INPUT, SECOND_INPUT, MODULATE, ADD_SPECULAR,
// SHADING).

SHADING in vec4 vDiffuse;
SHADING in vec4 vSpecular;
out vec4 fragColor;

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
    fragColor = vec4(clamp(color.rgb, 0.0, 1.0), 1.0);
}
