#include "engine/nav/NavSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuild.h"

namespace lh {
namespace {

constexpr float kArrivalTolerance = 0.05f;  // metres; how close "stoppingDistance 0" has to come
constexpr float kTargetSlide = 1.0f;        // metres a walked-to target may move without a new path search
constexpr float kBrakeCreep = 0.3f;         // metres per second kept while braking, so the agent does arrive
constexpr float kStuckTime = 1.0f;          // seconds of hardly moving before avoidance is dropped
constexpr float kNoAvoidanceTime = 1.0f;    // seconds avoidance stays off then
constexpr int kCoarseCrowd = 300;           // agents; a larger crowd samples avoidance coarser
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxPathPolys = 512;

const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// Bit for bit (0 and -0 differ, NaN is itself): a remembered lookup answers
// only the very point it was made for.
bool SameBits(Vec3 a, Vec3 b) {
  const float fa[3] = {a.x, a.y, a.z}, fb[3] = {b.x, b.y, b.z};
  return std::memcmp(fa, fb, sizeof fa) == 0;
}

}  // namespace

struct NavSystem::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  dtQueryFilter filter;
  bool coarse = false;  // the crowd's avoidance samples with AvoidanceParams(true)

  ~Impl() { FreeMesh(); }
  void FreeCrowd() {
    dtFreeCrowd(crowd);
    crowd = nullptr;
    capacity = 0;
  }
  void FreeMesh() {
    FreeCrowd();
    dtFreeNavMeshQuery(query);
    query = nullptr;
    dtFreeNavMesh(mesh);
    mesh = nullptr;
  }
  bool Nearest(Vec3 p, Vec3 extents, dtPolyRef& ref, Vec3& out) const {
    ref = 0;
    if (!query) return false;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(F(p), F(extents), &filter, &ref, nearest)) || ref == 0) return false;
    out = V(nearest);
    return true;
  }
  // Nearest, answered from the shared points when one holds this very point
  // and box on this mesh; a lookup that finds nothing is not remembered.
  bool Nearest(Vec3 p, Vec3 extents, unsigned int meshGeneration, dtPolyRef& ref, Vec3& out) const {
    SharedPoint& shared = sharedPoints[SlotOf(p)];
    if (shared.mesh != 0 && shared.mesh == meshGeneration && SameBits(shared.asked, p) &&
        SameBits(shared.extents, extents)) {
      ref = shared.ref;
      out = shared.found;
      return true;
    }
    if (!Nearest(p, extents, ref, out)) return false;
    shared = {p, extents, out, ref, meshGeneration};
    return true;
  }
  // Nearest mesh points asked for by any agent, one per slot by the point's
  // bits (a newer point takes the slot). Agents chasing the same enemy ask
  // for the same place in the same step, and the crowd plans towards the
  // point that snapping found, so many lookups repeat one already made; the
  // answer depends only on the point, the box and the mesh (the filter never
  // changes), so a repeat is answered from here, bit for bit the same.
  struct SharedPoint {
    Vec3 asked, extents, found;
    dtPolyRef ref = 0;
    unsigned int mesh = 0;  // mesh generation; 0: empty
  };
  static constexpr std::size_t kSharedPoints = 2048;  // a power of two
  static std::size_t SlotOf(Vec3 p) {
    std::uint32_t bits[3];
    std::memcpy(bits, &p.x, sizeof(float));
    std::memcpy(bits + 1, &p.y, sizeof(float));
    std::memcpy(bits + 2, &p.z, sizeof(float));
    std::uint32_t h = bits[0] * 0x9E3779B1u ^ bits[1] * 0x85EBCA77u ^ bits[2] * 0xC2B2AE3Du;
    h ^= h >> 15;
    return h & (kSharedPoints - 1);
  }
  mutable std::vector<SharedPoint> sharedPoints = std::vector<SharedPoint>(kSharedPoints);
  bool CreateCrowd(int agents, float maxAgentRadius) {
    FreeCrowd();
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(agents, maxAgentRadius, mesh)) {
      FreeCrowd();
      return false;
    }
    capacity = agents;
    coarse = false;
    const dtObstacleAvoidanceParams p = AvoidanceParams(false);
    crowd->setObstacleAvoidanceParams(0, &p);
    return true;
  }
  // Medium avoidance quality: good enough for a battlefield, affordable for
  // hundreds: 11 velocities around the desired one, then 11 more around the
  // best of them at half the spread. Coarse, for the crowds of the largest
  // battles, skips the second round: it halves the sampling, the costliest
  // part of the crowd update (it saves about a sixth of the update at 2,000
  // agents), and agents still steer round each other, a little less closely.
  dtObstacleAvoidanceParams AvoidanceParams(bool coarseSampling) const {
    dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = coarseSampling ? 1 : 2;
    return p;
  }
  void SetCoarse(bool coarseSampling) {
    if (coarseSampling == coarse) return;
    coarse = coarseSampling;
    const dtObstacleAvoidanceParams p = AvoidanceParams(coarse);
    crowd->setObstacleAvoidanceParams(0, &p);
  }
};

