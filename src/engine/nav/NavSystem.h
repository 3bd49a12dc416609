#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Vec3.h"
#include "engine/core/World.h"
#include "engine/nav/NavGeometry.h"

namespace lh {

class NavMeshAgent;

// How the navigation mesh is voxelised and how big the crowd is.
struct NavSettings {
  float cellSize = 0.25f;                  // metres, horizontal voxel size (grown for very large scenes)
  float cellHeight = 0.1f;                 // metres, vertical voxel size
  float agentRadius = 0.5f;                // metres kept clear of walls and obstacles
  float agentHeight = 2.0f;                // metres of headroom a walkable surface needs
  float agentMaxClimb = 0.4f;              // metres of step an agent walks up
  float agentMaxSlope = 45.0f;             // degrees
  int maxAgents = 512;                     // crowd slots at start; the crowd grows when they run out
  float maxAgentRadius = 2.0f;             // metres; the largest agent radius the crowd plans for
  Vec3 placementExtents = Vec3(5, 10, 5);  // half sizes of the box searched for the nearest mesh point
};

// Walkable geometry that yields no navigation mesh (spread too far, nothing
// an agent fits on): the message names the scene and the reason. Left to
// propagate, it stops the run like any other error of the scene.
class NavBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The navigation mesh of the loaded scene and the crowd of agents on it.
// The mesh is built from the scene's static colliders and NavMeshObstacles
// when a scene has loaded, and again on Rebuild. After every Update the crowd
// moves each enabled agent and writes its object's position and rotation.
class NavSystem : public WorldSystem {
 public:
  explicit NavSystem(NavSettings settings = {});
  ~NavSystem() override;
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  static NavSystem* Find(const World& world) { return world.GetSystem<NavSystem>(); }
  static NavSystem& Of(const World& world);  // throws std::logic_error when the world has none

  const NavSettings& settings() const { return settings_; }

  // Builds the mesh from geometry and puts every enabled agent back on it (at
  // its object's position, snapped; destinations are planned again). Returns
  // false, leaving no mesh, when the geometry has nothing walkable; throws
  // NavBuildError when walkable geometry yields no mesh.
  bool Build(const NavInputGeometry& geometry);
  // Builds from the scene as it is now (GatherSceneGeometry). The first form
  // uses the world this system last worked in; without one it returns false.
  bool Rebuild();
  bool Rebuild(World& world);
  bool HasMesh() const;

  // The mesh point nearest position within maxDistance (false when none).
  bool SamplePosition(Vec3 position, float maxDistance, Vec3& hit) const;
  // Length of the shortest path over the mesh between the points nearest from
  // and to (false when either is off the mesh or no path joins them).
  bool PathLength(Vec3 from, Vec3 to, float& length) const;

  int AgentCount() const { return static_cast<int>(agents_.size()); }  // enabled agents
  int CrowdCapacity() const;

  void AfterUpdate(World& world, float dt) override;
  void ObjectDestroyed(World& world, GameObject& object) override;
  void SceneUnloaded(World& world) override;
  void SceneLoaded(World& world) override;

 private:
  friend class NavMeshAgent;
  struct Impl;

  std::string SceneLabel() const;  // "scene \"Name\": " for messages, or ""

  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  bool Join(NavMeshAgent& agent);  // into the crowd at the object's position
  void Leave(NavMeshAgent& agent);
  bool SnapDestination(Vec3 target, Vec3& onMesh) const;
  bool WarpAgent(NavMeshAgent& agent, Vec3 position);
  bool GrowCrowd();
  void SyncAgent(NavMeshAgent& agent, float dt);
  void ReadBack(NavMeshAgent& agent, float dt);

  NavSettings settings_;
  std::unique_ptr<Impl> impl_;
  std::vector<NavMeshAgent*> agents_;  // registered agents, any order
  unsigned int meshGeneration_ = 0;    // counts the meshes built; a remembered lookup names the one it was made on
  World* world_ = nullptr;             // the world last seen
};

}  // namespace lh
