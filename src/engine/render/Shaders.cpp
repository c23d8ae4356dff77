#include "engine/render/Shaders.h"

// The renderer runs well on a software rasteriser: per-pixel work is what costs there, so
// lighting, fog and reflections are computed per vertex (exact for the flat faces of the
// low-poly scene) and fragments only blend what the vertices hand them.
namespace engine::shaders {

const char* const kAtmosphere = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uCameraPos;
uniform vec2 uFog;  // start, end; end <= start: no fog

// Keep in step with RenderSettings::SkyColor. Branch-free: a software rasteriser runs
// both sides of a branch anyway.
vec3 SkyColor(float y) {
  float a = min(abs(y), 1.0);
  return mix(uSkyHorizon, y >= 0.0 ? uSkyTop : uSkyBottom, a * (2.0 - a));
}

// The fog's colour (the sky behind the point) and its amount at a world point.
vec4 FogAt(vec3 worldPos) {
  vec3 toPoint = worldPos - uCameraPos;
  float d = length(toPoint);
  float f = uFog.y > uFog.x ? clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
  return vec4(SkyColor(toPoint.y / max(d, 1e-4)), f * f * (3.0 - 2.0 * f));
}
)";

// Instanced lit meshes. Per instance: the model matrix, the colour, emission + smoothness.
// The vertex hands over its colour in full sun and in the sun's shadow; the fragment picks
// between them by the shadow map.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
uniform vec3 uSunTo;        // unit vector toward the sun
uniform vec3 uSunColor;     // colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uUnlit;
uniform mat4 uShadowMatrix;
uniform float uShadowStrength;
uniform float uShadowTexel;  // world size of a shadow map texel
out vec3 vLit;        // fogged colour in full sun
out vec3 vShade;      // fogged colour in the sun's shadow
out vec3 vShadowPos;
out float vAlpha;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Rotation times scale: dividing by each axis' squared scale turns the normal as the
  // inverse transpose would, without inverting a matrix per vertex.
  mat3 m = mat3(model);
  vec3 n = normalize(m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]))));
  if (uUnlit != 0) {
    vLit = iColor.rgb;
    vShade = iColor.rgb;
  } else {
    vec3 base = iColor.rgb * iColor.rgb;  // sRGB -> about linear
    float ndl = max(dot(n, uSunTo), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    ambient *= ambient;
    vec3 sun = uSunColor * ndl;
    vec3 specular = vec3(0.0);
    float smoothness = iEmission.a;
    if (smoothness > 0.0 && ndl > 0.0) {
      // A highlight shaped like pow(n.h, k) near its peak, from a few multiplies.
      vec3 h = normalize(normalize(uCameraPos - world.xyz) + uSunTo);
      float k = mix(8.0, 96.0, smoothness) * 0.25;
      float lobe = max(1.0 - (1.0 - max(dot(n, h), 0.0)) * k, 0.0);
      lobe *= lobe;
      specular = uSunColor * (lobe * lobe * smoothness * 0.5);
    }
    vLit = sqrt(base * (ambient + sun) + specular);
    vShade = sqrt(base * (ambient + sun * (1.0 - uShadowStrength)));
  }
  // Fog blends linearly, so fogging both ends here equals fogging their blend later.
  vec4 fog = FogAt(world.xyz);
  vLit = mix(vLit + iEmission.rgb, fog.rgb, fog.a);
  vShade = mix(vShade + iEmission.rgb, fog.rgb, fog.a);
  // Offset along the normal so that lit faces do not shadow themselves.
  vShadowPos = (uShadowMatrix * vec4(world.xyz + n * (uShadowTexel * 1.5), 1.0)).xyz;
  vAlpha = iColor.a;
  gl_Position = uViewProj * world;
}
)";

