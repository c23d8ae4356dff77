#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/nav/NavMesh.h"

class dtCrowd;
struct dtCrowdAgent;

namespace engine {

class NavAgent;

// The navigation runtime: the active navmesh of the scene and the crowd that steers every
// enabled NavAgent on it. The frame loop advances the crowd after the per-frame callbacks
// (LoopPhase::AfterUpdate), so destinations set during Update take effect in the same frame.
class Navigation {
 public:
  static Navigation& Get();

  // Makes `mesh` the active navmesh (null: none). Enabled agents are put on it at once, at
  // the point nearest to their objects; agents that find no point nearby stay off the mesh.
  void SetMesh(std::shared_ptr<NavMesh> mesh);
  // Drops the active navmesh: every agent goes off the mesh.
  void Clear() { SetMesh(nullptr); }
  NavMesh* mesh() const { return mesh_.get(); }
  const std::shared_ptr<NavMesh>& sharedMesh() const { return mesh_; }

  // Advances every agent by `dt` seconds (the frame loop calls it; tests and tools may too).
  void Update(float dt);

  // Enabled agents, on or off the mesh.
  int agentCount() const { return static_cast<int>(agents_.size()); }

  // How far from an agent's object (or a warp point) the navmesh is looked for.
  static constexpr NavSearch kAgentSearch{2.0f, 8.0f, 1.0f};
  // How far from a destination.
  static constexpr NavSearch kDestinationSearch{4.0f, 8.0f, 2.0f};

 private:
  friend class NavAgent;
  Navigation();
  void Register(NavAgent* agent);
  void Unregister(NavAgent* agent);
  // Puts the agent in the crowd at the navmesh point nearest to `near`.
  bool Attach(NavAgent* agent, const glm::vec3& near);
  void Detach(NavAgent* agent);
  bool Warp(NavAgent* agent, const glm::vec3& position);
  bool RequestTarget(NavAgent* agent, const glm::vec3& target);
  void ResetTarget(NavAgent* agent);
  float RemainingDistance(const NavAgent* agent) const;
  bool IsWalking(const NavAgent* agent) const;
  const dtCrowdAgent* CrowdAgent(const NavAgent* agent) const;
  // Recreates the crowd (bigger, or for a larger agent radius), keeping agents and targets.
  void RebuildCrowd(int capacity, float maxRadius);
  void PushParameters(NavAgent* agent) const;
  // RemainingDistance(agent) > limit, told from the path's first corners when they already
  // add up to more (the sum only grows with more corners).
  bool RemainingBeyond(const NavAgent* agent, float limit) const;
  void FollowMovedObject(NavAgent* agent);
  void ApplyToObject(NavAgent* agent, float dt);

  std::shared_ptr<NavMesh> mesh_;
  dtCrowd* crowd_ = nullptr;
  int capacity_ = 0;
  float maxRadius_ = 0;
  std::vector<NavAgent*> agents_;
  long long version_ = 0;  // changes whenever an agent registers or leaves
};

}  // namespace engine
