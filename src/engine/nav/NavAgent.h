#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// An agent that walks the active navmesh (see Navigation), steered by the crowd so that
// agents avoid each other. Enabling the component puts the agent on the navmesh point
// nearest to its object; disabling takes it off (it no longer moves or blocks others).
// An agent enabled while no navmesh exists is off the mesh; it is placed as soon as a
// navmesh becomes active.
//
// The crowd moves agents once per frame, after the per-frame callbacks. With
// updatePosition on, the object follows the agent (x, y and z); with it off, the agent
// advances its own simulated position (nextPosition) and the game moves the object.
class NavAgent : public Cloneable<NavAgent> {
 public:
  NavAgent() = default;
  ~NavAgent() override;

  float speed = 3.5f;          // top speed, units per second
  float acceleration = 8.0f;   // units per second squared
  float angularSpeed = 120.0f; // degrees per second, for updateRotation
  float stoppingDistance = 0;  // the agent halts this far before the end of its path
  float radius = 0.3f;         // for avoiding other agents
  float height = 2.0f;
  bool updatePosition = true;  // the object's position follows the agent
  bool updateRotation = true;  // the object turns (about y) toward the direction of travel
  bool isStopped = false;      // pauses movement (the agent slows to a halt) and keeps the path
  // Off: the agent neither steers around nor pushes itself away from other agents (it walks
  // through them); the others still make way for it.
  bool avoidOthers = true;

  // Plans a path toward the navmesh point nearest to `target` (or the nearest reachable point
  // when it cannot be reached). False when the agent is disabled or off the navmesh, or when
  // no navmesh lies within 4 units across, 8 below or 2 above `target`. The path is ready
  // after the next navigation update (pathPending until then).
  bool SetDestination(const glm::vec3& target);
  // Forgets the path; the agent slows to a halt.
  void ResetPath();
  // Moves the agent at once to the navmesh point nearest to `position` and clears its path.
  // False (and nothing changes) when the agent is disabled or no navmesh is near.
  bool Warp(const glm::vec3& position);

  // The navmesh point the current path heads for (the nearest point to what was asked),
  // or the agent's position when it has none.
  glm::vec3 destination() const;
  // Where the agent is on the navmesh (its object's position when it is off the mesh).
  glm::vec3 nextPosition() const;
  glm::vec3 velocity() const;
  // Distance along the current path to its end; 0 without a path. While the path is being
  // planned it is the straight-line distance to the destination.
  float remainingDistance() const;
  bool hasPath() const;
  bool pathPending() const;
  bool isOnNavMesh() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Navigation;
  // Runtime state: a copy of the component starts without it (off the mesh, no path).
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    int crowdIndex = -1;           // slot in the crowd; -1 while off the mesh
    bool registered = false;       // known to the navigation runtime (enabled)
    glm::vec3 destination{0};
    bool hasDestination = false;
    glm::vec3 writtenPosition{0};  // last position the agent gave its object
    bool wroteTransform = false;
    float remaining = 0;           // remainingDistance, cached until the next update
    bool remainingValid = false;
  };
  mutable Runtime rt_;
};

}  // namespace engine
