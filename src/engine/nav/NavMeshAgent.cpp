/*
 * Records an agent's orders as flags for the NavSystem, which reads them before its next crowd
 * update and writes path state and velocity back afterwards. Enabling, disabling and warping act
 * on the crowd at once.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace lh {

NavMeshAgent::~NavMeshAgent() {
  // The system's destructor nulls system_, so either side may go first.
  if (system_) system_->Unregister(*this);
}

void NavMeshAgent::OnEnable() {
  if (!InWorld()) return;
  if (NavSystem* s = NavSystem::Find(world())) s->Register(*this);
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->Unregister(*this);
  // Switched off, an agent forgets where it was going and stands where it is.
  hasDestination_ = false;
  targetDirty_ = false;
  hasPath_ = false;
  pathPending_ = false;
  remainingDistance_ = 0;
  velocity_ = Vec3();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!system_ || crowdIndex_ < 0) return false;
  Vec3 onMesh;
  if (!system_->SnapDestination(target, onMesh)) return false;
  destination_ = onMesh;
  hasDestination_ = true;
  targetDirty_ = true;
  pathPending_ = !isStopped_;
  // Measured from the feet: with baseOffset 1, a pivot at y = 3 counts from y = 2.
  remainingDistance_ = Vec3::Distance(transform().Position() - Vec3(0, baseOffset, 0), onMesh);
  return true;
}

void NavMeshAgent::SetStopped(bool stopped) {
  if (stopped == isStopped_) return;
  isStopped_ = stopped;
  stopDirty_ = true;
}

void NavMeshAgent::ResetPath() {
  if (!hasDestination_ && !hasPath_) return;
  hasDestination_ = false;
  hasPath_ = false;
  pathPending_ = false;
  remainingDistance_ = 0;
  // Dirty without a destination makes SyncAgent reset the crowd's move target.
  targetDirty_ = true;
}

bool NavMeshAgent::Warp(Vec3 position) {
  if (!system_) return false;
  const bool hadDestination = hasDestination_;
  // Cleared before the call, since WarpAgent marks a remaining destination dirty and the agent
  // would walk on to it.
  hasDestination_ = false;  // a warp drops the path
  hasPath_ = false;
  pathPending_ = false;
  remainingDistance_ = 0;
  if (system_->WarpAgent(*this, position)) return true;
  hasDestination_ = hadDestination;
  return false;
}

}  // namespace lh