NavSystem::NavSystem(NavSettings settings) : settings_(settings), impl_(std::make_unique<Impl>()) {
  impl_->filter.setIncludeFlags(0xffff);
  impl_->filter.setExcludeFlags(0);
}

NavSystem::~NavSystem() {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->registryIndex_ = -1;
    a->crowdIndex_ = -1;
    a->onNavMesh_ = false;
  }
}

NavSystem& NavSystem::Of(const World& world) { return world.RequireSystem<NavSystem>("NavSystem"); }

bool NavSystem::HasMesh() const { return impl_->mesh != nullptr; }
int NavSystem::CrowdCapacity() const { return impl_->capacity; }

// --- building -------------------------------------------------------------------

bool NavSystem::Build(const NavInputGeometry& geometry) {
  for (NavMeshAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->onNavMesh_ = false;
  }
  impl_->FreeMesh();
  ++meshGeneration_;  // every lookup remembered so far was made on the old mesh
  std::string error;
  impl_->mesh = navdetail::BuildNavMesh(geometry, settings_, error);
  if (!impl_->mesh) {
    // A scene with walkable ground but no mesh would leave every agent
    // standing and its level unwinnable: that is an error of the scene.
    if (!geometry.walkable.empty()) throw NavBuildError(SceneLabel() + "the navigation mesh cannot be built: " + error);
    return false;
  }
  impl_->query = dtAllocNavMeshQuery();
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, kMaxQueryNodes)) ||
      !impl_->CreateCrowd(std::max({settings_.maxAgents, AgentCount(), 1}), settings_.maxAgentRadius)) {
    impl_->FreeMesh();
    throw NavBuildError(SceneLabel() + "the navigation mesh cannot be built: out of memory for its queries");
  }
  for (NavMeshAgent* a : agents_) {
    a->appliedSpeed_ = -1;  // the new crowd knows nothing of it yet
    Join(*a);
  }
  return true;
}

std::string NavSystem::SceneLabel() const {
  return world_ && !world_->ActiveSceneName().empty() ? "scene \"" + world_->ActiveSceneName() + "\": " : "";
}

bool NavSystem::Rebuild() { return world_ ? Rebuild(*world_) : false; }

bool NavSystem::Rebuild(World& world) {
  world_ = &world;
  // Agents enabled before this system joined the world.
  std::vector<NavMeshAgent*> all;
  world.FindObjectsOfType(all);
  for (NavMeshAgent* a : all)
    if (!a->system_ && a->IsActiveAndEnabled()) Register(*a);
  return Build(GatherSceneGeometry(world));
}

void NavSystem::SceneLoaded(World& world) { Rebuild(world); }

