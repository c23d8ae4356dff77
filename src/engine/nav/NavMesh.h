#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// What a piece of ground geometry is to the agents.
enum class NavArea : std::uint8_t {
  NotWalkable = 0,  // blocks and carves, never walked on (walls, props)
  Walkable = 1,     // ordinary ground
  Bridge = 2,       // walkable, but can be switched off as a whole (stair bridges)
};

// A solid box of ground in world space: centre, full size, turned about +y by yawDegrees.
// Its top is walkable (for the walkable areas); its inside is solid, so surfaces that end up
// inside it are never walkable.
struct NavBox {
  glm::vec3 center{0};
  glm::vec3 size{1};
  float yawDegrees = 0;
  NavArea area = NavArea::Walkable;
};

// A single surface triangle in world space (either winding: triangles are two-sided).
struct NavTriangle {
  glm::vec3 a{0}, b{0}, c{0};
  NavArea area = NavArea::Walkable;
};

// The ground geometry a navmesh is built from.
struct NavMeshSource {
  std::vector<NavBox> boxes;
  std::vector<NavTriangle> triangles;

  void AddBox(const glm::vec3& center, const glm::vec3& size, float yawDegrees = 0,
              NavArea area = NavArea::Walkable) {
    boxes.push_back({center, size, yawDegrees, area});
  }
  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, NavArea area = NavArea::Walkable) {
    triangles.push_back({a, b, c, area});
  }
};

// Build settings. The defaults suit the game's runners: block heights of 0.3 need a cell
// height that divides them (0.1), stairs of 0.3 rises must be climbable and ledges of two
// blocks (0.6) or more must not, hence a climb of 0.4.
struct NavMeshSettings {
  float cellSize = 0.1f;        // horizontal voxel size
  float cellHeight = 0.1f;      // vertical voxel size
  float agentHeight = 2.0f;     // clearance an agent needs above the ground
  float agentRadius = 0.3f;     // the walkable area keeps this far from edges and walls
  float agentMaxClimb = 0.4f;   // highest step an agent walks up or down
  float agentMaxSlope = 45.0f;  // steepest walkable slope, degrees
  float minRegionArea = 0.5f;   // isolated walkable patches smaller than this (m²) are dropped
  float mergeRegionArea = 4.0f; // regions smaller than this (m²) merge into their neighbours
  float maxEdgeLength = 12.0f;  // longest polygon edge along the border
  float maxSimplificationError = 1.3f;  // border simplification, in cells
  float detailSampleDistance = 0.6f;    // spacing of height samples on the surface
  float detailSampleMaxError = 0.1f;    // height error allowed for the surface detail
  int maxGridCells = 4096;      // per axis; larger worlds need a coarser cell size
};

// How far from a point to look for the navmesh: a box around it, deeper below than above
// (a runner's transform stands on top of its stack, well above the ground it walks on).
struct NavSearch {
  float horizontal = 2.0f;  // half width in x and z
  float below = 8.0f;
  float above = 1.0f;
};

enum class NavPathStatus {
  Invalid,   // start or end is not near the navmesh
  Partial,   // the end cannot be reached: the path ends at the nearest reachable point
  Complete,
};

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<glm::vec3> corners;  // start, turning points, end
  float Length() const;
};

// A navigation mesh built from ground geometry (Recast), with path and position queries
// (Detour). One mesh covers the whole level in a single tile.
class NavMesh {
 public:
  // Builds the mesh. Returns null and sets *error (when given) if the geometry is unusable
  // (non-finite numbers, nothing walkable, too large for the cell size).
  static std::unique_ptr<NavMesh> Build(const NavMeshSource& source, const NavMeshSettings& settings = {},
                                        std::string* error = nullptr);
  // A mesh from the bytes Data() gave (a baked mesh kept on disk): null with *error when
  // they are not a whole Detour tile of this library's version.
  static std::unique_ptr<NavMesh> FromData(const unsigned char* data, size_t size, const NavMeshSettings& settings,
                                           std::string* error = nullptr);
  // The tile as bytes (this machine's byte order), for FromData. The bytes hold the areas'
  // switches as they are now: take them right after the bake.
  std::vector<unsigned char> Data() const;
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // The nearest point of the (enabled) navmesh inside the search box around `point`.
  std::optional<glm::vec3> FindNearest(const glm::vec3& point, const NavSearch& search = {}) const;
  // The nearest navmesh point within `maxDistance` of `point` (a sphere), if any.
  std::optional<glm::vec3> SamplePosition(const glm::vec3& point, float maxDistance) const;
  // The shortest path between the navmesh points nearest to `from` and `to`.
  NavPath CalculatePath(const glm::vec3& from, const glm::vec3& to, const NavSearch& search = {}) const;
  // Switches every polygon of an area on or off for agents and queries (Walkable and Bridge).
  void SetAreaEnabled(NavArea area, bool enabled);
  bool IsAreaEnabled(NavArea area) const;

  int polygonCount() const { return polygonCount_; }
  const glm::vec3& boundsMin() const { return boundsMin_; }
  const glm::vec3& boundsMax() const { return boundsMax_; }
  const NavMeshSettings& settings() const { return settings_; }

  // Detour objects, for the crowd of the navigation runtime.
  dtNavMesh* detourMesh() const { return mesh_; }
  dtNavMeshQuery* detourQuery() const { return query_; }
  const dtQueryFilter& filter() const;
  // Polygon flags used on the mesh (the query filter includes Walk and excludes Disabled).
  enum PolyFlags : unsigned short { Walk = 1, Bridge = 2, Disabled = 4 };
  // The polygon nearest to `point` within the search box, or 0.
  unsigned int NearestPolygon(const glm::vec3& point, const NavSearch& search, glm::vec3* nearest) const;

 private:
  NavMesh() = default;
  bool Finish(unsigned char* data, int size, std::string* error);

  NavMeshSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  int polygonCount_ = 0;
  glm::vec3 boundsMin_{0}, boundsMax_{0};
  bool bridgeEnabled_ = true;
  bool walkableEnabled_ = true;
};

}  // namespace engine
