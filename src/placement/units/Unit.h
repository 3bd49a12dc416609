#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

namespace lh {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class NavMeshAgent;
class ParticleEffect;
}  // namespace lh

class LevelData;
class TargetRoom;
class WalkArea;

// The fighting unit of placement mode, on the root of every placed troop
// (tag "Knight") and every enemy of the army (tag "Enemy"), beside a
// navigation agent, a collider, an audio source and an animator; archers carry
// an Archer as well. In every physics step while enabled it picks a target
// among the objects tagged attackTag, walks to it, faces it and drains its
// lives continuously while within reach (the agent's stopping distance on the
// template), wanders about the scene's walk area while it has no target, and
// dies once its own lives fall below 1.
//
// A unit keeps its target until the target's object is gone: it never swaps
// for a closer one and goes on draining a target that is already dying.
// Units are dormant (Disable) while the player places them and woken (Enable)
// when the battle starts.
class Unit : public lh::Component {
 public:
  using DeathCallback = std::function<void(Unit& unit)>;

  // Names on the template.
  static constexpr const char* kHealthChild = "Health";        // direct child: holder of the health bar
  static constexpr const char* kHealthbarChild = "Healthbar";  // direct child of "Health": carries the slider
  static constexpr const char* kDustChild = "dust";            // optional direct child: the running dust
  static constexpr const char* kEnemyTag = "Enemy";
  static constexpr const char* kKnightTag = "Knight";  // the player's troops
  // Bounds of the authored numbers: a hundred times the toughest shipped
  // unit's lives and damage, far below where a float stops counting whole
  // hit points.
  static constexpr lh::NumberRange kLives{1, 1000000};
  static constexpr lh::NumberRange kDamage{0, 1000000};
  // Bool parameters of the unit's animator.
  static constexpr const char* kAttacking = "Attacking";
  static constexpr const char* kStart = "Start";

  // Spread search: passes tried before the search gives up with "Infinite loop".
  static constexpr int kMaxSearchPasses = 300;
  // Wandering: the stopping distance is at most this while the unit has no
  // target, and a new point is drawn once the unit is closer than kRepickDistance.
  static constexpr float kWanderStoppingDistance = 2;
  static constexpr float kRepickDistance = 3;

  // --- set by templates (all but currentTarget, which the unit sets) ---------
  float lives = 0;                             // hit points, 1..1e6; the unit dies below 1; never raised
  float damage = 0;                            // hit points per second drained from a target within reach; above 0
  std::string attackTag;                       // "Enemy" on the player's troops, "Knight" on enemies; no other
  lh::TemplateRef<lh::GameObject> ragdoll;     // optional: made where the unit dies
  lh::ResourceRef<lh::AudioClip> attackAudio;  // plays while attacking
  lh::ResourceRef<lh::AudioClip> runAudio;     // plays while running
  lh::ResourceRef<LevelData> levelData;        // only its spreadUnits flag is read
  lh::Ref<lh::GameObject> currentTarget;       // chased or attacked; empty once its object is gone
  bool spread = false;                         // spread search; see Disable and the initialisation

  bool isDead = false;  // the death routine has started; cleared by Enable
  // Called at the end of the death routine. The default destroys the unit's
  // scene object, which takes it out of the battle's tag counts.
  DeathCallback OnDeath;

  Unit();

  void Start() override;        // the initialisation, also after an early one by Disable
  // An attack tag that names neither side (see attackTag).
  std::vector<std::string> Problems() const override;
  void FixedUpdate() override;  // one step of the unit (see Unit.cpp)

  // Wakes the unit for battle: agent, this component and collider on, sound
  // playing, health bar shown, effect objects on, "Start" true.
  void Enable();
  // Makes the unit dormant: agent, this component and collider off, spread
  // taken from the level data, health bar and effect objects off, "Start" false.
  void Disable();

  // Whether another ally may still take target: fewer than maxAlliesPerEnemy
  // units of this unit's tag, archers not counted, have it as currentTarget.
  bool canAttack(const lh::GameObject& target) const;

