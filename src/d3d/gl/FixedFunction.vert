// The vertex stage of the fixed-function pipeline. Every formula is the software device's (Lighting.cpp,
// VertexProcessing.cpp), step by step, so both devices light a vertex alike. The clip-space position is
// then carried into OpenGL's conventions: window y grows downwards in the framebuffer object (row 0 is
// the top row), pixel centres lie on whole coordinates (half a pixel off OpenGL's), and depth z/w runs
// over [0, 1] instead of [-1, 1].
//
// The device puts the version line and a preamble of #defines before this text: the numbers it shares
// with the C++ (MAX_LIGHTS, LIGHT_*, SOURCE_*, *_ATTRIBUTE, FLOAT_MAX) and the program's key (LIGHTING,
// HAS_NORMAL, ..., DIFFUSE_SOURCE, ..., SHADING, CAMERA_SPACE, CAMERA_NORMAL, VERTEX_FOG_MODE, RANGE_FOG)
// and FogFactor; after it, the code generated for the texture stages' coordinates (EmitTexCoords).

// Pre-transformed vertices carry window x, y, depth z and 1/w (PRETRANSFORMED); w reads 1 otherwise.
layout(location = POSITION_ATTRIBUTE) in vec4 aPosition;
layout(location = NORMAL_ATTRIBUTE) in vec3 aNormal;
layout(location = DIFFUSE_ATTRIBUTE) in vec4 aDiffuse;
layout(location = SPECULAR_ATTRIBUTE) in vec4 aSpecular;

uniform mat4 uWorldViewProjection;
uniform mat4 uWorldView;
uniform mat3 uNormalMatrix;
uniform vec2 uPixelOffset;
uniform vec4 uGlobalAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmissive;
uniform float uPower;
uniform int uLightCount;

struct Light {
    int type;
    vec3 position;
    vec3 direction;
    vec4 diffuse;
    vec4 specular;
    vec4 ambient;
    float range;
    float falloff;
    vec3 attenuation;
    vec2 cone;
};
uniform Light uLights[MAX_LIGHTS];

SHADING out vec4 vDiffuse;
SHADING out vec4 vSpecular;

void EmitTexCoords(vec3 cameraPos, vec3 cameraNormal, vec3 toViewer);

vec3 SafeNormalize(vec3 v) {
    float size = length(v);
    if (!(size > 0.0) || isinf(size) || isnan(size)) {
        return vec3(0.0);
    }
    return v * (1.0 / size);
}

vec4 Pick(int source, vec4 material, vec4 vertexDiffuse, vec4 vertexSpecular) {
    return source == SOURCE_VERTEX_DIFFUSE ? vertexDiffuse
                                           : (source == SOURCE_VERTEX_SPECULAR ? vertexSpecular : material);
}

// 1 / (a0 + a1*d + a2*d^2); no attenuation when all three factors are 0.
float Attenuation(Light light, float distance) {
    if (light.attenuation == vec3(0.0)) {
        return 1.0;
    }
    float denominator = light.attenuation.x + light.attenuation.y * distance +
                        light.attenuation.z * distance * distance;
    return denominator > 1.0 / FLOAT_MAX ? 1.0 / denominator : FLOAT_MAX;
}

float SpotFactor(Light light, vec3 toLight) {
    float rho = -dot(toLight, light.direction);
    if (rho > light.cone.x) {
        return 1.0;
    }
    if (rho <= light.cone.y) {
        return 0.0;
    }
    float ratio = (rho - light.cone.y) / (light.cone.x - light.cone.y);
    return light.falloff == 1.0 ? ratio : pow(ratio, light.falloff);
}

// The vector to the viewer reflected about the normal: 2 (E.N) N - E, for CAMERASPACEREFLECTIONVECTOR.
vec3 Reflection(vec3 normal, vec3 toViewer) {
    return 2.0 * dot(toViewer, normal) * normal - toViewer;
}

// x^y as the C library computes it where GLSL leaves it undefined (x = 0).
float Power(float x, float y) {
    if (y == 0.0) {
        return 1.0;
    }
    return x == 0.0 ? (y > 0.0 ? 0.0 : FLOAT_MAX) : pow(x, y);
}