void NavSystem::SceneUnloaded(World& world) {
  world_ = &world;
  while (!agents_.empty()) Unregister(*agents_.back());
  impl_->FreeMesh();
  ++meshGeneration_;
}

void NavSystem::ObjectDestroyed(World&, GameObject& object) {
  for (const auto& c : object.Components())
    if (auto* a = dynamic_cast<NavMeshAgent*>(c.get()); a && a->system_ == this) Unregister(*a);
}

// --- queries --------------------------------------------------------------------

bool NavSystem::SamplePosition(Vec3 position, float maxDistance, Vec3& hit) const {
  dtPolyRef ref = 0;
  Vec3 p;
  const float d = std::max(maxDistance, 0.0f);
  if (!impl_->Nearest(position, Vec3(d, d, d), ref, p) || Vec3::Distance(p, position) > d) return false;
  hit = p;
  return true;
}

bool NavSystem::SnapDestination(Vec3 target, Vec3& onMesh) const {
  dtPolyRef ref = 0;
  return impl_->Nearest(target, settings_.placementExtents, meshGeneration_, ref, onMesh);
}

bool NavSystem::PathLength(Vec3 from, Vec3 to, float& length) const {
  dtPolyRef a = 0, b = 0;
  Vec3 pa, pb;
  if (!impl_->Nearest(from, settings_.placementExtents, a, pa) ||
      !impl_->Nearest(to, settings_.placementExtents, b, pb))
    return false;
  dtPolyRef path[kMaxPathPolys];
  int count = 0;
  if (dtStatusFailed(impl_->query->findPath(a, b, F(pa), F(pb), &impl_->filter, path, &count, kMaxPathPolys)) ||
      count == 0 || path[count - 1] != b)
    return false;
  float corners[kMaxPathPolys * 3];
  int ncorners = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(F(pa), F(pb), path, count, corners, nullptr, nullptr, &ncorners,
                                                    kMaxPathPolys)))
    return false;
  length = 0;
  for (int i = 1; i < ncorners; ++i) length += Vec3::Distance(V(&corners[(i - 1) * 3]), V(&corners[i * 3]));
  return true;
}

// --- agents ---------------------------------------------------------------------

void NavSystem::Register(NavMeshAgent& agent) {
  if (agent.system_ == this) return;
  agent.system_ = this;
  agent.registryIndex_ = static_cast<int>(agents_.size());
  agents_.push_back(&agent);
  if (agent.InWorld()) world_ = &agent.world();
  agent.appliedSpeed_ = -1;
  Join(agent);
}

void NavSystem::Unregister(NavMeshAgent& agent) {
  if (agent.system_ != this) return;
  Leave(agent);
  const auto i = static_cast<std::size_t>(agent.registryIndex_);
  agents_[i] = agents_.back();
  agents_[i]->registryIndex_ = static_cast<int>(i);
  agents_.pop_back();
  agent.system_ = nullptr;
  agent.registryIndex_ = -1;
}

static dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, float maxSpeed, bool avoidance) {
  dtCrowdAgentParams p{};
  p.radius = std::max(a.radius, 0.05f);
  p.height = std::max(a.height, 0.1f);
  p.maxAcceleration = std::max(a.acceleration, 0.0f);
  p.maxSpeed = std::max(maxSpeed, 0.0f);
  p.collisionQueryRange = p.radius * 6.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  // No separation force: it reaches as far as collisionQueryRange and holds
  // agents short of goals next to each other. Avoidance and the crowd's
  // push-apart of overlapping agents keep them from walking through one another.
  p.separationWeight = 0.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = const_cast<NavMeshAgent*>(&a);
  return p;
}

