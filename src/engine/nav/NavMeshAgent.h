#pragma once

#include "common/Vec3.h"
#include "engine/core/Reflect.h"

namespace lh {

class NavSystem;

// Walks its object over the navigation mesh. While enabled on an active object
// it is one of the NavSystem's crowd: after every Update the system moves it
// towards its destination (around the mesh's holes and the other agents),
// writes the object's position and turns it along its velocity, at most
// angularSpeed degrees a second, about the vertical axis.
//
// Switched off (component disabled or object inactive) it leaves the crowd,
// forgets its path and stays where it is; switched on again it joins at the
// object's position, moved to the nearest point of the mesh. Moving the
// object's transform from game code places the agent there (also snapped).
//
// Without a NavSystem, or before the mesh exists, it only holds its settings:
// SetDestination and Warp return false and nothing moves.
class NavMeshAgent : public Component {
 public:
  NavMeshAgent() = default;
  ~NavMeshAgent() override;

  float speed = 3.5f;             // metres per second, top speed
  float acceleration = 8.0f;      // metres per second squared
  float angularSpeed = 120.0f;    // degrees per second the object turns to face its velocity
  float stoppingDistance = 0.0f;  // the agent stops once its remaining path is this short
  float radius = 0.5f;            // metres; how far other agents keep away
  float height = 2.0f;            // metres
  bool autoBraking = true;        // slow down so as to come to rest at stoppingDistance
  float baseOffset = 0.0f;        // height of the object's pivot above the mesh surface

  // Walks to the point of the mesh nearest target (false, and nothing changes,
  // when the agent is not on the mesh or no mesh point is near target). The
  // path is planned at the next crowd update; until then pathPending() is true
  // and remainingDistance() is the straight distance.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }  // on the mesh; the agent's position when it has none
  // A stopped agent brakes and stands but keeps its destination and path;
  // Resume walks on. SetDestination does not resume a stopped agent.
  bool isStopped() const { return isStopped_; }
  void SetStopped(bool stopped);
  void Stop() { SetStopped(true); }
  void Resume() { SetStopped(false); }
  void ResetPath();  // drops the destination; the agent brakes and stands

  // Length of the path still to walk (0 without a path).
  float remainingDistance() const { return remainingDistance_; }
  Vec3 velocity() const { return velocity_; }  // metres per second, world space
  bool hasPath() const { return hasPath_; }    // walking to a destination it has not reached
  bool pathPending() const { return pathPending_; }
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }
  // Puts the agent at the mesh point nearest position at once (dropping its
  // path); false when it is not in the crowd or no mesh point is near.
  bool Warp(Vec3 position);

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<NavMeshAgent>& t) {
    t.Name("NavMeshAgent");
    t.Field<&NavMeshAgent::speed>("speed", NumberRange{0, 1000});
    t.Field<&NavMeshAgent::acceleration>("acceleration", NumberRange{0, 10000});
    t.Field<&NavMeshAgent::angularSpeed>("angularSpeed", NumberRange{0, 100000});
    t.Field<&NavMeshAgent::stoppingDistance>("stoppingDistance", NumberRange{0, 1000});
    t.Field<&NavMeshAgent::radius>("radius", NumberRange{0, 10});
    t.Field<&NavMeshAgent::height>("height", NumberRange{0, 100});
    t.Field<&NavMeshAgent::autoBraking>("autoBraking");
    t.Field<&NavMeshAgent::baseOffset>("baseOffset", NumberRange{-100, 100});
    t.State<&NavMeshAgent::destination_>("destination");
    t.State<&NavMeshAgent::isStopped_>("isStopped");
    t.State<&NavMeshAgent::remainingDistance_>("remainingDistance");
    t.State<&NavMeshAgent::velocity_>("velocity");
    t.State<&NavMeshAgent::hasPath_>("hasPath");
    t.State<&NavMeshAgent::onNavMesh_>("isOnNavMesh");
    t.Method<&NavMeshAgent::Stop>("Stop");
    t.Method<&NavMeshAgent::Resume>("Resume");
  }

 private:
  friend class NavSystem;

  NavSystem* system_ = nullptr;  // set while registered (enabled on an active object, system present)
  int registryIndex_ = -1;       // place in the system's agent list
  int crowdIndex_ = -1;          // crowd slot; -1 while off the mesh

  Vec3 destination_;
  bool hasDestination_ = false;  // a destination is set and not yet reached
  bool targetDirty_ = false;     // destination changed since the last crowd update
  bool isStopped_ = false;
  bool stopDirty_ = false;  // isStopped changed since the last crowd update
  bool hasPath_ = false;
  bool pathPending_ = false;
  bool onNavMesh_ = false;  // mirror of isOnNavMesh() for the state dump
  float remainingDistance_ = 0;
  Vec3 velocity_;
  Vec3 lastPlaced_;  // where the system last put the object (to notice moves by game code)

  // What the crowd was last told, to update its parameters only on change.
  float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  bool appliedAvoidance_ = true;
  // Jam relief: an agent that has hardly moved for a second while it should walk
  // turns its avoidance off for a second.
  float stuckTime_ = 0;
  float noAvoidanceTime_ = 0;
  Vec3 stuckAnchor_;
};

}  // namespace lh
