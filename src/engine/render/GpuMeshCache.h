#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

// What one instanced copy of a mesh carries to the GPU (attributes 3..8).
struct InstanceData {
  glm::mat4 model{1};
  glm::vec4 color{1};
  glm::vec4 emission{0};  // rgb emission, a = smoothness
};

// A mesh uploaded to the GPU: a vertex array with positions, normals and uvs in
// attributes 0..2.
struct GpuMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  // The same triangles with corners shared by position only (a box has 8 instead of 24),
  // for depth-only drawing; same index layout, so sub-mesh ranges apply unchanged.
  GLuint depthVao = 0;
  GLuint depthVertexBuffer = 0;
  GLuint depthIndexBuffer = 0;
  uint64_t lastUsedFrame = 0;
  std::weak_ptr<const Mesh> source;
};

// Uploads meshes on first use and frees those no longer drawn. Needs a current GL context.
class GpuMeshCache {
 public:
  GpuMeshCache() = default;
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;
  ~GpuMeshCache();

  // With `instanced`, attributes 3..8 advance per instance (see BindInstances).
  GpuMesh& Get(const std::shared_ptr<const Mesh>& mesh, uint64_t frame, bool instanced = true);
  // Makes sure `g` has its depth-only vertex array (built on first use).
  static void PrepareDepth(GpuMesh& g);
  // Frees meshes that are gone or were not drawn in the last `idleFrames` frames.
  void Purge(uint64_t frame, uint64_t idleFrames = 600);
  size_t size() const { return meshes_.size(); }

  // Points the instance attributes of the bound vertex array at `buffer` from `offset` bytes.
  static void BindInstances(GLuint buffer, size_t offset);

 private:
  static void Free(GpuMesh& m);
  std::unordered_map<uint64_t, GpuMesh> meshes_;
};

}  // namespace engine
