#include "engine/render/MeshPass.h"

#include <algorithm>

#include <glm/gtx/norm.hpp>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/ShadowMap.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// The stand-in of `mesh` when it has a usable one, else `mesh`.
const std::shared_ptr<const Mesh>& Simpler(const std::shared_ptr<const Mesh>& mesh) {
  const auto& s = mesh->simpler;
  return s && s->subMeshCount() == mesh->subMeshCount() && !s->vertices.empty() ? s : mesh;
}

// The mesh to draw at this distance: the stand-in once the detail is below a pixel.
const std::shared_ptr<const Mesh>& ForDistance(const std::shared_ptr<const Mesh>& mesh, const glm::mat4& model,
                                                const glm::vec3& eye) {
  if (!mesh->simpler) return mesh;
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  const float beyond = mesh->simplerBeyond * scale;
  return glm::distance2(glm::vec3(model[3]), eye) > beyond * beyond ? Simpler(mesh) : mesh;
}

uint64_t BatchKey(uint64_t meshId, int part, bool unlit) {
  return (meshId << 8) ^ (static_cast<uint64_t>(part) << 1) ^ (unlit ? 1u : 0u);
}

}  // namespace

void SetAtmosphereUniforms(GlProgram& p, const RenderView& v, const RenderSettings& s) {
  p.Set("uSkyTop", s.skyTopColor);
  p.Set("uSkyHorizon", s.skyHorizonColor);
  p.Set("uSkyBottom", s.skyBottomColor);
  p.Set("uCameraPos", v.position);
  p.Set("uFog", s.fog ? glm::vec2(s.fogStart, s.fogEnd) : glm::vec2(0));
}

void SetSunUniforms(GlProgram& p, const RenderSettings& s) {
  p.Set("uSunTo", -glm::normalize(s.sunDirection));
  p.Set("uSunColor", s.sunColor * s.sunIntensity);
}

MeshPass::~MeshPass() {
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

bool MeshPass::Init(std::string& error) {
  const std::string vertex = shaders::WithAtmosphere(shaders::kMeshVertex);
  if (!lit_.Build("mesh", vertex.c_str(), shaders::WithDefines("", shaders::kMeshFragment).c_str(), error) ||
      !litShadowed_.Build("mesh", vertex.c_str(), shaders::WithDefines("#define SHADOWS\n", shaders::kMeshFragment).c_str(),
                          error))
    return false;
  if (!depth_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error)) return false;
  glGenBuffers(1, &instanceBuffer_);
  return true;
}

MeshPass::Batch& MeshPass::AddTo(std::unordered_map<uint64_t, size_t>& index, std::vector<Batch>& batches, uint64_t key,
                     GpuMesh* mesh, const SubMesh& part, bool unlit, const InstanceData& data, float size) {
  auto [it, inserted] = index.try_emplace(key, batches.size());
  if (inserted) batches.push_back(Batch{mesh, part, unlit, {}, 0, 0, {}, 0});
  Batch& b = batches[it->second];
  b.instances.push_back(data);
  b.largest = std::max(b.largest, size);
  return b;
}