// Built twice: with SHADOWS defined it reads the sun's shadow map. A software rasteriser
// would sample the map behind a uniform branch too, so the variants are separate programs.
const char* const kMeshFragment = R"(
in vec3 vLit;
in vec3 vShade;
in vec3 vShadowPos;
in float vAlpha;
uniform sampler2DShadow uShadowMap;  // outside the map it reads as lit (border depth 1)
out vec4 fragColor;
void main() {
#ifdef SHADOWS
  // One bilinear comparison: four texels blended, a soft edge for the price of one read.
  vec3 color = mix(vShade, vLit, texture(uShadowMap, vShadowPos));
#else
  vec3 color = vLit;
#endif
  fragColor = vec4(color, vAlpha);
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

// A grid over the whole screen at the far plane (aGrid: -1..1), clipped a little under the
// horizon. The gradient is computed at the grid's vertices, which is smooth enough for it;
// only the small bright sun is worked out per pixel, and only near it.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aGrid;
uniform mat4 uInverseViewProj;  // rotation-only view
uniform float uBelowHorizon;    // drawn down to this far under the horizon (unit y)
out vec3 vDirection;
out vec3 vColor;
void main() {
  vec4 far = uInverseViewProj * vec4(aGrid, 1.0, 1.0);
  vDirection = far.xyz / far.w;
  float y = normalize(vDirection).y;
  vColor = SkyColor(y);
  gl_ClipDistance[0] = y + uBelowHorizon;
  gl_Position = vec4(aGrid, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDirection;
in vec3 vColor;
uniform vec3 uSunTo;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 color = vColor;
#ifdef SUN
  // The sun's disc and glow by repeated squaring (cheaper than pow per pixel).
  float g = max(dot(normalize(vDirection), uSunTo), 0.0);
  float g4 = g * g;
  g4 *= g4;
  float g16 = g4 * g4;
  g16 *= g16;
  float g512 = g16 * g16;
  g512 *= g512;
  g512 *= g512;
  g512 *= g512;
  g512 *= g512;
  color += uSunColor * (g512 * 0.8 + g16 * 0.1);
#endif
  fragColor = vec4(color, 1.0);
}
)";

// A grid in the object's x-z plane, in world units; aPosition.y carries the size of the
// grid's cells there. Keep the waves in step with WaterSurface::WaveOffset.
const char* const kWaterVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
uniform mat4 uModel;       // position and rotation of the water object
uniform vec4 uWave;        // height, k = 2 pi / length, phase = time * speed * k, length
uniform vec4 uColor;
uniform vec3 uDeepColor;
uniform vec3 uSunTo;
uniform vec3 uSunColor;
out vec4 vColor;
out vec4 vFog;
out float vCrest;
out vec2 vFoamUv;
// What the water without foam reads instead (five values where the foam reads eleven: the
// rasteriser interpolates each one at every pixel): the fogged colour, for open water already
// blended over uBehind, with its alpha; and the crest's whitening before its clamp at zero,
// scaled by how much of the crest shows through the fog (and, open, the alpha).
out vec4 vBody;
out float vGlint;
uniform vec4 uFoamRect;  // the foam picture's origin (world x, z) and 1 / its world size
uniform vec3 uBehind;    // the background under open water (the clear colour)
void main() {
  vec2 xz = aPosition.xz;
  float k = uWave.y, phase = uWave.z, h = uWave.x;
  // Waves shorter than about four cells fade out where the grid is coarse.
  vec3 lengths = vec3(1.0, 1.0 / 1.7, 1.0 / 2.9) * uWave.w;
  vec3 wt = clamp((lengths / max(aPosition.y, 1e-4) - 2.0) * 0.5, 0.0, 1.0) * vec3(0.6, 0.28, 0.12);
  vec2 d0 = vec2(0.8, 0.6), d1 = vec2(-0.5, 0.87) * 1.7, d2 = vec2(0.96, -0.28) * 2.9;
  float a0 = k * dot(d0, xz) - phase;
  float a1 = k * dot(d1, xz) - phase * 1.3 + 1.7;
  float a2 = k * dot(d2, xz) - phase * 1.7 + 4.1;
  float y = h * (wt.x * sin(a0) + wt.y * sin(a1) + wt.z * sin(a2));
  vec2 slope = h * k * (wt.x * cos(a0) * d0 + wt.y * cos(a1) * d1 + wt.z * cos(a2) * d2);
  vec4 world = uModel * vec4(xz.x, y, xz.y, 1.0);
  vec3 n = normalize(mat3(uModel) * vec3(-slope.x, 1.0, -slope.y));
  vec3 v = normalize(uCameraPos - world.xyz);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  float f = 1.0 - facing;
  f *= f;
  float fresnel = f * f;
  vec3 body = mix(uColor.rgb, uDeepColor, facing * 0.55) * (0.75 + 0.25 * max(dot(n, uSunTo), 0.0));
  vec3 color = mix(body, SkyColor(reflect(-v, n).y), fresnel * 0.7);
  // A broad glint: a tight one would show the grid's triangles between vertices.
  float specular = max(dot(reflect(-uSunTo, n), v), 0.0);
  specular *= specular;
  specular *= specular;
  specular *= specular;  // ^8
  color += uSunColor * specular * 0.22;
  vColor = vec4(color, mix(uColor.a, 1.0, fresnel));
  vFog = FogAt(world.xyz);
  vCrest = h > 0.0 ? y / h : 0.0;
  vFoamUv = (world.xz - uFoamRect.xy) * uFoamRect.zw;
  // The crest's ramp, (crest - 0.6) * 2.5, never exceeds 1 (the swell stays within h), so
  // only its clamp at zero is left to the pixels.
  float glint = 0.15 * (vCrest - 0.6) * 2.5 * (1.0 - vFog.a);
  vec3 fogged = mix(vColor.rgb, vFog.rgb, vFog.a);
#ifdef OPEN
  vBody = vec4(mix(uBehind, fogged, vColor.a), vColor.a);
  vGlint = glint * vColor.a;
#else
  vBody = vec4(fogged, vColor.a);
  vGlint = glint;
#endif
  gl_Position = uViewProj * world;
}
)";