bool NavSystem::Join(NavMeshAgent& agent) {
  if (!impl_->crowd || agent.crowdIndex_ >= 0) return agent.crowdIndex_ >= 0;
  Transform& tr = agent.transform();
  const Vec3 feet = tr.Position() - Vec3(0, agent.baseOffset, 0);
  dtPolyRef ref = 0;
  Vec3 onMesh;
  if (!impl_->Nearest(feet, settings_.placementExtents, ref, onMesh)) return false;
  const dtCrowdAgentParams params = ParamsOf(agent, agent.speed, true);
  int index = impl_->crowd->addAgent(F(onMesh), &params);
  if (index < 0 && GrowCrowd()) index = impl_->crowd->addAgent(F(onMesh), &params);
  if (index < 0) return false;
  agent.crowdIndex_ = index;
  agent.onNavMesh_ = true;
  agent.appliedSpeed_ = agent.speed;
  agent.appliedAcceleration_ = agent.acceleration;
  agent.appliedRadius_ = agent.radius;
  agent.appliedHeight_ = agent.height;
  agent.appliedAvoidance_ = true;
  agent.stuckTime_ = 0;
  agent.noAvoidanceTime_ = 0;
  agent.stuckAnchor_ = onMesh;
  tr.SetPosition(onMesh + Vec3(0, agent.baseOffset, 0));
  agent.lastPlaced_ = tr.Position();
  if (agent.hasDestination_) agent.targetDirty_ = true;
  return true;
}

void NavSystem::Leave(NavMeshAgent& agent) {
  if (impl_->crowd && agent.crowdIndex_ >= 0) impl_->crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  agent.onNavMesh_ = false;
  agent.velocity_ = Vec3();
}

bool NavSystem::GrowCrowd() {
  if (!impl_->mesh) return false;
  struct Saved {
    NavMeshAgent* agent;
    Vec3 position, velocity;
  };
  std::vector<Saved> saved;
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a->crowdIndex_);
    saved.push_back({a, V(ag->npos), V(ag->vel)});
    a->crowdIndex_ = -1;
  }
  const int capacity = std::max(impl_->capacity * 2, 16);
  if (!impl_->CreateCrowd(capacity, settings_.maxAgentRadius)) {
    Log::Error("navigation crowd could not grow to " + std::to_string(capacity) + " agents");
    for (Saved& s : saved) s.agent->onNavMesh_ = false;
    impl_->CreateCrowd(static_cast<int>(saved.size()) + 1, settings_.maxAgentRadius);
    return false;
  }
  for (Saved& s : saved) {
    const dtCrowdAgentParams params = ParamsOf(*s.agent, s.agent->speed, true);
    const int index = impl_->crowd->addAgent(F(s.position), &params);
    s.agent->crowdIndex_ = index;
    s.agent->onNavMesh_ = index >= 0;
    if (index < 0) continue;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(index);
    dtVcopy(ag->vel, F(s.velocity));
    s.agent->appliedSpeed_ = s.agent->speed;
    s.agent->appliedAvoidance_ = true;
    if (s.agent->hasDestination_) s.agent->targetDirty_ = true;
  }
  return true;
}

bool NavSystem::WarpAgent(NavMeshAgent& agent, Vec3 position) {
  if (!impl_->crowd || agent.crowdIndex_ < 0) return false;
  dtPolyRef ref = 0;
  Vec3 onMesh;
  if (!impl_->Nearest(position - Vec3(0, agent.baseOffset, 0), settings_.placementExtents, ref, onMesh)) return false;
  impl_->crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  const dtCrowdAgentParams params = ParamsOf(agent, agent.speed, true);
  agent.crowdIndex_ = impl_->crowd->addAgent(F(onMesh), &params);
  agent.onNavMesh_ = agent.crowdIndex_ >= 0;
  agent.velocity_ = Vec3();
  if (agent.crowdIndex_ < 0) return false;
  agent.appliedSpeed_ = agent.speed;
  agent.appliedAvoidance_ = true;
  agent.stuckTime_ = 0;
  agent.stuckAnchor_ = onMesh;
  Transform& tr = agent.transform();
  tr.SetPosition(onMesh + Vec3(0, agent.baseOffset, 0));
  agent.lastPlaced_ = tr.Position();
  if (agent.hasDestination_) agent.targetDirty_ = true;
  return true;
}