bool MeshPass::CollectInView(const RenderView& view, uint64_t frame, Bounds& receivers) {
  // Batches are rebuilt every frame.
  opaqueIndex_.clear();
  opaque_.clear();
  translucent_.clear();
  drawable_.clear();
  inView_.clear();
  bool any = false;
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->IsVisible()) continue;
    const Bounds box = r->worldBounds();
    drawable_.push_back({r, box});
    if (!view.frustum.Intersects(box)) continue;
    inView_.push_back(box);
    InstanceData data;
    data.model = r->transform()->localToWorldMatrix();
    const std::shared_ptr<const Mesh>& mesh = ForDistance(r->mesh, data.model, view.position);
    GpuMesh& gpu = meshes_.Get(mesh, frame);
    const int parts = mesh->subMeshCount();
    for (int i = 0; i < parts; ++i) {
      const SubMesh part = mesh->GetSubMesh(i);
      if (part.indexCount == 0) continue;
      const Material& m = r->MaterialForSlot(i);
      data.color = m.color;
      data.emission = glm::vec4(m.emission, m.smoothness);
      const Receiver receiver{r, box, mesh->convex};
      if (m.transparent()) {
        const float d = glm::dot(box.center() - view.position, view.forward);
        translucent_.push_back({&gpu, part, m.unlit, data, d, 0, receiver});
        continue;
      }
      const glm::vec3 extent = box.max - box.min;
      AddTo(opaqueIndex_, opaque_, BatchKey(mesh->id(), i, m.unlit), &gpu, part, m.unlit, data,
            std::max({extent.x, extent.y, extent.z}))
          .receivers.push_back(receiver);
      receivers = any ? Bounds{glm::min(receivers.min, box.min), glm::max(receivers.max, box.max)} : box;
      any = true;
    }
  }
  std::sort(translucent_.begin(), translucent_.end(),
            [](const Translucent& a, const Translucent& b) { return a.distance > b.distance; });
  // Small things before large ones (runners and blocks before the floors they stand on), and
  // near instances first, so the depth test spares the shading of what they hide.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const Batch& a, const Batch& b) { return a.largest < b.largest; });
  const glm::vec3 eye = view.position;
  for (Batch& b : opaque_) {
    order_.resize(b.instances.size());
    for (size_t k = 0; k < order_.size(); ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(), [&](size_t x, size_t y) {
      return glm::distance2(glm::vec3(b.instances[x].model[3]), eye) < glm::distance2(glm::vec3(b.instances[y].model[3]), eye);
    });
    Reorder(b);
  }
  return any;
}

void MeshPass::Reorder(Batch& b) {
  instanceScratch_.clear();
  receiverScratch_.clear();
  for (size_t k : order_) {
    instanceScratch_.push_back(b.instances[k]);
    receiverScratch_.push_back(b.receivers[k]);
  }
  b.instances.swap(instanceScratch_);
  b.receivers.swap(receiverScratch_);
}

void MeshPass::CollectCasters(const ShadowMap& shadow, uint64_t frame, const glm::vec3& sunTravel) {
  casterBounds_.clear();
  casterIndex_.clear();
  casters_.clear();
  stillIndex_.clear();
  stillCasters_.clear();
  casterStates_.clear();
  casterRenderers_.clear();
  redrawStill_ = false;
  if (shadow.active()) {
    for (const Drawable& d : drawable_) {
      MeshRenderer* r = d.renderer;
      if (!r->castShadows || !shadow.frustum().Intersects(d.bounds)) continue;
      const std::shared_ptr<const Mesh>& mesh = Simpler(r->mesh);  // fine detail is lost in the map anyway
      casterStates_.push_back({r, mesh.get(), r->transform()->localToWorldMatrix()});
      casterRenderers_.push_back(r);
      casterBounds_.push_back(d);
    }
    redrawStill_ = casterCache_.Update(frame, shadow.version(), casterStates_, casterStill_);
    for (size_t c = 0; c < casterRenderers_.size(); ++c) {
      const bool still = casterStill_[c] != 0;
      if (still && !redrawStill_) continue;  // already in the kept map
      MeshRenderer* r = casterRenderers_[c];
      const std::shared_ptr<const Mesh>& mesh = Simpler(r->mesh);
      GpuMesh& gpu = meshes_.Get(mesh, frame);
      InstanceData data;
      data.model = casterStates_[c].model;
      for (int i = 0; i < mesh->subMeshCount(); ++i) {
        const SubMesh part = mesh->GetSubMesh(i);
        if (part.indexCount > 0 && !r->MaterialForSlot(i).transparent())
          AddTo(still ? stillIndex_ : casterIndex_, still ? stillCasters_ : casters_, BatchKey(mesh->id(), i, false), &gpu,
                part, false, data);
      }
    }
  }
  SortByShadow(shadow, sunTravel);
  Upload();
}