// Built three times: with FOAM defined it reads the baked foam picture (WaterFoam) once per
// pixel (keep its formula in step with WaterFoam::FoamFrom); with OPEN defined (the vertex
// program too) it is the plain water blended over the background colour and written opaque.
// Without foam the crest whitens the fogged colour: the same as whitening before the fog up
// to a few levels at the crests' tops.
const char* const kWaterFragment = R"(
out vec4 fragColor;
#ifndef FOAM
in vec4 vBody;
in float vGlint;
void main() {
  vec3 color = mix(vBody.rgb, vec3(0.94, 0.97, 1.0), max(vGlint, 0.0));
#ifdef OPEN
  // The alpha is in the colour already; reading it too keeps the values read the same as the
  // blended water's, so both share the rasteriser's compiled triangle setup.
  fragColor = vec4(color * step(0.0, vBody.a), 1.0);
#else
  fragColor = vec4(color, vBody.a);
#endif
}
#else
in vec4 vColor;
in vec4 vFog;
in float vCrest;
in vec2 vFoamUv;
uniform sampler2D uFoam;
uniform float uWaterHeight;
uniform float uFoamBaked;  // the water height the picture was baked at
void main() {
  float crest = clamp((vCrest - 0.6) * 2.5, 0.0, 1.0) * 0.15;
  float edge = 0.0;
  // r: distance to the nearest outline; g: that box's top; b: the top the pixel lies in
  // (tops relative to the baked height, 0.5 + y / 2; b = 0: in no box).
  vec3 t = texture(uFoam, vFoamUv).rgb;
  float over = uWaterHeight - (uFoamBaked + (t.g - 0.5) * 2.0);
  float overInside = t.b > 0.0 ? uWaterHeight - (uFoamBaked + (t.b - 0.5) * 2.0) : -1.0;
  // A band along the outline that wobbles with the swell's crests, fading as its top
  // goes under, and a pale sheet over a top just under the surface.
  float band = (1.0 - smoothstep(0.0, 0.45 + 0.3 * vCrest, t.r)) * (over > 0.0 ? max(1.0 - over * 2.5, 0.0) : 1.0);
  float sheet = overInside > 0.0 ? (1.0 - smoothstep(0.0, 0.4, overInside)) * 0.55 : 0.0;
  edge = clamp(max(band, sheet), 0.0, 1.0);
  vec3 color = mix(vColor.rgb, vec3(0.94, 0.97, 1.0), max(crest, edge * 0.7));
  color = mix(color, vFog.rgb, vFog.a);
  fragColor = vec4(color, max(vColor.a, edge * 0.8));
}
#endif
)";

