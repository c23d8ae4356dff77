#pragma once
#include <cmath>

#include "engine/scene/SceneTestSupport.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/Navigation.h"

namespace navtest {

// A row of 14 x 14 floors along +z, floor k centred at z = 14 k with its top at k × rise.
// Every floor is a solid box down to y = -1, so the front of floor k + 1 is a ledge of
// `rise` above floor k. With stairs, a stair of 0.3 rises (1 deep, 2 wide) leads from each
// floor to the next: at x = -5 from even floors, at x = +5 from odd ones, its top step
// ending at the next floor's front edge (z = 14 k + 7).
struct Tower {
  int floors = 3;
  float rise = 1.5f;
  bool stairs = true;
  engine::NavArea stairArea = engine::NavArea::Bridge;

  static constexpr float kStep = 0.3f;
  static float StairX(int fromFloor) { return fromFloor % 2 == 0 ? -5.0f : 5.0f; }
  int StepCount() const { return static_cast<int>(std::lround(rise / kStep)); }
  // Local z of the stair's first step on floor `fromFloor` (world z).
  float StairStartZ(int fromFloor) const { return 14.0f * fromFloor + 7 - StepCount(); }
  float Top(int floor) const { return floor * rise; }
  glm::vec3 Point(int floor, float x, float dz) const { return {x, Top(floor), 14.0f * floor + dz}; }

  engine::NavMeshSource Source() const {
    engine::NavMeshSource src;
    for (int k = 0; k < floors; ++k) {
      const float top = Top(k);
      src.AddBox({0, (top - 1) * 0.5f, 14.0f * k}, {14, top + 1, 14});
    }
    if (!stairs) return src;
    for (int k = 0; k + 1 < floors; ++k) {
      const int n = StepCount();
      for (int i = 0; i < n; ++i) {
        const float h = kStep * (i + 1);
        src.AddBox({StairX(k), Top(k) + h * 0.5f, StairStartZ(k) + i + 0.5f}, {2, h, 1}, 0, stairArea);
      }
    }
    return src;
  }
};

// A scene runtime with no navmesh, before and after every test.
struct NavFixture : enginetest::SceneFixture {
  NavFixture() { engine::Navigation::Get().Clear(); }
  ~NavFixture() { engine::Navigation::Get().Clear(); }
  // Builds the mesh and makes it the active one.
  static engine::NavMesh* UseMesh(const engine::NavMeshSource& src, const engine::NavMeshSettings& settings = {}) {
    std::string error;
    std::shared_ptr<engine::NavMesh> mesh = engine::NavMesh::Build(src, settings, &error);
    EXPECT_TRUE(mesh) << "the test geometry should build: " << error;
    engine::Navigation::Get().SetMesh(mesh);
    return mesh.get();
  }
};

}  // namespace navtest
