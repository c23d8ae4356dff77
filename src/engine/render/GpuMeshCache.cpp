/*
 * Keeps one set of GL buffers per mesh id, uploaded by Get and released by Purge or the
 * destructor. Get stamps the entry with the current frame, which Purge later compares to find idle
 * ones. PrepareDepth adds a second, position-only vertex array to an entry from Get. Both arrays
 * leave the instance attributes without a source, so BindInstances must run with the array bound
 * before an instanced draw.
 */
#include "engine/render/GpuMeshCache.h"

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace engine {

GpuMeshCache::~GpuMeshCache() {
  for (auto& [id, m] : meshes_) Free(m);
}

void GpuMeshCache::Free(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vertexBuffer);
  glDeleteBuffers(1, &m.indexBuffer);
  // The three depth names are created together, so the vertex array's name stands for all of them.
  if (m.depthVao) {
    glDeleteVertexArrays(1, &m.depthVao);
    glDeleteBuffers(1, &m.depthVertexBuffer);
    glDeleteBuffers(1, &m.depthIndexBuffer);
  }
}

void GpuMeshCache::PrepareDepth(GpuMesh& g) {
  if (g.depthVao) return;
  const auto mesh = g.source.lock();
  // With the source mesh gone, depthVao stays 0, so callers must check it before binding.
  if (!mesh) return;
  // Weld corners with the same position (bitwise): the depth pass needs nothing else.
  struct Key {
    // Comparing raw bits keeps 0.0 and -0.0 apart; such corners are not merged.
    uint32_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return (k.x * 73856093u) ^ (k.y * 19349663u) ^ (k.z * 83492791u); }
  };
  std::unordered_map<Key, uint32_t, KeyHash> index;
  std::vector<glm::vec3> positions;
  std::vector<uint32_t> remap(mesh->vertices.size());
  for (size_t i = 0; i < mesh->vertices.size(); ++i) {
    const glm::vec3& p = mesh->vertices[i].position;
    Key k;
    std::memcpy(&k, &p, sizeof(k));
    // A new position gets the next free index, a repeated one keeps its first: corners A, B, A
    // give remap 0, 1, 0.
    auto [it, inserted] = index.try_emplace(k, static_cast<uint32_t>(positions.size()));
    if (inserted) positions.push_back(p);
    remap[i] = it->second;
  }
  std::vector<uint32_t> indices(mesh->indices.size());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = remap[mesh->indices[i]];
  glGenVertexArrays(1, &g.depthVao);
  glGenBuffers(1, &g.depthVertexBuffer);
  glGenBuffers(1, &g.depthIndexBuffer);
  glBindVertexArray(g.depthVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.depthVertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, positions.size() * sizeof(glm::vec3), positions.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.depthIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  for (GLuint a = 3; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
}

// The reference holds until Purge erases the entry, as later inserts don't move map elements.
// MarkModified gives a mesh a new id, so its next Get uploads afresh. `instanced` counts only on
// the first upload.
GpuMesh& GpuMeshCache::Get(const std::shared_ptr<const Mesh>& mesh, uint64_t frame, bool instanced) {
  auto [it, inserted] = meshes_.try_emplace(mesh->id());
  GpuMesh& g = it->second;
  g.lastUsedFrame = frame;
  if (!inserted) return g;
  g.source = mesh;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vertexBuffer);
  glGenBuffers(1, &g.indexBuffer);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, mesh->vertices.size() * sizeof(MeshVertex), mesh->vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh->indices.size() * sizeof(uint32_t), mesh->indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  for (GLuint a = 3; instanced && a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return g;
}

void GpuMeshCache::BindInstances(GLuint buffer, size_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  // A mat4 fills four attribute slots, one 16-byte column each: 3 to 6 read at 0, 16, 32 and 48
  // bytes into `model`.
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset + offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset + offsetof(InstanceData, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset + offsetof(InstanceData, emission)));
}

void GpuMeshCache::Purge(uint64_t frame, uint64_t idleFrames) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // The subtraction is unsigned, so `frame` must not be behind lastUsedFrame. With 600 idle
    // frames, at frame 1000 an entry last used at 400 stays and one from 399 goes.
    if (it->second.source.expired() || frame - it->second.lastUsedFrame > idleFrames) {
      // GpuMesh has no destructor that deletes its GL names, so free them before erasing.
      Free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