// Before the crowd update: joins, moves made by game code, changed settings,
// new destinations, stop and resume.
void NavSystem::SyncAgent(NavMeshAgent& a, float dt) {
  if (a.crowdIndex_ < 0 && !Join(a)) return;
  dtCrowd& crowd = *impl_->crowd;
  if (Vec3::SqrDistance(a.transform().Position(), a.lastPlaced_) > 1e-8f && !WarpAgent(a, a.transform().Position())) {
    // Put somewhere the mesh does not reach: it stays there, off the mesh,
    // until it is moved back within reach.
    Leave(a);
    return;
  }

  if (a.stopDirty_) {
    a.stopDirty_ = false;
    if (a.isStopped_)
      crowd.resetMoveTarget(a.crowdIndex_);
    else if (a.hasDestination_)
      a.targetDirty_ = true;
  }

  dtCrowdAgent* ag = crowd.getEditableAgent(a.crowdIndex_);
  const Vec3 here = V(ag->npos);
  if (a.targetDirty_) {
    a.targetDirty_ = false;
    dtPolyRef ref = 0;
    Vec3 target;
    if (!a.hasDestination_ ||
        !impl_->Nearest(a.destination_, settings_.placementExtents, meshGeneration_, ref, target)) {
      a.hasDestination_ = false;
      a.hasPath_ = false;
      a.pathPending_ = false;
      crowd.resetMoveTarget(a.crowdIndex_);
    } else if (a.isStopped_) {
      a.pathPending_ = false;  // planned when it resumes
    } else if (Vec3::Distance(here, target) <= std::max(a.stoppingDistance, kArrivalTolerance) &&
               ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
      // Already there: stay put rather than start and stop again.
      a.hasDestination_ = false;
      a.hasPath_ = false;
      a.pathPending_ = false;
      a.remainingDistance_ = Vec3::Distance(here, target);
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
               Vec3::Distance(V(ag->targetPos), target) <= kTargetSlide &&
               ag->corridor.moveTargetPosition(F(target), impl_->query, &impl_->filter)) {
      // A chased target that moved a little: slide the path's end along the mesh.
      dtVcopy(ag->targetPos, ag->corridor.getTarget());
      ag->targetRef = ag->corridor.getLastPoly();
      a.pathPending_ = false;
    } else if (crowd.requestMoveTarget(a.crowdIndex_, ref, F(target))) {
      a.hasPath_ = true;
    } else {
      a.hasDestination_ = false;
      a.hasPath_ = false;
      a.pathPending_ = false;
    }
  }

  // Speed: the agent's own, less while braking towards its stopping distance.
  float maxSpeed = a.speed;
  if (a.autoBraking && a.hasDestination_ && !a.pathPending_ && a.acceleration > 0) {
    const float left = std::max(a.remainingDistance_ - a.stoppingDistance, 0.0f);
    maxSpeed = std::min(maxSpeed, std::max(std::sqrt(2.0f * a.acceleration * left), kBrakeCreep));
  }
  if (a.noAvoidanceTime_ > 0) a.noAvoidanceTime_ -= dt;
  // An agent at rest with no target (arrived, or never sent) is left out of
  // avoidance: the crowd does not steer it, so its desired velocity stays
  // zero, and from a zero desired velocity every velocity the sampler tries
  // is zero: its answer is the one the agent gets without avoidance. Units
  // standing in a fight thus skip the crowd's costliest work.
  const bool resting = ag->targetState == DT_CROWDAGENT_TARGET_NONE && dtVlenSqr(ag->dvel) == 0;
  const bool avoidance = a.noAvoidanceTime_ <= 0 && !resting;
  if (std::fabs(maxSpeed - a.appliedSpeed_) > 1e-4f || a.acceleration != a.appliedAcceleration_ ||
      a.radius != a.appliedRadius_ || a.height != a.appliedHeight_ || avoidance != a.appliedAvoidance_) {
    const dtCrowdAgentParams params = ParamsOf(a, maxSpeed, avoidance);
    crowd.updateAgentParameters(a.crowdIndex_, &params);
    a.appliedSpeed_ = maxSpeed;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedAvoidance_ = avoidance;
  }
}

