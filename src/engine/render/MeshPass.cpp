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

void MeshPass::AddTo(std::unordered_map<uint64_t, size_t>& index, std::vector<Batch>& batches, uint64_t key,
                     GpuMesh* mesh, const SubMesh& part, bool unlit, const InstanceData& data, float size) {
  auto [it, inserted] = index.try_emplace(key, batches.size());
  if (inserted) batches.push_back(Batch{mesh, part, unlit, {}, 0, 0});
  Batch& b = batches[it->second];
  b.instances.push_back(data);
  b.largest = std::max(b.largest, size);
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
      if (m.transparent()) {
        const float d = glm::dot(box.center() - view.position, view.forward);
        translucent_.push_back({&gpu, part, m.unlit, data, d});
        continue;
      }
      const glm::vec3 extent = box.max - box.min;
      AddTo(opaqueIndex_, opaque_, BatchKey(mesh->id(), i, m.unlit), &gpu, part, m.unlit, data,
            std::max({extent.x, extent.y, extent.z}));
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
  for (Batch& b : opaque_)
    std::sort(b.instances.begin(), b.instances.end(), [&](const InstanceData& x, const InstanceData& y) {
      return glm::distance2(glm::vec3(x.model[3]), eye) < glm::distance2(glm::vec3(y.model[3]), eye);
    });
  return any;
}

void MeshPass::CollectCasters(const ShadowMap& shadow, uint64_t frame) {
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
  Upload();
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
  GlProgram& p = shadow.active() ? litShadowed_ : lit_;
  p.Use();
  p.Set("uViewProj", view.viewProj);
  SetAtmosphereUniforms(p, view, s);
  p.Set("uSunTo", -glm::normalize(s.sunDirection));
  p.Set("uSunColor", s.sunColor * s.sunIntensity);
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
  return p;
}

void MeshPass::DrawOpaque(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  GlProgram& p = SetLighting(view, s, shadow);
  for (const Batch& b : opaque_) {
    p.Set("uUnlit", b.unlit ? 1 : 0);
    DrawBatch(b.mesh, b.part, b.bufferOffset, b.instances.size());
  }
}

void MeshPass::DrawTransparent(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  if (translucent_.empty()) return;
  GlProgram& p = SetLighting(view, s, shadow);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Translucent& t : translucent_) {
    p.Set("uUnlit", t.unlit ? 1 : 0);
    DrawBatch(t.mesh, t.part, t.bufferOffset, 1);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
