#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Decides which shadow casters are kept in the sun's map of still casters between frames
// and when that map must be drawn again. A caster that has not moved for kStillFrames
// frames joins the map at its next drawing; the map is drawn again when the light's box
// changed, when a caster in it moves, changes its mesh or leaves (hidden, destroyed, out of
// the box), and at most every kJoinEvery frames to take in casters that came to rest.
// Everything else is drawn each frame over a copy of it. Plain logic, no GL.
class ShadowCasterCache {
 public:
  static constexpr int kStillFrames = 30;
  static constexpr int kJoinEvery = 60;

  struct Caster {
    const void* id;    // the renderer
    const void* mesh;  // what it draws
    glm::mat4 model;
  };

  // This frame's casters in the light's box and the version of that box; `isStatic` gets
  // one entry per caster (drawn from the kept map). True when the kept map must be drawn
  // again this frame, from the casters marked static.
  bool Update(uint64_t frame, uint64_t lightVersion, const std::vector<Caster>& casters, std::vector<char>& isStatic);
  // Forgets everything (a new scene, a lost map): the next Update draws the map again.
  void Invalidate();

 private:
  struct Entry {
    const void* mesh = nullptr;
    glm::mat4 model{1};
    int still = 0;
    bool member = false;  // in the kept map
    uint64_t seen = 0;
  };
  std::unordered_map<const void*, Entry> entries_;
  bool drawn_ = false;
  uint64_t drawnLight_ = 0;
  uint64_t drawnFrame_ = 0;
};

}  // namespace engine
