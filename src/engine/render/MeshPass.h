#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"
#include "engine/render/ShadowCasterCache.h"

namespace engine {

class MeshRenderer;
class ShadowMap;

// Draws every visible MeshRenderer: same mesh parts are drawn in one instanced call
// (the many blocks of a level), translucent ones back to front after the opaque scene.
class MeshPass {
 public:
  MeshPass() = default;
  MeshPass(const MeshPass&) = delete;
  MeshPass& operator=(const MeshPass&) = delete;
  ~MeshPass();

  bool Init(std::string& error);
  // Sorts this frame's renderers in view into batches; `receivers` becomes the world box of
  // the opaque ones (false when there is none).
  bool CollectInView(const RenderView& view, uint64_t frame, Bounds& receivers);
  // Then the shadow casters in the sun's box (none when `shadow` is inactive), sorted into
  // those kept in the map of still casters and those drawn each frame, and uploads the
  // frame's instances; `sunTravel` is the way sunlight goes. Receivers that no caster's shadow can reach are drawn without
  // reading the shadow map.
  void CollectCasters(const ShadowMap& shadow, uint64_t frame, const glm::vec3& sunTravel);
  // Draws the map of still casters again when needed, then the moving ones over its copy;
  // true when the still casters were drawn again.
  bool DrawShadowCasters(ShadowMap& shadow);
  void DrawOpaque(const RenderView& view, const RenderSettings& settings, const ShadowMap& shadow);
  void DrawTransparent(const RenderView& view, const RenderSettings& settings, const ShadowMap& shadow);
  void Purge(uint64_t frame) { meshes_.Purge(frame); }
  // The world bounds of every renderer in view this frame (opaque and translucent).
  const std::vector<Bounds>& inViewBounds() const { return inView_; }

  // Whether a caster's shadow can reach `receiver`: the caster's box, grown by `margin`,
  // swept along the sunlight (unit `sunTravel`, going down) meets the receiver's box. Pure
  // (tests).
  static bool ShadowReaches(const Bounds& receiver, const Bounds& caster, const glm::vec3& sunTravel, float margin);

  int drawCalls() const { return drawCalls_; }
  int instancesDrawn() const { return instancesDrawn_; }

 private:
  // A receiver of shadows: its renderer and world box.
  struct Receiver {
    const MeshRenderer* owner = nullptr;
    Bounds bounds;
    bool convex = false;  // its mesh (see Mesh::convex)
  };
  struct Batch {
    GpuMesh* mesh = nullptr;
    SubMesh part;
    bool unlit = false;
    std::vector<InstanceData> instances;
    size_t bufferOffset = 0;
    float largest = 0;  // the largest side of an instance's world box
    std::vector<Receiver> receivers;  // in view: one per instance
    size_t unshadowed = 0;            // the first instances, which no shadow can reach
  };
  struct Translucent {
    GpuMesh* mesh;
    SubMesh part;
    bool unlit;
    InstanceData instance;
    float distance;
    size_t bufferOffset = 0;
    Receiver receiver;
    bool shadowed = true;
  };
  struct Drawable {
    MeshRenderer* renderer;
    Bounds bounds;
  };
  // Adds an instance to the batch of `key` (made when new) and returns that batch.
  Batch& AddTo(std::unordered_map<uint64_t, size_t>& index, std::vector<Batch>& batches, uint64_t key, GpuMesh* mesh,
               const SubMesh& part, bool unlit, const InstanceData& data, float size = 0);
  void Upload();
  bool Shadowed(const Receiver& receiver, const glm::vec3& sunTravel, float margin) const;
  // Puts each batch's unshadowed instances first and marks the translucent ones.
  void SortByShadow(const ShadowMap& shadow, const glm::vec3& sunTravel);
  // Binds the lit program (the shadowed one when the map is active) with its uniforms.
  GlProgram& SetLighting(const RenderView& view, const RenderSettings& settings, const ShadowMap& shadow);
  void SetLightingOn(GlProgram& p, const RenderView& view, const RenderSettings& settings, const ShadowMap& shadow);
  // Applies order_ to a batch's instances and receivers.
  void Reorder(Batch& b);
  void DrawBatch(GpuMesh* mesh, const SubMesh& part, size_t offset, size_t count, bool depthOnly = false);

  GlProgram lit_;          // without shadows
  GlProgram litShadowed_;  // with the sun's shadow map
  GlProgram depth_;
  GpuMeshCache meshes_;
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  std::vector<InstanceData> staging_;
  std::unordered_map<uint64_t, size_t> opaqueIndex_, casterIndex_, stillIndex_;
  std::vector<Batch> opaque_, casters_, stillCasters_;
  ShadowCasterCache casterCache_;
  std::vector<ShadowCasterCache::Caster> casterStates_;
  std::vector<MeshRenderer*> casterRenderers_;
  std::vector<char> casterStill_;
  bool redrawStill_ = false;
  std::vector<Translucent> translucent_;
  std::vector<Drawable> drawable_;  // every renderer to draw this frame, in view or not
  std::vector<Drawable> casterBounds_;  // the shadow casters in the sun's box
  std::vector<Bounds> inView_;
  std::vector<size_t> order_, shadowedScratch_;
  std::vector<InstanceData> instanceScratch_;
  std::vector<Receiver> receiverScratch_;
  int drawCalls_ = 0;
  int instancesDrawn_ = 0;
};

// Sets the sky, fog and camera uniforms of the atmosphere chunk on a bound program.
void SetAtmosphereUniforms(GlProgram& program, const RenderView& view, const RenderSettings& settings);
// Sets the unit vector toward the sun and its colour times intensity on a bound program.
void SetSunUniforms(GlProgram& program, const RenderSettings& settings);

}  // namespace engine