// Camera-facing quads. Per instance: centre + size, colour, rotation.
const char* const kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;     // -0.5..0.5
layout(location = 3) in vec4 iCenterSize; // world centre, size
layout(location = 4) in vec4 iColor;
layout(location = 5) in float iRotation;  // radians
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  float c = cos(iRotation), s = sin(iRotation);
  vec2 p = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * iCenterSize.w;
  vec3 world = iCenterSize.xyz + uCameraRight * p.x + uCameraUp * p.y;
  vec4 fog = FogAt(world);
  vCorner = aCorner * 2.0;
  vColor = vec4(mix(iColor.rgb, fog.rgb, fog.a), iColor.a);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kBillboardFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  // A soft round puff.
  float a = vColor.a * smoothstep(1.0, 0.15, dot(vCorner, vCorner));
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// Signed-distance-field text in the world: positions are final world points.
const char* const kTextVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
void main() {
  vec4 fog = FogAt(aPosition);
  vUv = aUv;
  vColor = vec4(mix(aColor.rgb, fog.rgb, fog.a), aColor.a);
  vOutline = vec4(mix(aOutline.rgb, fog.rgb, fog.a), aOutline.a);
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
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
  fragColor = c;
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
// What the SPRITES fragments read instead of vUv, vShape and vParams.yz: eleven interpolated
// values instead of thirteen, as many as the TEXT fragments read. llvmpipe compiles its
// triangle setup once per count of values the fragments read (about 5 ms the first time), and
// the first frame draws both kinds. Plain rects get no texture coordinates (-2, read as none);
// the grayscale flag is the sign of the half size.
out vec2 vSpriteUv;
out vec4 vSpriteShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vParams = aParams;
  vOutline = aOutline;
  vSpriteUv = aParams.y > 0.5 ? aUv : vec2(-2.0);
  vSpriteShape = vec4(aShape.xy, aParams.z > 0.5 ? -aShape.zw : aShape.zw);
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Built four times, one per kind of run (UiPass): RECTS (plain rects only), SPRITES
// (sprites, maybe with plain rects), TEXT (text only), and with none of them defined every
// kind mixed. Each pixel then does only the work its kind needs.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vParams;
in vec4 vOutline;
in vec2 vSpriteUv;
in vec4 vSpriteShape;
uniform sampler2D uTexture;
uniform float uOutlineEdge;
out vec4 fragColor;

float RoundedRectDistance(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

vec4 Rect(vec4 shape) {
  float r = min(vParams.x, min(shape.z, shape.w));
  float coverage = clamp(0.5 - RoundedRectDistance(shape.xy, shape.zw, r), 0.0, 1.0);
  return vec4(vColor.rgb, vColor.a * coverage);
}

vec4 Text(float d) {
  float w = max(fwidth(d) * 0.6, 1e-3);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float outer = smoothstep(uOutlineEdge - w, uOutlineEdge + w, d);
  return vOutline.a > 0.0 ? vec4(mix(vOutline.rgb, vColor.rgb, fill), mix(vOutline.a * outer, vColor.a, fill))
                          : vec4(vColor.rgb, vColor.a * fill);
}

void main() {
  // Modes: 0 a plain rect, 1 a sprite, 2 text from a distance-field atlas.
  bool grayscale = vParams.z > 0.5;
#if defined(RECTS)
  vec4 c = Rect(vShape);
#elif defined(SPRITES)
  vec4 c = Rect(vec4(vSpriteShape.xy, abs(vSpriteShape.zw))) *
           (vSpriteUv.x > -1.0 ? texture(uTexture, vSpriteUv) : vec4(1.0));
  grayscale = vSpriteShape.z < 0.0;
#elif defined(TEXT)
  vec4 c = Text(texture(uTexture, vUv).r);
#else
  // One texture read serves sprites (colour) and text (distance); plain rects ignore it.
  int mode = int(vParams.y + 0.5);
  vec4 t = texture(uTexture, vUv);
  vec4 c = mode == 2 ? Text(t.r) : Rect(vShape) * (mode == 1 ? t : vec4(1.0));
#endif
  if (grayscale) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

std::string WithAtmosphere(const char* body) {
  return std::string("#version 330 core\n") + kAtmosphere + body;
}

std::string WithDefines(const char* defines, const char* body) {
  return std::string("#version 330 core\n") + defines + body;
}


}  // namespace engine::shaders
