#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <SDL_timer.h>
#include <epoxy/gl.h>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/GlTextures.h"
#include "engine/render/MeshPass.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/SkyPass.h"
#include "engine/render/TextPass.h"
#include "engine/render/UiPass.h"
#include "engine/render/WaterPass.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {
Renderer* current = nullptr;
}  // namespace

struct Renderer::Passes {
  GlTextures textures;
  ShadowMap shadow;
  MeshPass meshes;
  SkyPass sky;
  WaterPass water;
  ParticlePass particles;
  TextPass text;
  UiPass ui;
};

Renderer::Renderer() : passes_(std::make_unique<Passes>()) { current = this; }

Renderer::~Renderer() {
  if (current == this) current = nullptr;
}

Renderer* Renderer::Current() { return current; }

bool Renderer::Init(std::string& error) {
  if (!FontLibrary::Load(error)) return false;
  return passes_->meshes.Init(error) && passes_->sky.Init(error) && passes_->water.Init(error) && passes_->particles.Init(error) &&
         passes_->text.Init(error) && passes_->ui.Init(error);
}

RenderView Renderer::MakeView(const Camera& camera, int width, int height, float time) {
  RenderView v;
  v.width = std::max(1, width);
  v.height = std::max(1, height);
  v.view = camera.worldToCameraMatrix();
  v.projection = camera.ProjectionFor(static_cast<float>(v.width) / v.height);
  v.viewProj = v.projection * v.view;
  const Transform* t = camera.transform();
  v.position = t->position();
  const glm::mat3 r = glm::mat3_cast(t->rotation());
  v.right = r[0];
  v.up = r[1];
  v.forward = r[2];
  v.nearClip = camera.nearClipPlane;
  v.farClip = camera.farClipPlane;
  v.fieldOfView = camera.activeFieldOfView();
  v.orthographic = camera.orthographic;
  v.orthographicSize = camera.orthographicSize;
  v.time = time;
  v.frustum = Frustum::FromMatrix(v.viewProj);
  return v;
}

// An offscreen colour and depth target for the 3D scene at a lower resolution.
struct Renderer::SceneTarget {
  GLuint framebuffer = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  ~SceneTarget() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
  }
  bool Resize(int w, int h) {
    if (framebuffer && w == width && h == height) return true;
    if (!framebuffer) {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &color);
      glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);  // whole words to clear (ClearColorAndDepth)
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    width = complete ? w : 0;
    height = complete ? h : 0;
    return complete;
  }
};

// The window's depth buffer shares its words with an unused stencil. Clearing depth alone
// keeps the stencil bits, which Mesa's software rasteriser does word by word (read, mask,
// write); clearing both sets whole words, about four times faster.
void Renderer::ClearColorAndDepth() {
  glStencilMask(0xff);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

const char* RenderPassName(RenderPass pass) {
  static constexpr const char* kNames[] = {"prepare", "shadow", "clear", "sky", "opaque", "water",
                                           "transparent", "effects", "upscale", "ui"};
  static_assert(std::size(kNames) == static_cast<size_t>(RenderPass::Count));
  return kNames[static_cast<int>(pass)];
}

void Renderer::SetSceneScale(float scale) { sceneScale_ = std::clamp(scale, 0.25f, 1.0f); }

void Renderer::EndPass(RenderPass pass) {
  if (!passTiming_) return;
  glFinish();
  const double now = static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / SDL_GetPerformanceFrequency();
  passMs_[static_cast<int>(pass)] += now - passStart_;  // the water ends twice
  passStart_ = now;
}

void Renderer::Render(int width, int height) {
  ++frame_;
  stats_ = {};
  if (passTiming_) {
    glFinish();
    std::fill(std::begin(passMs_), std::end(passMs_), 0.0);
    passStart_ = static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / SDL_GetPerformanceFrequency();
  }
  GLint screenFramebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screenFramebuffer);
  Passes& p = *passes_;
  const Camera* camera = Camera::main();
  if (camera) {
    stats_.hadCamera = true;
    const int sw = std::max(1, static_cast<int>(std::lround(width * sceneScale_)));
    const int sh = std::max(1, static_cast<int>(std::lround(height * sceneScale_)));
    if (!target_) target_ = std::make_unique<SceneTarget>();
    if (sceneScale_ < 1.0f && (sw < width || sh < height) && target_->Resize(sw, sh)) {
      RenderScene(*camera, target_->framebuffer, sw, sh);
      // Stretched over the whole picture, smoothly.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target_->framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
      glViewport(0, 0, width, height);
      EndPass(RenderPass::Upscale);
    } else {
      RenderScene(*camera, static_cast<GLuint>(screenFramebuffer), width, height);
    }
  } else {
    glViewport(0, 0, width, height);
    const glm::vec3 clear = RenderSettings::Current().skyHorizonColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    ClearColorAndDepth();
  }
  if (drawList_) {
    if (!camera) p.ui.Prepare(*drawList_);
    p.ui.Draw(width, height, p.textures);
    stats_.drawCalls += p.ui.drawCalls();
    EndPass(RenderPass::Ui);
  }
  glBindVertexArray(0);
}

