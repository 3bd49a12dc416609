#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Event.h"
#include "common/Vec3.h"
#include "defence/units/Health.h"
#include "defence/units/TargetSeeker.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/core/StateMachine.h"

namespace lh {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class NavMeshAgent;
class ParticleEffect;
}  // namespace lh

namespace Game::Scripts {

class AngerEmojiController;

enum class SoldierState : std::int32_t {
  IDLE = 0,
  ATTACK = 1,
  MOVE = 2,
};

}  // namespace Game::Scripts

template <>
struct lh::EnumTraits<Game::Scripts::SoldierState> {
  static constexpr lh::EnumEntry entries[] = {{"IDLE", 0}, {"ATTACK", 1}, {"MOVE", 2}};
};

namespace Game::Scripts {

// The fighting unit of defence mode: soldiers, enemies and the king, told
// apart only by their templates. Runs an IDLE / ATTACK / MOVE machine every
// frame while enabled: looks for targets among the active objects tagged
// attackTag (through the TargetSeeker beside it), walks to them if allowed,
// drains their Health while in range, and can be sent to a point on the
// ground. At 0 hit points it runs its death sequence and hands itself to
// OnDeath, which pool owners replace to recycle it.
//
// The navigation agent, animator, audio source, collider and effects are all
// optional at run time: a unit without them still fights (tests rely on it).
class OptimizedUnit : public lh::Component {
 public:
  using DeathCallback = std::function<void(OptimizedUnit& unit, bool shouldNotifyDeath)>;

  // Values of the animation parameter "State".
  static constexpr int IdleState = 0;
  static constexpr int AttackState = 1;
  static constexpr int MoveState = 2;
  static constexpr int VictoryState = 4;
  // The animator's identifier of the integer parameter "State".
  static int State();

  // --- set by templates ------------------------------------------------------
  float attackRange = 0;                                  // in range when squared 3D distance <= attackRange²
  bool shouldMoveToEnemy = false;                         // walks to targets out of range
  float damage = 0;                                       // hit points drained per second of attack
  std::string attackTag;                                  // scene tag of what this unit attacks
  lh::ResourceRef<lh::AudioClip> attackAudio;             // plays while attacking
  lh::ResourceRef<lh::AudioClip> runAudio;                // plays while moving
  lh::Ref<Health> health;                                 // replaced at initialisation by the Health on this object
  float attackTargetStopDistance = 0;                     // agent stopping distance towards an attack target
  float navigationStoppingDistance = 0.1f;                // agent stopping distance towards a navigation target
  std::vector<lh::Ref<lh::GameObject>> renderingObjects;  // the visible parts, switched together
  lh::Ref<lh::ParticleEffect> deathEffect;                // required: its duration is the death sequence's wait
  lh::Ref<lh::ParticleEffect> victoryEffect;              // optional: spawn flash and looping victory effect

  // Called at the end of the death sequence. The default destroys this unit's
  // scene object; pool owners and the king assign their own.
  DeathCallback OnDeath;
  Event OnDeathTriggered;  // raised when the death sequence starts

  OptimizedUnit();

  void Start() override;   // initialises, unless Enable or Disable already did
  void Update() override;  // death check, then the state machine

  // Full hit points, IDLE, and agent, update, collider and visuals on.
  void Enable();
  // Agent, update and collider off; visuals are left as they are.
  void Disable();
  void SetVisibility(bool isVisible);
  void OnSpawn();  // the spawn flash: plays victoryEffect as it is
  // IDLE with the victory animation and a looping victory effect, standing
  // still; the unit looks for no target until Enable or MoveToNavigationTarget.
  void OnVictory();
  SoldierState GetState() const;
  // Drops the attack target and walks to the point; restarts MOVE if moving.
  void MoveToNavigationTarget(Vec3 navigationTarget);
  // The death sequence; the caller starts it (StartRoutine) and owns it.
  lh::Routine die(bool shouldNotifyDeath);

  bool IsAttackTargetAvailable() const;
  Health* AttackTarget() const { return attackTarget.Get(); }
  bool IsInitialized() const { return isInitialized; }
  bool IsDeadTriggered() const { return isDeadTriggered; }
  bool IsCelebrating() const { return isCelebrating; }
  // The point on the ground the unit walks to; none while it goes for an attack target.
  std::optional<Vec3> NavigationTarget() const {
    return hasNavigationTarget ? std::optional<Vec3>(navigationTarget) : std::nullopt;
  }

  static void Describe(lh::TypeBuilder<OptimizedUnit>& t);

 private:
  void Init();
  void EnsureInitialized() {
    if (!isInitialized) Init();
  }
  void SetState(SoldierState state);

  Health* FindAttackTarget();
  bool IsTargetWithinAttackRange(Vec3 position) const;
  bool IsTargetWithinStoppingDistance(Vec3 position, float distance) const;
  void RotateToTarget();
  void MoveToAttackTarget();
  void SwitchTarget();
  void PlayAudio(const lh::ResourceRef<lh::AudioClip>& clip);
  void StopAudio();
  void SetAnimationState(int value);

  void IdleStart();
  void IdleUpdate();
  void IdleStop() {}
  void AttackStart();
  void AttackUpdate();
  void AttackStop();
  void MoveStart();
  void MoveUpdate();
  void MoveStop();

  lh::Ref<Health> attackTarget;  // attacked or chased; may be dead or gone
  Vec3 navigationTarget;         // meaningful only while hasNavigationTarget
  bool hasNavigationTarget = false;
  lh::Ref<AngerEmojiController> angerEmojiController;  // on this object or a child; optional
  lh::Ref<lh::NavMeshAgent> agent;
  lh::Ref<lh::Collider> collider;
  lh::Ref<lh::Animator> animator;
  lh::Ref<lh::AudioSource> source;
  lh::Ref<TargetSeeker> targetSeeker;
  lh::StateMachine<SoldierState> stateMachine;
  SoldierState currentState = SoldierState::IDLE;  // dump mirror of the machine's current state
  bool isInitialized = false;
  bool isDeadTriggered = false;  // the death sequence started; cleared by Enable
  bool isCelebrating = false;    // OnVictory until Enable, an order or death: no state updates
};

}  // namespace Game::Scripts
