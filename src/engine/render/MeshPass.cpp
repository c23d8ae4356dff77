#include "engine/render/MeshPass.h"

#include <algorithm>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/ShadowMap.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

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
  if (!lit_.Build("mesh", shaders::kMeshVertex, shaders::WithAtmosphere(shaders::kMeshFragment).c_str(), error))
    return false;
  if (!depth_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error)) return false;
  glGenBuffers(1, &instanceBuffer_);
  return true;
}

void MeshPass::AddTo(std::unordered_map<uint64_t, size_t>& index, std::vector<Batch>& batches, uint64_t key,
                     GpuMesh* mesh, const SubMesh& part, bool unlit, const InstanceData& data) {
  auto [it, inserted] = index.try_emplace(key, batches.size());
  if (inserted) batches.push_back({mesh, part, unlit, {}, 0});
  batches[it->second].instances.push_back(data);
}

void MeshPass::Collect(const RenderView& view, const ShadowMap& shadow, uint64_t frame) {
  // Batches are rebuilt every frame.
  opaqueIndex_.clear();
  casterIndex_.clear();
  opaque_.clear();
  casters_.clear();
  translucent_.clear();
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->IsVisible()) continue;
    const Bounds box = r->worldBounds();
    const bool inView = view.frustum.Intersects(box);
    const bool casts = shadow.active() && r->castShadows && shadow.frustum().Intersects(box);
    if (!inView && !casts) continue;
    GpuMesh& gpu = meshes_.Get(r->mesh, frame);
    InstanceData data;
    data.model = r->transform()->localToWorldMatrix();
    const int parts = r->mesh->subMeshCount();
    for (int i = 0; i < parts; ++i) {
      const SubMesh part = r->mesh->GetSubMesh(i);
      if (part.indexCount == 0) continue;
      const Material& m = r->MaterialForSlot(i);
      data.color = m.color;
      data.emission = glm::vec4(m.emission, m.smoothness);
      if (inView && m.transparent()) {
        const float d = glm::dot(box.center() - view.position, view.forward);
        translucent_.push_back({&gpu, part, m.unlit, data, d});
      } else if (inView) {
        AddTo(opaqueIndex_, opaque_, BatchKey(r->mesh->id(), i, m.unlit), &gpu, part, m.unlit, data);
      }
      if (casts && !m.transparent()) AddTo(casterIndex_, casters_, BatchKey(r->mesh->id(), i, false), &gpu, part, false, data);
    }
  }
  std::sort(translucent_.begin(), translucent_.end(),
            [](const Translucent& a, const Translucent& b) { return a.distance > b.distance; });
  Upload();
}

void MeshPass::Upload() {
  staging_.clear();
  for (auto* list : {&opaque_, &casters_})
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

void MeshPass::DrawBatch(GpuMesh* mesh, const SubMesh& part, size_t offset, size_t count) {
  glBindVertexArray(mesh->vao);
  GpuMeshCache::BindInstances(instanceBuffer_, offset);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<size_t>(part.firstIndex) * sizeof(uint32_t)),
                          static_cast<GLsizei>(count));
  ++drawCalls_;
  instancesDrawn_ += static_cast<int>(count);
}

void MeshPass::DrawShadowCasters(const ShadowMap& shadow) {
  if (casters_.empty()) return;
  depth_.Use();
  depth_.Set("uViewProj", shadow.lightViewProj());
  // Both faces cast: open meshes (planes) and thin parts still throw a shadow.
  glDisable(GL_CULL_FACE);
  for (const Batch& b : casters_) DrawBatch(b.mesh, b.part, b.bufferOffset, b.instances.size());
  glEnable(GL_CULL_FACE);
}

void MeshPass::SetLighting(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  lit_.Use();
  lit_.Set("uViewProj", view.viewProj);
  SetAtmosphereUniforms(lit_, view, s);
  lit_.Set("uSunTo", -glm::normalize(s.sunDirection));
  lit_.Set("uSunColor", s.sunColor * s.sunIntensity);
  lit_.Set("uAmbientSky", s.ambientSkyColor);
  lit_.Set("uAmbientGround", s.ambientGroundColor);
  lit_.Set("uShadows", shadow.active() ? 1 : 0);
  lit_.Set("uShadowMatrix", shadow.shadowMatrix());
  lit_.Set("uShadowStrength", s.shadowStrength);
  lit_.Set("uShadowTexel", shadow.texelWorldSize());
  lit_.Set("uShadowTexelUv", shadow.texelUv());
  lit_.Set("uShadowMap", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow.texture());
  glActiveTexture(GL_TEXTURE0);
}

void MeshPass::DrawOpaque(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  SetLighting(view, s, shadow);
  for (const Batch& b : opaque_) {
    lit_.Set("uUnlit", b.unlit ? 1 : 0);
    DrawBatch(b.mesh, b.part, b.bufferOffset, b.instances.size());
  }
}

void MeshPass::DrawTransparent(const RenderView& view, const RenderSettings& s, const ShadowMap& shadow) {
  if (translucent_.empty()) return;
  SetLighting(view, s, shadow);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Translucent& t : translucent_) {
    lit_.Set("uUnlit", t.unlit ? 1 : 0);
    DrawBatch(t.mesh, t.part, t.bufferOffset, 1);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