bool MeshPass::ShadowReaches(const Bounds& r, const Bounds& c, const glm::vec3& d, float margin) {
  // A point of the sweep at height y lies t = (y0 - y) / -d.y along the light from a point
  // at height y0 of the caster's box; only the sweep between the receiver's bottom and top
  // can meet it. Its extent there: the box's, moved by d.xz * t over that range of t.
  const glm::vec3 lo = c.min - glm::vec3(margin), hi = c.max + glm::vec3(margin);
  const float bottom = r.min.y, top = std::min(r.max.y, hi.y);
  if (top < bottom) return false;  // the caster lies under the receiver
  const float k = 1.0f / -d.y;
  const float tNear = std::max(0.0f, (lo.y - top) * k), tFar = (hi.y - bottom) * k;
  const glm::vec2 a = glm::vec2(d.x, d.z) * tNear, b = glm::vec2(d.x, d.z) * tFar;
  const glm::vec2 sweptLo = glm::vec2(lo.x, lo.z) + glm::min(a, b), sweptHi = glm::vec2(hi.x, hi.z) + glm::max(a, b);
  return sweptLo.x <= r.max.x && sweptHi.x >= r.min.x && sweptLo.y <= r.max.z && sweptHi.y >= r.min.z;
}

bool MeshPass::Shadowed(const Receiver& receiver, const glm::vec3& d, float margin) const {
  for (const Drawable& caster : casterBounds_) {
    if (receiver.convex && caster.renderer == receiver.owner) continue;  // a convex solid never shades itself
    if (ShadowReaches(receiver.bounds, caster.bounds, d, margin)) return true;
  }
  return false;
}

void MeshPass::SortByShadow(const ShadowMap& shadow, const glm::vec3& sunTravel) {
  const glm::vec3 d = glm::normalize(sunTravel);
  // Without the map nothing reads it; a sun this low casts its shadows far and wide.
  const bool everything = !shadow.active() || d.y > -0.1f;
  // The bilinear lookup reads a texel either side of a point moved 1.5 texels off the
  // surface: a caster grown by 3 texels holds every point whose lookup it can darken.
  const float margin = 3.0f * shadow.texelWorldSize() + 0.02f;
  for (Batch& b : opaque_) {
    b.unshadowed = 0;
    if (everything) continue;
    order_.clear();
    shadowedScratch_.clear();
    for (size_t k = 0; k < b.receivers.size(); ++k)
      (Shadowed(b.receivers[k], d, margin) ? shadowedScratch_ : order_).push_back(k);
    b.unshadowed = order_.size();
    if (b.unshadowed == 0 || shadowedScratch_.empty()) continue;
    order_.insert(order_.end(), shadowedScratch_.begin(), shadowedScratch_.end());
    Reorder(b);
  }
  for (Translucent& t : translucent_) t.shadowed = everything || Shadowed(t.receiver, d, margin);
}

void MeshPass::Upload() {
  staging_.clear();
  for (auto* list : {&opaque_, &casters_, &stillCasters_})
    for (Batch& b : *list) {
      b.bufferOffset = staging_.size() * sizeof(InstanceData);
      staging_.insert(staging_.end(), b.instances.begin(), b.instances.end());
    }
  for (Translucent& t : translucent_) {
    t.bufferOffset = staging_.size() * sizeof(InstanceData);
    staging_.push_back(t.instance);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = staging_.size() * sizeof(InstanceData);
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);  // orphan last frame's data
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging_.data());
  drawCalls_ = 0;
  instancesDrawn_ = 0;
}