void Renderer::RenderScene(const Camera& camera, GLuint framebuffer, int width, int height) {
  const RenderSettings& settings = RenderSettings::Current();
  Passes& p = *passes_;
  const bool firstScene = !sceneDrawn_;
  sceneDrawn_ = true;
  stats_.sceneWidth = width;
  stats_.sceneHeight = height;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind counter-clockwise around their outward normals; the left-handed view
  // mirrors that on screen, so front faces appear clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);

  view_ = MakeView(camera, width, height, Time::time);
  Bounds receivers;
  const bool anyOpaque = p.meshes.CollectInView(view_, frame_, receivers);
  if (!anyOpaque || !p.shadow.Fit(view_, settings, &receivers)) p.shadow.Disable();
  p.meshes.CollectCasters(p.shadow, frame_, settings.sunDirection);
  EndPass(RenderPass::Prepare);
  if (p.shadow.active()) {
    stats_.shadowRedrawn = p.meshes.DrawShadowCasters(p.shadow);
    p.shadow.End(framebuffer, width, height);
  }
  EndPass(RenderPass::Shadow);
  // Cleared after the shadow map is drawn, not before: a clear that opens the frame's
  // drawing is done tile by tile as the rasteriser starts on each tile, while one followed
  // by a switch to the shadow map's target would be a pass over the whole picture of its own.
  const glm::vec3 clear = SkyPass::ColorBelowHorizon(settings);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, 1);
  ClearColorAndDepth();
  // Timed on its own, the clear is a pass over the whole picture; in a frame it is not.
  EndPass(RenderPass::Clear);
  p.sky.Draw(view_, settings);
  EndPass(RenderPass::Sky);
  // The open water before the opaque scene: drawn later, after the meshes that read the
  // shadow map, llvmpipe shaded its pixels markedly slower (measured in the race bench).
  p.water.DrawOpen(view_, settings, frame_, clear, p.meshes.inViewBounds());
  // The first scene compiles shader variants at almost every draw; a flush after each pass
  // hands what is queued to the rasteriser's threads meanwhile, so that only the last
  // passes are left to draw once it is all queued.
  if (firstScene) glFlush();
  EndPass(RenderPass::Water);
  // CPU work while the GPU draws the shadow map: the opaque pass waits for it.
  p.particles.Prepare(view_);
  p.text.Prepare(view_);
  // Its UI draws each kind of item apart: the program that mixes kinds is then made ready
  // for drawing in a later frame (the same picture, a few more draws).
  p.ui.SetMixKinds(!firstScene);
  if (drawList_) p.ui.Prepare(*drawList_);
  p.ui.SetMixKinds(true);
  p.meshes.DrawOpaque(view_, settings, p.shadow);
  // Every frame: the rasteriser draws the opaque scene while the rest is queued.
  glFlush();
  EndPass(RenderPass::Opaque);
  p.water.DrawBlended(view_, settings);
  if (firstScene) glFlush();
  EndPass(RenderPass::Water);
  p.meshes.DrawTransparent(view_, settings, p.shadow);
  EndPass(RenderPass::Transparent);
  p.particles.Draw(view_, settings);
  p.text.Draw(view_, settings, p.textures);
  EndPass(RenderPass::Effects);
  stats_.meshInstances = p.meshes.instancesDrawn();
  stats_.particles = p.particles.particlesDrawn();
  stats_.drawCalls = p.meshes.drawCalls() + p.water.drawCalls() + p.particles.drawCalls() + p.text.drawCalls() + 1;
  if (frame_ % 300 == 0) p.meshes.Purge(frame_);
}

}  // namespace engine
