#include "engine/render/Renderer.h"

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

void Renderer::Render(int width, int height) {
  ++frame_;
  stats_ = {};
  GLint screenFramebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screenFramebuffer);
  const RenderSettings& settings = RenderSettings::Current();
  Passes& p = *passes_;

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
  const Camera* camera = Camera::main();
  // With a camera the sky paints every pixel first, so only depth needs clearing.
  const glm::vec3 clear = settings.skyHorizonColor;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(camera ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (camera) {
    stats_.hadCamera = true;
    view_ = MakeView(*camera, width, height, Time::time);
    Bounds receivers;
    const bool anyOpaque = p.meshes.CollectInView(view_, frame_, receivers);
    if (!anyOpaque || !p.shadow.Fit(view_, settings, &receivers)) p.shadow.Disable();
    p.meshes.CollectCasters(p.shadow, frame_);
    if (p.shadow.active()) {
      p.shadow.Begin();
      p.meshes.DrawShadowCasters(p.shadow);
      p.shadow.End(static_cast<GLuint>(screenFramebuffer), width, height);
    }
    p.sky.Draw(view_, settings);
    // CPU work while the GPU draws the shadow map: the opaque pass waits for it.
    p.particles.Prepare(view_);
    p.text.Prepare(view_);
    if (drawList_) p.ui.Prepare(*drawList_);
    p.meshes.DrawOpaque(view_, settings, p.shadow);
    p.water.Draw(view_, settings, frame_);
    p.meshes.DrawTransparent(view_, settings, p.shadow);
    p.particles.Draw(view_, settings);
    p.text.Draw(view_, settings, p.textures);
    stats_.meshInstances = p.meshes.instancesDrawn();
    stats_.particles = p.particles.particlesDrawn();
    stats_.drawCalls = p.meshes.drawCalls() + p.water.drawCalls() + p.particles.drawCalls() + p.text.drawCalls() + 1;
    if (frame_ % 300 == 0) p.meshes.Purge(frame_);
  }
  if (drawList_) {
    if (!camera) p.ui.Prepare(*drawList_);
    p.ui.Draw(width, height, p.textures);
    stats_.drawCalls += p.ui.drawCalls();
  }
  glBindVertexArray(0);
}

}  // namespace engine