void MeshPass::DrawBatch(GpuMesh* mesh, const SubMesh& part, size_t offset, size_t count, bool depthOnly) {
  if (depthOnly) GpuMeshCache::PrepareDepth(*mesh);
  glBindVertexArray(depthOnly && mesh->depthVao ? mesh->depthVao : mesh->vao);
  GpuMeshCache::BindInstances(instanceBuffer_, offset);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<size_t>(part.firstIndex) * sizeof(uint32_t)),
                          static_cast<GLsizei>(count));
  ++drawCalls_;
  instancesDrawn_ += static_cast<int>(count);
}

bool MeshPass::DrawShadowCasters(ShadowMap& shadow) {
  depth_.Use();
  depth_.Set("uViewProj", shadow.lightViewProj());
  // Only the faces turned away from the sun go into the map: half the triangles, and the
  // lit faces never compare against themselves (no shadow acne). Open meshes such as
  // planes therefore cast nothing, which suits floors.
  glCullFace(GL_FRONT);
  if (redrawStill_) {
    shadow.BeginStill();
    for (const Batch& b : stillCasters_) DrawBatch(b.mesh, b.part, b.bufferOffset, b.instances.size(), true);
  }
  if (casters_.empty()) {
    shadow.UseStill();
  } else {
    shadow.BeginMoving(true);
    for (const Batch& b : casters_) DrawBatch(b.mesh, b.part, b.bufferOffset, b.instances.size(), true);
  }
  glCullFace(GL_BACK);
  return redrawStill_;
}

GlProgram& MeshPass::SetLighting(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  if (shadow.active()) SetLightingOn(lit_, view, s, shadow);  // for what no shadow reaches
  GlProgram& p = shadow.active() ? litShadowed_ : lit_;
  SetLightingOn(p, view, s, shadow);
  return p;
}

void MeshPass::SetLightingOn(GlProgram& p, const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  p.Use();
  p.Set("uViewProj", view.viewProj);
  SetAtmosphereUniforms(p, view, s);
  SetSunUniforms(p, s);
  p.Set("uAmbientSky", s.ambientSkyColor);
  p.Set("uAmbientGround", s.ambientGroundColor);
  p.Set("uShadowMatrix", shadow.shadowMatrix());
  p.Set("uShadowStrength", shadow.active() ? s.shadowStrength : 0.0f);
  p.Set("uShadowTexel", shadow.texelWorldSize());
  p.Set("uShadowTexelUv", shadow.texelUv());
  p.Set("uShadowMap", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow.texture());
  glActiveTexture(GL_TEXTURE0);
}

void MeshPass::DrawOpaque(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  GlProgram& shadowed = SetLighting(view, s, shadow);
  // llvmpipe rasterises what is queued only at a flush, on its own threads: handing over the
  // first half of the batches lets them draw while this thread queues the rest (measured in
  // the race bench; flushing more often cost more than it gained).
  const size_t flushAt = opaque_.size() / 2;
  size_t index = 0;
  for (const Batch& b : opaque_) {
    if (index++ == flushAt && flushAt > 0) glFlush();
    if (b.unshadowed > 0) {
      lit_.Use();
      lit_.Set("uUnlit", b.unlit ? 1 : 0);
      DrawBatch(b.mesh, b.part, b.bufferOffset, b.unshadowed);
    }
    if (b.unshadowed < b.instances.size()) {
      shadowed.Use();
      shadowed.Set("uUnlit", b.unlit ? 1 : 0);
      DrawBatch(b.mesh, b.part, b.bufferOffset + b.unshadowed * sizeof(InstanceData), b.instances.size() - b.unshadowed);
    }
  }
}

void MeshPass::DrawTransparent(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  if (translucent_.empty()) return;
  GlProgram& shadowed = SetLighting(view, s, shadow);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Translucent& t : translucent_) {
    GlProgram& p = t.shadowed ? shadowed : lit_;
    p.Use();
    p.Set("uUnlit", t.unlit ? 1 : 0);
    DrawBatch(t.mesh, t.part, t.bufferOffset, 1);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
