/*
 * Turns boxes and triangles into a single-tile Detour navmesh and answers nearest-point and path
 * queries on it. Build checks its input, rasterises the geometry with Recast, narrows it down to
 * walkable polygons and packs them as tile data; FromData takes such data ready-made. Both end in
 * Finish, which creates the mesh, the query object and the filter that the queries share. Areas
 * are switched on and off through polygon flags which that filter tests, so no rebuild is needed.
 * Failures before a mesh exists come back as null with a message.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

namespace engine {
namespace {

// Candidate polygons one nearest-point search looks at; further ones are not considered.
constexpr int kMaxQueryPolys = 256;
// Longest polygon corridor, and also the most corners, one path can hold. A corridor cut off here
// does not end in the target polygon, so it is reported as partial.
constexpr int kMaxPathPolys = 512;
// Node pool of the path search. When it runs out, Detour returns the best route found so far.
constexpr int kQueryNodes = 4096;

// Recast's intermediate products, freed however the build ends.
struct RecastData {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  // Recast's free functions accept null, so an early return from Build releases just what had been
  // allocated by then.
  ~RecastData() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

// The triangles handed to the rasteriser, with one area id each.
struct TriangleSoup {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;

  // Three floats make a vertex, so the index is the vertex count less one: after the third call
  // verts holds 9 floats and the result is 2. Equal points are not shared.
  int Vertex(const glm::vec3& v) {
    verts.insert(verts.end(), {v.x, v.y, v.z});
    return static_cast<int>(verts.size() / 3 - 1);
  }
  void Triangle(int a, int b, int c, unsigned char area) {
    tris.insert(tris.end(), {a, b, c});
    areas.push_back(area);
  }
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

unsigned char AreaId(NavArea area) { return static_cast<unsigned char>(area); }

// The four corners of a box's footprint (x, z), turned by its yaw, counter-clockwise.
std::array<glm::vec3, 4> Footprint(const NavBox& box) {
  const glm::quat yaw = glm::angleAxis(glm::radians(box.yawDegrees), glm::vec3(0, 1, 0));
  const glm::vec3 h = box.size * 0.5f;
  return {box.center + yaw * glm::vec3(-h.x, 0, -h.z), box.center + yaw * glm::vec3(h.x, 0, -h.z),
          box.center + yaw * glm::vec3(h.x, 0, h.z), box.center + yaw * glm::vec3(-h.x, 0, h.z)};
}

// A box becomes its six faces; only the top face can be walked on.
void AddBox(const NavBox& box, TriangleSoup& soup) {
  // The yaw leaves y alone, so the top stays level and needs no slope test. The walls and the
  // bottom are added as unwalkable surfaces: they block the way, and the bottom of a raised box
  // limits the headroom beneath it.
  const auto foot = Footprint(box);
  const float bottom = box.center.y - box.size.y * 0.5f;
  const float top = box.center.y + box.size.y * 0.5f;
  int lo[4], hi[4];
  for (int i = 0; i < 4; ++i) {
    lo[i] = soup.Vertex({foot[i].x, bottom, foot[i].z});
    hi[i] = soup.Vertex({foot[i].x, top, foot[i].z});
  }
  soup.Triangle(hi[0], hi[2], hi[1], AreaId(box.area));
  soup.Triangle(hi[0], hi[3], hi[2], AreaId(box.area));
  soup.Triangle(lo[0], lo[1], lo[2], RC_NULL_AREA);
  soup.Triangle(lo[0], lo[2], lo[3], RC_NULL_AREA);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    soup.Triangle(lo[i], hi[i], hi[j], RC_NULL_AREA);
    soup.Triangle(lo[i], hi[j], lo[j], RC_NULL_AREA);
  }
}

// Triangles are two-sided: walkable when flat enough either way up.
void AddTriangle(const NavTriangle& t, float minNormalY, TriangleSoup& soup) {
  const glm::vec3 n = glm::cross(t.b - t.a, t.c - t.a);
  const float len = glm::length(n);
  // The absolute value makes the winding irrelevant. A triangle without area has len 0 and stays
  // unwalkable, and the test order avoids dividing by that zero.
  const bool flat = len > 0 && std::fabs(n.y) / len >= minNormalY;
  const unsigned char area = flat ? AreaId(t.area) : RC_NULL_AREA;
  // The three Vertex calls may run in any order; each returns the index of its own point, so the
  // triangle still joins a, b and c.
  soup.Triangle(soup.Vertex(t.a), soup.Vertex(t.b), soup.Vertex(t.c), area);
}

// Returns the first problem found, or an empty string when the geometry can be used. Build relies
// on this running first, because Recast is handed the numbers as they are.
std::string CheckSource(const NavMeshSource& source) {
  for (size_t i = 0; i < source.boxes.size(); ++i) {
    const NavBox& b = source.boxes[i];
    if (!Finite(b.center) || !Finite(b.size) || !std::isfinite(b.yawDegrees))
      return fmt::format("box {} has a coordinate that is not a finite number", i);
    if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) return fmt::format("box {} has a size that is not positive", i);
    if (static_cast<int>(b.area) > 2) return fmt::format("box {} has an unknown area", i);
  }
  for (size_t i = 0; i < source.triangles.size(); ++i) {
    const NavTriangle& t = source.triangles[i];
    if (!Finite(t.a) || !Finite(t.b) || !Finite(t.c))
      return fmt::format("triangle {} has a coordinate that is not a finite number", i);
    if (static_cast<int>(t.area) > 2) return fmt::format("triangle {} has an unknown area", i);
  }
  if (source.boxes.empty() && source.triangles.empty()) return "there is no ground geometry";
  return {};
}

std::string CheckSettings(const NavMeshSettings& s) {
  const float values[] = {s.cellSize, s.cellHeight, s.agentHeight, s.agentMaxSlope};
  // Written as a negated comparison so that NaN fails too, since NaN > 0 is false. The agent
  // radius and climb below use the same form but may be zero.
  for (float v : values)
    if (!(v > 0) || !std::isfinite(v)) return "cell sizes, agent height and slope must be positive";
  if (!(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0)) return "agent radius and climb must not be negative";
  return {};
}

// The grid the bounds need, measured before any int holds it; empty when Recast can build it.
std::string CheckGridSize(const rcConfig& cfg, const NavMeshSettings& s) {
  // Finite box centres and sizes can still add up to an infinite corner, so the bounds are tested
  // again here.
  for (int axis = 0; axis < 3; ++axis)
    if (!std::isfinite(cfg.bmin[axis]) || !std::isfinite(cfg.bmax[axis])) return "the bounds are not finite";
  const double width = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs;
  const double depth = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs;
  const double height = (static_cast<double>(cfg.bmax[1]) - cfg.bmin[1]) / cfg.ch;
  if (width + 0.5 > s.maxGridCells || depth + 0.5 > s.maxGridCells)
    return fmt::format("{:.0f} x {:.0f} cells is too large (at most {} per side); use a larger cell size", width, depth,
                       s.maxGridCells);
  if (height > RC_SPAN_MAX_HEIGHT)
    return fmt::format("{:.0f} cells high is too tall (at most {}); use a larger cell height", height,
                       RC_SPAN_MAX_HEIGHT);
  return {};
}

// The false result lets a bool function report and return in one statement. Callers that want no
// message pass null.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

// Sums the straight pieces between neighbouring corners: (0,0,0), (3,0,4), (3,0,6) gives 5 + 2 =
// 7. A path with fewer than two corners has length 0.
float NavPath::Length() const {
  float sum = 0;
  for (size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

NavMesh::~NavMesh() {
  // The query points into the mesh, so it goes first. Freeing the mesh also frees the tile data,
  // which Finish handed over to it. Either pointer may be null after a failed Finish.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshSource& source, const NavMeshSettings& settings,
                                        std::string* error) {
  if (std::string problem = CheckSettings(settings); !problem.empty()) {
    Fail(error, "navmesh settings: " + problem);
    return nullptr;
  }
  if (std::string problem = CheckSource(source); !problem.empty()) {
    Fail(error, "navmesh geometry: " + problem);
    return nullptr;
  }
  const NavMeshSettings& s = settings;

  TriangleSoup soup;
  for (const NavBox& b : source.boxes) AddBox(b, soup);
  // The slope limit as the smallest vertical share of a unit normal. At 45 degrees it is about
  // 0.707, so a triangle with 0.8 (some 37 degrees) is walkable and one with 0.6 (some 53 degrees)
  // is not.
  const float minNormalY = std::cos(glm::radians(s.agentMaxSlope));
  for (const NavTriangle& t : source.triangles) AddTriangle(t, minNormalY, soup);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so the grid never promises more room than
  // the agent has. With cells of 0.2 both ways, a radius of 0.3 becomes 2 cells and a climb of 0.5
  // becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Region areas are given in square world units but Recast counts cells: an area of 1 with cells
  // of 0.25 is 16 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Recast takes either 0, which turns off height sampling, or at least 0.9 of a cell.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0 : s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;

  rcCalcBounds(soup.verts.data(), static_cast<int>(soup.verts.size() / 3), cfg.bmin, cfg.bmax);
  // Align the grid so that heights that are whole multiples of the cell height fall in the
  // middle of a cell: their rounding is then the same everywhere (0.3 stairs stay 3 cells).
  for (int axis : {0, 2}) {
    // Snaps outward to whole cells and adds one spare cell on each side. With cells of 0.3, a
    // range of 1.0 to 2.0 becomes 0.6 to 2.4.
    cfg.bmin[axis] = (std::floor(cfg.bmin[axis] / cfg.cs) - 1) * cfg.cs;
    cfg.bmax[axis] = (std::ceil(cfg.bmax[axis] / cfg.cs) + 1) * cfg.cs;
  }
  // The half cell does the centring: with a cell height of 0.1 and the lowest point at 0, the grid
  // starts at -0.15, so height 0 lies 1.5 cells up and height 0.3 lies 4.5 cells up.
  cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 1.5f) * cfg.ch;
  cfg.bmax[1] += cfg.ch;
  // Sized in double before Recast turns it into ints: a huge box would overflow them and
  // pass as a small (or negative) grid.
  if (std::string problem = CheckGridSize(cfg, s); !problem.empty()) {
    Fail(error, "navmesh geometry: " + problem);
    return nullptr;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // Recast's own logging and timers are off; problems are reported only through `error`.
  rcContext ctx(false);
  RecastData rc;
  rc.solid = rcAllocHeightfield();
  if (!rc.solid || !rcCreateHeightfield(&ctx, *rc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    Fail(error, "navmesh: out of memory for the height field");
    return nullptr;
  }
  // The last argument is a merge limit: when surfaces in one column merge and their tops differ by
  // no more than the climb, the walkable area id wins over the null one.
  if (!rcRasterizeTriangles(&ctx, soup.verts.data(), static_cast<int>(soup.verts.size() / 3), soup.tris.data(),
                            soup.areas.data(), static_cast<int>(soup.areas.size()), *rc.solid, cfg.walkableClimb)) {
    Fail(error, "navmesh: could not rasterise the ground geometry");
    return nullptr;
  }
  // The order matters. The first filter makes low obstacles within climbing height walkable and
  // would undo the ledge filter if it ran after it. The last one drops surfaces without headroom
  // for the agent.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rc.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rc.solid);

  rc.compact = rcAllocCompactHeightfield();
  if (!rc.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid, *rc.compact)) {
    Fail(error, "navmesh: could not build the compact height field");
    return nullptr;
  }
  rcFreeHeightField(rc.solid);
  // Cleared so that ~RecastData does not free the height field a second time.
  rc.solid = nullptr;

  // Recast sees surfaces, not solids: a surface inside a box (the top of a block buried in
  // a stage) would be an unreachable walkable island. Clear everything strictly inside.
  for (const NavBox& b : source.boxes) {
    const auto foot = Footprint(b);
    float verts[12];
    for (int i = 0; i < 4; ++i) std::memcpy(&verts[i * 3], &foot[i].x, sizeof(float) * 3);
    const float bottom = b.center.y - b.size.y * 0.5f;
    const float top = b.center.y + b.size.y * 0.5f;
    // Half a cell is left out at each end so that the box's own top stays walkable. With a cell
    // height of 0.2, a box from 0 to 1 clears 0.1 to 0.9: a surface at 0.5 goes, the top at 1
    // stays. Boxes no taller than a cell have nothing left between the margins and are skipped.
    // This comes before the erosion, which then keeps the agent's radius away from the cleared
    // cells too.
    if (top - bottom > cfg.ch) rcMarkConvexPolyArea(&ctx, verts, 4, bottom + 0.5f * cfg.ch, top - 0.5f * cfg.ch, RC_NULL_AREA, *rc.compact);
  }

  // Each step needs the result of the one before, and the || chain stops at the first failure. The
  // border size is 0 because the whole navmesh is one tile.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rc.compact) || !rcBuildDistanceField(&ctx, *rc.compact) ||
      !rcBuildRegions(&ctx, *rc.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    Fail(error, "navmesh: could not build the walkable regions");
    return nullptr;
  }
  rc.contours = rcAllocContourSet();
  if (!rc.contours || !rcBuildContours(&ctx, *rc.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *rc.contours)) {
    Fail(error, "navmesh: could not trace the region contours");
    return nullptr;
  }
  rc.polys = rcAllocPolyMesh();
  if (!rc.polys || !rcBuildPolyMesh(&ctx, *rc.contours, cfg.maxVertsPerPoly, *rc.polys)) {
    Fail(error, "navmesh: could not build the polygons");
    return nullptr;
  }
  // Reached when every surface is too steep, too low or narrower than the agent after erosion.
  // Stopping here gives a clearer message than Detour's refusal of an empty mesh.
  if (rc.polys->npolys == 0) {
    Fail(error, "navmesh geometry: nothing is walkable (no flat top with room for an agent)");
    return nullptr;
  }
  rc.detail = rcAllocPolyMeshDetail();
  if (!rc.detail ||
      !rcBuildPolyMeshDetail(&ctx, *rc.polys, *rc.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *rc.detail)) {
    Fail(error, "navmesh: could not build the surface detail");
    return nullptr;
  }

  // Bridges carry Walk as well, so the one filter lets agents cross both kinds of ground.
  std::vector<unsigned short> flags(rc.polys->npolys);
  for (int i = 0; i < rc.polys->npolys; ++i)
    flags[i] = rc.polys->areas[i] == AreaId(NavArea::Bridge) ? (Walk | Bridge) : Walk;

  dtNavMeshCreateParams params{};
  params.verts = rc.polys->verts;
  params.vertCount = rc.polys->nverts;
  params.polys = rc.polys->polys;
  params.polyAreas = rc.polys->areas;
  params.polyFlags = flags.data();
  params.polyCount = rc.polys->npolys;
  params.nvp = rc.polys->nvp;
  params.detailMeshes = rc.detail->meshes;
  params.detailVerts = rc.detail->verts;
  params.detailVertsCount = rc.detail->nverts;
  params.detailTris = rc.detail->tris;
  params.detailTriCount = rc.detail->ntris;
  // World units here, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, rc.polys->bmin);
  rcVcopy(params.bmax, rc.polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The tree lets polygon lookups skip most of the tile instead of testing each polygon's bounds.
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  // Detour packs copies of the arrays into `data`, so flags and the Recast meshes may be freed
  // when Build returns.
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    Fail(error, "navmesh: could not create the Detour data (too many vertices for one tile?)");
    return nullptr;
  }

  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = settings;
  mesh->polygonCount_ = rc.polys->npolys;
  // Bounds of the grid, padding included, not a tight fit around the walkable polygons.
  mesh->boundsMin_ = {rc.polys->bmin[0], rc.polys->bmin[1], rc.polys->bmin[2]};
  mesh->boundsMax_ = {rc.polys->bmax[0], rc.polys->bmax[1], rc.polys->bmax[2]};
  // Finish takes over `data` whether it succeeds or not, so nothing is freed here.
  if (!mesh->Finish(data, size, error)) return nullptr;
  return mesh;
}

namespace {

// The size a tile of these counts takes, laid out as Detour lays it out when it adds the tile.
size_t TileSize(const dtMeshHeader& h) {
  // Rounds up to a multiple of 4, as Detour aligns each block: 13 becomes 16, and 16 stays 16.
  const auto a4 = [](size_t n) { return (n + 3) & ~static_cast<size_t>(3); };
  // A negative count would wrap to a huge size_t, so it is treated as 0.
  const auto count = [](int n) { return static_cast<size_t>(std::max(n, 0)); };
  return a4(sizeof(dtMeshHeader)) + a4(sizeof(float) * 3 * count(h.vertCount)) + a4(sizeof(dtPoly) * count(h.polyCount)) +
         a4(sizeof(dtLink) * count(h.maxLinkCount)) + a4(sizeof(dtPolyDetail) * count(h.detailMeshCount)) +
         a4(sizeof(float) * 3 * count(h.detailVertCount)) + a4(4 * count(h.detailTriCount)) +
         a4(sizeof(dtBVNode) * count(h.bvNodeCount)) + a4(sizeof(dtOffMeshConnection) * count(h.offMeshConCount));
}

}  // namespace

std::unique_ptr<NavMesh> NavMesh::FromData(const unsigned char* data, size_t size, const NavMeshSettings& settings,
                                           std::string* error) {
  dtMeshHeader header;
  if (!data || size < sizeof(header)) {
    Fail(error, "navmesh data: too short for a tile");
    return nullptr;
  }
  // Copied out instead of cast in place, because the caller's bytes need not be aligned for the
  // header.
  std::memcpy(&header, data, sizeof(header));
  if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
    Fail(error, "navmesh data: not a tile of this Detour version");
    return nullptr;
  }
  const bool negative = header.vertCount < 0 || header.polyCount <= 0 || header.maxLinkCount < 0 ||
                        header.detailMeshCount < 0 || header.detailVertCount < 0 || header.detailTriCount < 0 ||
                        header.bvNodeCount < 0 || header.offMeshConCount < 0;
  // Detour locates its arrays from these counts alone, so they must account for the exact number
  // of bytes. Finish takes the size as an int, hence the upper limit.
  if (negative || TileSize(header) != size || size > static_cast<size_t>(INT32_MAX)) {
    Fail(error, "navmesh data: its counts do not match its size");
    return nullptr;
  }
  // The caller keeps its buffer. Finish needs a block of its own from Detour's allocator, since
  // the mesh later releases it with dtFree.
  auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
  if (!copy) {
    Fail(error, "navmesh data: out of memory");
    return nullptr;
  }
  std::memcpy(copy, data, size);
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = settings;
  // Detour stores each off-mesh connection as a polygon too, so those are taken off the count.
  mesh->polygonCount_ = header.polyCount - header.offMeshConCount;
  mesh->boundsMin_ = {header.bmin[0], header.bmin[1], header.bmin[2]};
  mesh->boundsMax_ = {header.bmax[0], header.bmax[1], header.bmax[2]};
  if (!mesh->Finish(copy, static_cast<int>(size), error)) return nullptr;
  return mesh;
}

std::vector<unsigned char> NavMesh::Data() const {
  const dtNavMesh* mesh = mesh_;
  // The mesh is a single tile, so tile 0 is all of it. The const pointer is needed because
  // Detour's non-const getTile is private.
  const dtMeshTile* tile = mesh && mesh->getMaxTiles() > 0 ? mesh->getTile(0) : nullptr;
  if (!tile || !tile->data) return {};
  return std::vector<unsigned char>(tile->data, tile->data + tile->dataSize);
}

bool NavMesh::Finish(unsigned char* data, int size, std::string* error) {
  mesh_ = dtAllocNavMesh();
  // DT_TILE_FREE_DATA makes the mesh the owner of the data, but only once init succeeds; until
  // then it has to be freed here.
  if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return Fail(error, "navmesh: Detour refused the mesh data");
  }
  query_ = dtAllocNavMeshQuery();
  // The data already belongs to mesh_ at this point, so a failure leaves the freeing to the
  // destructor.
  if (!query_ || dtStatusFailed(query_->init(mesh_, kQueryNodes))) return Fail(error, "navmesh: out of memory for queries");
  filter_ = std::make_unique<dtQueryFilter>();
  // A polygon is usable when it has Walk and lacks Disabled. SetAreaEnabled only flips the second
  // flag, so the filter itself stays unchanged.
  filter_->setIncludeFlags(Walk);
  filter_->setExcludeFlags(Disabled);
  return true;
}

const dtQueryFilter& NavMesh::filter() const { return *filter_; }

// Returns 0, Detour's null reference, when nothing is found; `nearest` is then left unwritten.
unsigned int NavMesh::NearestPolygon(const glm::vec3& point, const NavSearch& search, glm::vec3* nearest) const {
  if (!Finite(point)) return 0;
  // The reach up and down can differ, so the box is shifted: with above 2 and below 8 its centre
  // is 3 under the point and its half height is 5, covering y - 8 to y + 2.
  const float center[3] = {point.x, point.y + (search.above - search.below) * 0.5f, point.z};
  const float half[3] = {search.horizontal, (search.above + search.below) * 0.5f, search.horizontal};
  dtPolyRef polys[kMaxQueryPolys];
  int count = 0;
  query_->queryPolygons(center, half, filter_.get(), polys, &count, kMaxQueryPolys);
  dtPolyRef best = 0;
  float bestDist = 0;
  const float p[3] = {point.x, point.y, point.z};
  for (int i = 0; i < count; ++i) {
    float closest[3];
    if (dtStatusFailed(query_->closestPointOnPoly(polys[i], p, closest, nullptr))) continue;
    // queryPolygons goes by polygon bounds, so a sloping polygon can touch the box while its
    // closest point is too high or too low.
    if (closest[1] < point.y - search.below || closest[1] > point.y + search.above) continue;
    const float d = dtVdistSqr(closest, p);
    // Squared distances order the same way as real ones. On a tie the polygon found first stays.
    if (!best || d < bestDist) {
      best = polys[i];
      bestDist = d;
      if (nearest) *nearest = {closest[0], closest[1], closest[2]};
    }
  }
  return best;
}

std::optional<glm::vec3> NavMesh::FindNearest(const glm::vec3& point, const NavSearch& search) const {
  glm::vec3 nearest;
  if (!NearestPolygon(point, search, &nearest)) return std::nullopt;
  return nearest;
}

std::optional<glm::vec3> NavMesh::SamplePosition(const glm::vec3& point, float maxDistance) const {
  // The negated form also refuses NaN.
  if (!(maxDistance >= 0)) return std::nullopt;
  const auto hit = FindNearest(point, {maxDistance, maxDistance, maxDistance});
  // The search volume is a box, whose corners reach further than maxDistance. With a limit of 1, a
  // hit offset by 0.8 in both x and z is inside the box but 1.13 away, so it is refused.
  if (!hit || glm::distance(*hit, point) > maxDistance) return std::nullopt;
  return hit;
}

// Works in two stages: findPath gives a corridor of polygons, then findStraightPath pulls a line
// tight through it and yields the corners. If either end has no polygon nearby, the path comes
// back without corners.
NavPath NavMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to, const NavSearch& search) const {
  NavPath path;
  glm::vec3 start, end;
  const dtPolyRef startRef = NearestPolygon(from, search, &start);
  const dtPolyRef endRef = NearestPolygon(to, search, &end);
  if (!startRef || !endRef) return path;
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  const dtStatus status =
      query_->findPath(startRef, endRef, &start.x, &end.x, filter_.get(), polys, &count, kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return path;
  // Detour also succeeds when the target cannot be reached, with a corridor that leads as near as
  // it got.
  const bool partial = polys[count - 1] != endRef;
  if (partial) {
    float clamped[3];
    // The end has to lie in the corridor's last polygon, so it moves to the point there closest to
    // the target.
    if (dtStatusSucceed(query_->closestPointOnPoly(polys[count - 1], &end.x, clamped, nullptr)))
      end = {clamped[0], clamped[1], clamped[2]};
  }
  std::vector<float> corners(kMaxPathPolys * 3);
  int cornerCount = 0;
  query_->findStraightPath(&start.x, &end.x, polys, count, corners.data(), nullptr, nullptr, &cornerCount, kMaxPathPolys);
  for (int i = 0; i < cornerCount; ++i) path.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return path;
}

void NavMesh::SetAreaEnabled(NavArea area, bool enabled) {
  // No polygon is built for unwalkable ground, so there is nothing to switch.
  if (area == NavArea::NotWalkable) return;
  (area == NavArea::Bridge ? bridgeEnabled_ : walkableEnabled_) = enabled;
  const dtNavMesh* constMesh = mesh_;
  for (int t = 0; t < mesh_->getMaxTiles(); ++t) {
    const dtMeshTile* tile = constMesh->getTile(t);
    if (!tile || !tile->header) continue;
    const dtPolyRef base = mesh_->getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getArea() != AreaId(area)) continue;
      // Only the Disabled bit changes; Walk and Bridge stay set, so enabling the area again
      // restores the polygon.
      const unsigned short f = enabled ? (poly.flags & ~Disabled) : (poly.flags | Disabled);
      // The tile's base reference has polygon index 0, so or-ing in i gives polygon i's reference.
      mesh_->setPolyFlags(base | static_cast<dtPolyRef>(i), f);
    }
  }
}

bool NavMesh::IsAreaEnabled(NavArea area) const {
  // Unwalkable ground reads as disabled, whatever was asked of SetAreaEnabled.
  if (area == NavArea::NotWalkable) return false;
  return area == NavArea::Bridge ? bridgeEnabled_ : walkableEnabled_;
}

}  // namespace engine
