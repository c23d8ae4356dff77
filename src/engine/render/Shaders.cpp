#include "engine/render/Shaders.h"

namespace engine::shaders {

const char* const kAtmosphere = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uCameraPos;
uniform vec2 uFog;  // start, end; end <= start: no fog

// Keep in step with RenderSettings::SkyColor.
vec3 SkyColor(float y) {
  y = clamp(y, -1.0, 1.0);
  if (y >= 0.0) return mix(uSkyHorizon, uSkyTop, pow(y, 0.6));
  return mix(uSkyHorizon, uSkyBottom, pow(-y, 0.5));
}

vec3 ApplyFog(vec3 color, vec3 worldPos) {
  if (uFog.y <= uFog.x) return color;
  vec3 toPoint = worldPos - uCameraPos;
  float d = length(toPoint);
  float f = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  return mix(color, SkyColor(toPoint.y / max(d, 1e-4)), f * f * (3.0 - 2.0 * f));
}
)";

// Instanced lit meshes. Per instance: the model matrix, the colour, emission + smoothness.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vColor = iColor;
  vEmission = iEmission;
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
uniform vec3 uSunTo;        // unit vector toward the sun
uniform vec3 uSunColor;     // colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uUnlit;
uniform int uShadows;
uniform mat4 uShadowMatrix;
uniform float uShadowStrength;
uniform float uShadowTexel;    // world size of a shadow map texel
uniform float uShadowTexelUv;  // 1 / shadow map size
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float SunVisibility(vec3 n) {
  if (uShadows == 0) return 1.0;
  // Offset along the normal so that lit faces do not shadow themselves.
  vec4 p = uShadowMatrix * vec4(vWorld + n * (uShadowTexel * 1.5), 1.0);
  vec3 s = p.xyz / p.w;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  // Two bilinear comparisons (four texels each) give a soft edge for the price of two.
  vec2 o = vec2(uShadowTexelUv * 0.75, -uShadowTexelUv * 0.25);
  float lit = texture(uShadowMap, vec3(s.xy + o, s.z)) + texture(uShadowMap, vec3(s.xy - o, s.z));
  return mix(1.0 - uShadowStrength, 1.0, lit * 0.5);
}

void main() {
  vec3 base = vColor.rgb * vColor.rgb;  // sRGB -> about linear
  vec3 color;
  if (uUnlit != 0) {
    color = vColor.rgb;
  } else {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uSunTo), 0.0);
    float sun = ndl > 0.0 ? ndl * SunVisibility(n) : 0.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 lit = base * (ambient * ambient + uSunColor * sun);
    float smoothness = vEmission.a;
    if (smoothness > 0.0) {
      vec3 v = normalize(uCameraPos - vWorld);
      vec3 h = normalize(v + uSunTo);
      float spec = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, smoothness)) * smoothness * 0.5;
      lit += uSunColor * spec * sun;
    }
    color = sqrt(lit);
  }
  color += vEmission.rgb;
  fragColor = vec4(ApplyFog(color, vWorld), vColor.a);
}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// A triangle over the whole screen at the far plane; the direction of each pixel's view
// ray picks the gradient colour.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProj;  // rotation-only view
out vec3 vDirection;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
  vDirection = far.xyz / far.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uSunTo;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDirection);
  vec3 color = SkyColor(d.y);
  float glow = max(dot(d, uSunTo), 0.0);
  color += uSunColor * (pow(glow, 600.0) * 0.8 + pow(glow, 12.0) * 0.12);
  fragColor = vec4(color, 1.0);
}
)";

// A grid in the object's x-z plane (-0.5..0.5) scaled to the water's size. Keep the waves in
// step with WaterSurface::WaveOffset.
const char* const kWaterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
uniform mat4 uModel;       // position and rotation of the water object
uniform vec2 uSize;
uniform vec4 uWave;        // height, k = 2 pi / length, phase = time * speed * k, unused
out vec3 vWorld;
out vec3 vNormal;
out float vCrest;
void main() {
  vec2 xz = aPosition.xz * uSize;
  float k = uWave.y, phase = uWave.z, h = uWave.x;
  vec2 d0 = vec2(0.8, 0.6), d1 = vec2(-0.5, 0.87) * 1.7, d2 = vec2(0.96, -0.28) * 2.9;
  float a0 = k * dot(d0, xz) - phase;
  float a1 = k * dot(d1, xz) - phase * 1.3 + 1.7;
  float a2 = k * dot(d2, xz) - phase * 1.7 + 4.1;
  float y = h * (0.6 * sin(a0) + 0.28 * sin(a1) + 0.12 * sin(a2));
  vec2 slope = h * k * (0.6 * cos(a0) * d0 + 0.28 * cos(a1) * d1 + 0.12 * cos(a2) * d2);
  vec4 world = uModel * vec4(xz.x, y, xz.y, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel) * normalize(vec3(-slope.x, 1.0, -slope.y));
  vCrest = h > 0.0 ? y / h : 0.0;
  gl_Position = uViewProj * world;
}
)";