  // For tests that hold whole battles to the search written out step by step:
  // this unit runs SearchTargetStepByStep instead (the same choices, slower).
  void UseStepByStepSearch(bool on) { stepByStep = on; }
  // The same for every unit of the run, whenever made (the harness's
  // --step-by-step-search): a whole battle played with the reference search.
  static void UseStepByStepSearchEverywhere(bool on) { everyUnitStepByStep = on; }

  // Read-only views of the private state, for the stats panel and tests.
  int MaxAlliesPerEnemy() const { return maxAlliesPerEnemy; }
  bool IsInitialized() const { return isInitialized; }
  Vec3 RandomTarget() const { return randomTarget; }
  float DefaultStoppingDistance() const { return defaultStoppingDistance; }
  lh::GameObject* HealthObject() const { return health.Get(); }
  lh::GameObject* HealthbarObject() const { return healthbar.Get(); }
  bool HasDeathHandler() const { return static_cast<bool>(OnDeath); }

  static void Describe(lh::TypeBuilder<Unit>& t);

 private:
  friend lh::GameObject* SearchTargetStepByStep(Unit& unit, std::span<lh::GameObject* const> enemies);
  friend lh::GameObject* SearchTarget(Unit& unit, std::span<lh::GameObject* const> enemies, TargetRoom& room);

  void initialize();
  lh::GameObject* findCurrentTarget();
  void walkRandomly();
  Vec3 getRandomPosition(const WalkArea& walkArea);
  lh::Routine die();

  void updateHealthBar();
  void updateDust();
  bool attacking() const;
  void setAttacking(bool value);
  void playClip(const lh::ResourceRef<lh::AudioClip>& clip);  // unless it is the clip already set
  void setEffectObjectsActive(bool active);
  float reach() const;  // the agent's current stopping distance

  lh::Ref<lh::NavMeshAgent> agent;
  lh::Ref<lh::GameObject> health;     // direct child "Health"
  lh::Ref<lh::GameObject> healthbar;  // "Healthbar" under "Health", with its slider
  lh::Ref<lh::Collider> collider;
  float startLives = 0;               // lives when last initialised or enabled; the bar shows once they differ
  float defaultStoppingDistance = 0;  // the template's stopping distance: the unit's reach
  lh::Ref<lh::Animator> animator;
  lh::Ref<lh::AudioSource> source;
  Vec3 randomTarget;                       // the wandering goal; (0, 0, 0) is none
  lh::Ref<WalkArea> area;                  // the scene's first walk area, or none
  lh::Ref<lh::ParticleEffect> dustEffect;  // on the child "dust", when there is one
  std::int32_t maxAlliesPerEnemy = 1;      // spread: allies allowed on one target; only ever raised by the search
  bool isInitialized = false;
  std::shared_ptr<TargetRoom> room;  // the world's room counts, from the first search on; not state of the unit
  bool stepByStep = false;           // see UseStepByStepSearch; not state of the unit
  static inline bool everyUnitStepByStep = false;  // see UseStepByStepSearchEverywhere
};

// The target search exactly as the game defines it, step by step: in nearest
// mode the nearest of enemies (ties to the earlier entry); in spread mode the
// nearest one that still has room (canAttack), trying them from the nearest
// out, and when none has, raising the unit's maxAlliesPerEnemy by one and
// trying again, at most kMaxSearchPasses times, after which it logs the error
// "Infinite loop" and returns null. enemies are the objects tagged attackTag
// in lookup order. Kept literal as the reference for any faster search.
lh::GameObject* SearchTargetStepByStep(Unit& unit, std::span<lh::GameObject* const> enemies);

// The search the unit runs: the same target, the same raised limit and the
// same "Infinite loop" as SearchTargetStepByStep for the same unit and
// enemies, with the room counts from room (current as TargetRoom describes;
// the caller reports the unit's new target to room.Retargeted). When enemies
// is the world's lookup of attackTag it asks the pass's EnemyField (the
// enemies near the unit only); otherwise it walks enemies once, or twice when
// none has room. Allocates nothing once the counts and the field are made.
lh::GameObject* SearchTarget(Unit& unit, std::span<lh::GameObject* const> enemies, TargetRoom& room);