void main() {
    vec4 objectPos = vec4(aPosition.xyz, 1.0);
#if PRETRANSFORMED
    // uWorldViewProjection holds the inverse of the viewport mapping; w = 1/rhw gives the interpolation
    // its perspective.
    float w = 1.0 / aPosition.w;
    vec4 clipPos = vec4((uWorldViewProjection * objectPos).xyz * w, w);
#else
    vec4 clipPos = uWorldViewProjection * objectPos;
#endif
    gl_Position = vec4(clipPos.x + clipPos.w * uPixelOffset.x, -clipPos.y + clipPos.w * uPixelOffset.y,
                       2.0 * clipPos.z - clipPos.w, clipPos.w);
#if HAS_DIFFUSE
    vec4 vertexDiffuse = aDiffuse;
#else
    vec4 vertexDiffuse = vec4(1.0);
#endif
#if HAS_SPECULAR
    vec4 vertexSpecular = aSpecular;
#else
    vec4 vertexSpecular = vec4(0.0);
#endif
#if LIGHTING || CAMERA_NORMAL
#if HAS_NORMAL
    vec3 normal = uNormalMatrix * aNormal;
#if NORMALIZE_NORMALS
    normal = SafeNormalize(normal);
#endif
#else
    vec3 normal = vec3(0.0);
#endif
#else
    vec3 normal = vec3(0.0);
#endif
#if LIGHTING || CAMERA_SPACE || VERTEX_FOG_MODE != FOG_NONE
    vec3 cameraPos = (uWorldView * objectPos).xyz;
#else
    vec3 cameraPos = vec3(0.0);
#endif
#if LOCAL_VIEWER
    vec3 toViewer = SafeNormalize(-cameraPos);
#else
    vec3 toViewer = vec3(0.0, 0.0, -1.0);
#endif
    EmitTexCoords(cameraPos, normal, toViewer);
#if !LIGHTING
    vDiffuse = vertexDiffuse;
    vSpecular = vertexSpecular;
#else
    vec4 diffuseMaterial = Pick(DIFFUSE_SOURCE, uMaterialDiffuse, vertexDiffuse, vertexSpecular);
    vec4 ambientMaterial = Pick(AMBIENT_SOURCE, uMaterialAmbient, vertexDiffuse, vertexSpecular);
    vec4 specularMaterial = Pick(SPECULAR_SOURCE, uMaterialSpecular, vertexDiffuse, vertexSpecular);
    vec4 emissive = Pick(EMISSIVE_SOURCE, uMaterialEmissive, vertexDiffuse, vertexSpecular);

    vec3 diffuse = emissive.rgb + uGlobalAmbient.rgb * ambientMaterial.rgb;
    vec3 specular = vec3(0.0);
    for (int index = 0; index < uLightCount; ++index) {
        Light light = uLights[index];
        vec3 toLight = -light.direction;
        float strength = 1.0;
        if (light.type != LIGHT_DIRECTIONAL) {
            vec3 offset = light.position - cameraPos;
            float distance = length(offset);
            if (distance > light.range) {
                continue;
            }
            toLight = SafeNormalize(offset);
            strength = Attenuation(light, distance);
            if (light.type == LIGHT_SPOT) {
                strength *= SpotFactor(light, toLight);
            }
        }
        if (strength == 0.0) {
            continue;
        }
        diffuse += light.ambient.rgb * ambientMaterial.rgb * strength;
        float normalDotLight = dot(normal, toLight);
        if (normalDotLight <= 0.0) {
            continue;
        }
        diffuse += light.diffuse.rgb * diffuseMaterial.rgb * (strength * normalDotLight);
#if SPECULAR_LIGHTING
        vec3 halfway = SafeNormalize(toLight + toViewer);
        float normalDotHalfway = max(dot(normal, halfway), 0.0);
        specular += light.specular.rgb * specularMaterial.rgb * (strength * Power(normalDotHalfway, uPower));
#endif
    }
    vDiffuse = vec4(clamp(diffuse, 0.0, 1.0), clamp(diffuseMaterial.a, 0.0, 1.0));
    vSpecular = vec4(clamp(specular, 0.0, 1.0), clamp(specularMaterial.a, 0.0, 1.0));
#endif
#if VERTEX_FOG_MODE != FOG_NONE
    // Vertex fog: the factor of the camera-space depth, or of the distance from the eye, in the specular
    // alpha (Fog.cpp).
#if RANGE_FOG
    vSpecular.a = FogFactor(VERTEX_FOG_MODE, length(cameraPos));
#else
    vSpecular.a = FogFactor(VERTEX_FOG_MODE, cameraPos.z);
#endif
#endif
}