// After the crowd update: the object follows its agent; path bookkeeping and arrival.
void NavSystem::ReadBack(NavMeshAgent& a, float dt) {
  dtCrowd& crowd = *impl_->crowd;
  dtCrowdAgent* ag = crowd.getEditableAgent(a.crowdIndex_);
  const Vec3 pos = V(ag->npos);
  const Vec3 vel = V(ag->vel);
  a.velocity_ = vel;

  Transform& tr = a.transform();
  tr.SetPosition(pos + Vec3(0, a.baseOffset, 0));
  a.lastPlaced_ = tr.Position();
  const Vec3 flat(vel.x, 0, vel.z);
  if (flat.SqrLength() > 1e-4f && a.angularSpeed > 0)
    tr.SetRotation(Quat::RotateTowards(tr.Rotation(), Quat::LookRotation(flat), a.angularSpeed * dt));

  if (!a.hasDestination_ || a.isStopped_) {
    a.stuckTime_ = 0;
    return;
  }
  switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_FAILED:
    case DT_CROWDAGENT_TARGET_NONE:
      a.hasDestination_ = false;
      a.hasPath_ = false;
      a.pathPending_ = false;
      a.remainingDistance_ = 0;
      return;
    case DT_CROWDAGENT_TARGET_VALID:
      a.pathPending_ = false;
      break;
    default:
      a.pathPending_ = true;
      break;
  }
  a.hasPath_ = true;

  // Along the corners the crowd steers through, then straight on to the path's end.
  float remaining = 0;
  Vec3 from = pos;
  bool reachedEnd = false;
  for (int i = 0; i < ag->ncorners; ++i) {
    const Vec3 corner = V(&ag->cornerVerts[i * 3]);
    remaining += Vec3::Distance(from, corner);
    from = corner;
    if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) reachedEnd = true;
  }
  if (!reachedEnd) remaining += Vec3::Distance(from, V(ag->corridor.getTarget()));
  a.remainingDistance_ = remaining;

  if (!a.pathPending_ && remaining <= std::max(a.stoppingDistance, kArrivalTolerance)) {
    crowd.resetMoveTarget(a.crowdIndex_);
    if (a.autoBraking) {  // it has braked on the way in: come to rest here
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      a.velocity_ = Vec3();
    }
    a.hasDestination_ = false;
    a.hasPath_ = false;
    a.stuckTime_ = 0;
    return;
  }

  // Jam relief: a crowd pressed against itself can settle where every agent's
  // avoidance answers "stand still". Whoever has hardly moved for a second
  // walks for a second without avoiding (it still keeps its separation).
  const float minMove = std::min(0.5f, 0.25f * a.speed * kStuckTime);
  if (Vec3::Distance(pos, a.stuckAnchor_) > minMove) {
    a.stuckAnchor_ = pos;
    a.stuckTime_ = 0;
  } else if ((a.stuckTime_ += dt) >= kStuckTime) {
    a.stuckTime_ = 0;
    a.stuckAnchor_ = pos;
    a.noAvoidanceTime_ = kNoAvoidanceTime;
  }
}

void NavSystem::AfterUpdate(World& world, float dt) {
  world_ = &world;
  if (!impl_->crowd || dt <= 0) return;
  for (std::size_t i = 0; i < agents_.size(); ++i) SyncAgent(*agents_[i], dt);
  impl_->SetCoarse(AgentCount() > kCoarseCrowd);
  impl_->crowd->update(dt, nullptr);
  for (NavMeshAgent* a : agents_)
    if (a->crowdIndex_ >= 0) ReadBack(*a, dt);
}

}  // namespace lh