const char* const kWaterFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in float vCrest;
uniform vec4 uColor;
uniform vec3 uDeepColor;
uniform vec3 uSunTo;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPos - vWorld);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  float fresnel = pow(1.0 - facing, 4.0);
  vec3 body = mix(uColor.rgb, uDeepColor, facing * 0.55);
  body *= 0.75 + 0.25 * max(dot(n, uSunTo), 0.0);
  vec3 sky = SkyColor(reflect(-v, n).y);
  vec3 color = mix(body, sky, fresnel * 0.7);
  float spec = pow(max(dot(reflect(-uSunTo, n), v), 0.0), 80.0);
  color += uSunColor * spec * 0.6;
  color = mix(color, vec3(1.0), smoothstep(0.55, 1.0, vCrest) * 0.25);
  float alpha = mix(uColor.a, 1.0, fresnel);
  fragColor = vec4(ApplyFog(color, vWorld), alpha);
}
)";

// Camera-facing quads. Per instance: centre + size, colour, rotation.
const char* const kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;     // -0.5..0.5
layout(location = 3) in vec4 iCenterSize; // world centre, size
layout(location = 4) in vec4 iColor;
layout(location = 5) in float iRotation;  // radians
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
  float c = cos(iRotation), s = sin(iRotation);
  vec2 p = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * iCenterSize.w;
  vec3 world = iCenterSize.xyz + uCameraRight * p.x + uCameraUp * p.y;
  vCorner = aCorner * 2.0;
  vColor = iColor;
  vWorld = world;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kBillboardFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
  // A soft round puff.
  float r = dot(vCorner, vCorner);
  float a = vColor.a * clamp((1.0 - r) * 2.5, 0.0, 1.0);
  if (a <= 0.003) discard;
  fragColor = vec4(ApplyFog(vColor.rgb, vWorld), a);
}
)";

// Signed-distance-field text in the world: positions are final world points.
const char* const kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vWorld = aPosition;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec3 vWorld;
uniform sampler2D uAtlas;
uniform float uOutlineEdge;
out vec4 fragColor;
void main() {
  float d = texture(uAtlas, vUv).r;
  float w = max(fwidth(d) * 0.6, 1e-3);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  vec4 c = vec4(vColor.rgb, vColor.a * fill);
  if (vOutline.a > 0.0) {
    float outer = smoothstep(uOutlineEdge - w, uOutlineEdge + w, d);
    c = vec4(mix(vOutline.rgb, vColor.rgb, fill), mix(vOutline.a * outer, vColor.a, fill));
  }
  if (c.a <= 0.003) discard;
  fragColor = vec4(ApplyFog(c.rgb, vWorld), c.a);
}
)";

// The flat UI in window pixels (origin top-left). One vertex format for every item:
// mode 0 a plain rect, 1 a sprite, 2 text from a distance-field atlas.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;    // position relative to the rect centre, half size
layout(location = 4) in vec4 aParams;   // corner radius, mode, grayscale, unused
layout(location = 5) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vParams;
out vec4 vOutline;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vParams = aParams;
  vOutline = aOutline;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vParams;
in vec4 vOutline;
uniform sampler2D uTexture;
uniform float uOutlineEdge;
out vec4 fragColor;

float RoundedRectDistance(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
  int mode = int(vParams.y + 0.5);
  vec4 c = vColor;
  if (mode == 1) {
    c *= texture(uTexture, vUv);
  } else if (mode == 2) {
    float d = texture(uTexture, vUv).r;
    float w = max(fwidth(d) * 0.6, 1e-3);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    c.a *= fill;
    if (vOutline.a > 0.0) {
      float outer = smoothstep(uOutlineEdge - w, uOutlineEdge + w, d);
      c = vec4(mix(vOutline.rgb, vColor.rgb, fill), mix(vOutline.a * outer, vColor.a, fill));
    }
  }
  if (mode != 2) {
    float r = min(vParams.x, min(vShape.z, vShape.w));
    c.a *= clamp(0.5 - RoundedRectDistance(vShape.xy, vShape.zw, r), 0.0, 1.0);
  }
  if (vParams.z > 0.5) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

std::string WithAtmosphere(const char* body) {
  return std::string("#version 330 core\n") + kAtmosphere + body;
}

}  // namespace engine::shaders
