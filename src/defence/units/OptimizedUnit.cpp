/*
 * Drives a fighting unit through three states whose handlers are registered with a state machine.
 * An idle unit asks its seeker for a target, then attacks it in range or walks to it if allowed;
 * moving and attacking hand over to each other as the distance changes. A chase drops the
 * navigation point and an order drops the attack target, so one of them steers at a time. Update
 * looks for death before anything else, and the death routine switches the unit off, waits, then
 * passes it to OnDeath.
 */
#include "defence/units/OptimizedUnit.h"

#include "defence/units/AngerEmojiController.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"

namespace Game::Scripts {

namespace {
// A navigation target counts as reached this much beyond the unit's stopping
// distance, so a unit settling on its point is not kept in MOVE.
constexpr float kArrivalMargin = 0.2f;
}  // namespace

// The name is hashed on the first call and the result is shared by all units.
int OptimizedUnit::State() {
  static const int id = lh::Animator::StringToHash("State");
  return id;
}

OptimizedUnit::OptimizedUnit() {
  // Works on the unit passed in and ignores the flag, so the object is destroyed whether or not a
  // notification was asked for.
  OnDeath = [](OptimizedUnit& unit, bool) { unit.world().Destroy(&unit.gameObject()); };
}

void OptimizedUnit::Start() { EnsureInitialized(); }

// Reached through EnsureInitialized from whichever comes first: Start, Enable, Disable, an order,
// a victory or the death routine. The components must be gathered before the last line, because
// entering IDLE already writes to the animator.
void OptimizedUnit::Init() {
  source = GetComponent<lh::AudioSource>();
  agent = GetComponent<lh::NavMeshAgent>();
  animator = GetComponent<lh::Animator>();
  collider = GetComponent<lh::Collider>();
  isInitialized = true;
  // A Health on this object wins; without one, the reference given by the template stays.
  if (Health* own = GetComponent<Health>()) health = own;
  targetSeeker = GetComponent<TargetSeeker>();
  angerEmojiController = gameObject().GetComponentInChildren<AngerEmojiController>(true);

  // The handlers capture this, so the machine is tied to this one object.
  stateMachine.AddState(
      SoldierState::IDLE, [this] { IdleStart(); }, [this] { IdleUpdate(); }, [this] { IdleStop(); });
  stateMachine.AddState(
      SoldierState::ATTACK, [this] { AttackStart(); }, [this] { AttackUpdate(); }, [this] { AttackStop(); });
  stateMachine.AddState(
      SoldierState::MOVE, [this] { MoveStart(); }, [this] { MoveUpdate(); }, [this] { MoveStop(); });
  SetState(SoldierState::IDLE);
}

void OptimizedUnit::Update() {
  Health* own = health.Get();
  if (!own) return;  // a template without a Health cannot fight; nothing to run
  // Attackers only lower the number, so the unit finds its own death here. The test comes before
  // the celebration check, so a celebrating unit can still die.
  if (own->CurrentHitPoints() <= 0) {
    // die sets the flag, which keeps a second sequence from starting.
    if (!isDeadTriggered) StartRoutine(die(true));
    return;
  }
  // A celebration lasts until the unit is used again: no target draws it away.
  if (isCelebrating) return;
  stateMachine.Update();
}

void OptimizedUnit::SetState(SoldierState state) {
  stateMachine.SetState(state);
  // Read back: a handler may have set another state meanwhile, and the
  // machine knows which one won.
  currentState = stateMachine.Current().value_or(state);
}

SoldierState OptimizedUnit::GetState() const { return stateMachine.Current().value_or(SoldierState::IDLE); }

// --- operations of other parts ------------------------------------------------

void OptimizedUnit::Enable() {
  EnsureInitialized();
  isDeadTriggered = false;
  isCelebrating = false;
  // Refilled before Update is switched back on; at 0 points the next Update would start the death
  // sequence again.
  if (Health* own = health.Get()) own->SetCurrentHitPoints(static_cast<float>(own->maxHitPoints));
  SetState(SoldierState::IDLE);
  if (lh::NavMeshAgent* a = agent.Get()) a->SetEnabled(true);
  SetEnabled(true);
  if (lh::Collider* c = collider.Get()) c->SetEnabled(true);
  SetVisibility(true);
  // Undoes the loop set by OnVictory, so the spawn flash of a reused unit does not repeat.
  if (lh::ParticleEffect* effect = victoryEffect.Get()) effect->looping = false;
}

// Does not leave the current state, so no stop handler runs here; die sets IDLE first to end sound
// and emojis.
void OptimizedUnit::Disable() {
  EnsureInitialized();
  if (lh::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  SetEnabled(false);
  if (lh::Collider* c = collider.Get()) c->SetEnabled(false);
}

void OptimizedUnit::SetVisibility(bool isVisible) {
  for (const lh::Ref<lh::GameObject>& part : renderingObjects)
    if (lh::GameObject* o = part.Get()) o->SetActive(isVisible);
}

void OptimizedUnit::OnSpawn() {
  if (lh::ParticleEffect* effect = victoryEffect.Get()) effect->Play();
}

void OptimizedUnit::OnVictory() {
  EnsureInitialized();
  // Leaves ATTACK or MOVE through its stop handler. Entering IDLE also writes the idle animation,
  // so the victory value has to be set after it.
  SetState(SoldierState::IDLE);
  attackTarget = nullptr;
  isCelebrating = true;
  // Celebrate where it stands: leaving MOVE does not stop the agent by itself.
  if (lh::NavMeshAgent* a = agent.Get()) a->Stop();
  SetAnimationState(VictoryState);
  if (lh::ParticleEffect* effect = victoryEffect.Get()) {
    effect->looping = true;
    effect->Play();
  }
}

void OptimizedUnit::MoveToNavigationTarget(Vec3 target) {
  EnsureInitialized();
  isCelebrating = false;  // an order ends the celebration
  // Cleared before MOVE is set: with an attackable target still held, MoveStart would chase it
  // instead of going to the point.
  attackTarget = nullptr;
  navigationTarget = target;
  hasNavigationTarget = true;
  SetState(SoldierState::MOVE);
}

// Works in two parts around a wait: first the unit goes idle, is switched off and hidden, and
// OnDeathTriggered is raised; after the effect's duration, or a wait of 0 without an effect,
// OnDeath receives the unit. Hit points are not checked, so a caller can also end a living unit.
// shouldNotifyDeath is only passed on to the callback.
lh::Routine OptimizedUnit::die(bool shouldNotifyDeath) {
  // The routine may belong to another component (a pool owner); it must not
  // touch this unit once the unit is gone.
  const lh::Ref<OptimizedUnit> self(this);
  EnsureInitialized();
  SetState(SoldierState::IDLE);
  isDeadTriggered = true;
  isCelebrating = false;
  float wait = 0;
  if (lh::ParticleEffect* effect = deathEffect.Get()) {
    effect->Play();
    wait = effect->duration;
  }
  Disable();
  SetVisibility(false);
  OnDeathTriggered.Raise();
  co_await lh::WaitSeconds(wait);
  if (!self) co_return;
  // A copy: the callback may assign a new OnDeath while it runs.
  if (DeathCallback callback = OnDeath) callback(*this, shouldNotifyDeath);
}

// --- targets ------------------------------------------------------------------

bool OptimizedUnit::IsAttackTargetAvailable() const {
  const Health* target = attackTarget.Get();
  return target && TargetSeeker::IsAttackable(*target);
}

// Null has two meanings: a usable target is already held, or none was found. SwitchTarget clears
// the held one first to force a real search. Without a seeker no target is ever found.
Health* OptimizedUnit::FindAttackTarget() {
  if (IsAttackTargetAvailable()) return nullptr;  // held: no need to look the tag up
  const std::vector<lh::GameObject*>& candidates = world().FindGameObjectsWithTag(attackTag);
  if (candidates.empty()) return nullptr;
  TargetSeeker* seeker = targetSeeker.Get();
  return seeker ? seeker->GetTarget(candidates) : nullptr;
}

// Compares squares, which needs no root, and height counts. With attackRange 3, a target 2 away
// along x and 2 along z gives 8 <= 9 and is in range; 3 and 1 give 10 and are not.
bool OptimizedUnit::IsTargetWithinAttackRange(Vec3 position) const {
  return Vec3::SqrDistance(transform().Position(), position) <= attackRange * attackRange;
}

bool OptimizedUnit::IsTargetWithinStoppingDistance(Vec3 position, float distance) const {
  return Vec3::SqrDistance(transform().Position(), position) <= distance * distance;
}

void OptimizedUnit::RotateToTarget() {
  const Health* target = attackTarget.Get();
  if (!target) return;
  const Vec3 own = transform().Position();
  const Vec3 aim = target->transform().Position();
  // Turn about the vertical only; a target straight above or below gives no direction.
  if (aim.x == own.x && aim.z == own.z) return;
  // Aiming at its own height keeps the unit upright: from (0, 1, 0) towards a target at (3, 5, 4)
  // it looks at (3, 1, 4).
  transform().LookAt(Vec3(aim.x, own.y, aim.z));
}

// The caller sets attackTarget first, since MoveStart reads it to choose the chase. Dropping the
// point keeps an old order from resuming when the chase ends.
void OptimizedUnit::MoveToAttackTarget() {
  hasNavigationTarget = false;
  SetState(SoldierState::MOVE);
}

// Replaces a target that can no longer be attacked. If the new one is in range the state is left
// alone: ATTACK simply goes on, while a unit in MOVE changes to ATTACK at its next update.
void OptimizedUnit::SwitchTarget() {
  attackTarget = nullptr;
  Health* target = FindAttackTarget();
  if (!target || !TargetSeeker::IsAttackable(*target)) {
    SetState(SoldierState::IDLE);
  } else if (IsTargetWithinAttackRange(target->transform().Position())) {
    attackTarget = target;
    // AttackStart does not run again when ATTACK just continues, so the turn is made here.
    RotateToTarget();
  } else if (shouldMoveToEnemy) {
    attackTarget = target;
    MoveToAttackTarget();
  } else {
    SetState(SoldierState::IDLE);
  }
}

// --- presentation ---------------------------------------------------------------

void OptimizedUnit::SetAnimationState(int value) {
  if (lh::Animator* a = animator.Get()) a->SetInteger(State(), value);
}

// One source serves both the attack and the run sound, so starting one replaces the other.
void OptimizedUnit::PlayAudio(const lh::ResourceRef<lh::AudioClip>& clip) {
  lh::AudioSource* s = source.Get();
  if (!s) return;
  s->Stop();
  s->clip = clip;
  s->Play();
}

void OptimizedUnit::StopAudio() {
  lh::AudioSource* s = source.Get();
  if (!s) return;
  s->Stop();
  s->clip = {};
}

// --- states -----------------------------------------------------------------------

void OptimizedUnit::IdleStart() { SetAnimationState(IdleState); }

void OptimizedUnit::IdleUpdate() {
  attackTarget = FindAttackTarget();
  if (!IsAttackTargetAvailable()) return;
  if (IsTargetWithinAttackRange(attackTarget->transform().Position())) {
    SetState(SoldierState::ATTACK);
  } else if (shouldMoveToEnemy) {
    MoveToAttackTarget();
  }  // else the target stays held until the next frame
}

void OptimizedUnit::AttackStart() {
  RotateToTarget();
  SetAnimationState(AttackState);
  PlayAudio(attackAudio);
  if (AngerEmojiController* anger = angerEmojiController.Get()) anger->SetCanSpawnEmoji(true);
}

void OptimizedUnit::AttackUpdate() {
  if (!IsAttackTargetAvailable()) {
    SwitchTarget();
    return;
  }
  Health* target = attackTarget.Get();
  // A unit that may not walk keeps draining its target after it leaves the range, until the target
  // stops being attackable.
  if (IsTargetWithinAttackRange(target->transform().Position()) || !shouldMoveToEnemy) {
    // Scaled by frame time: damage 10 over a 0.02 s frame takes 0.2 points.
    target->SetCurrentHitPoints(target->CurrentHitPoints() - time().deltaTime * damage);
  } else {
    MoveToAttackTarget();
  }
}

void OptimizedUnit::AttackStop() {
  StopAudio();
  if (AngerEmojiController* anger = angerEmojiController.Get()) anger->SetCanSpawnEmoji(false);
}

void OptimizedUnit::MoveStart() {
  // Settles both the stopping distance and the destination, so the target or point must be in
  // place before MOVE is entered.
  const bool chasing = IsAttackTargetAvailable();
  if (lh::NavMeshAgent* a = agent.Get()) {
    a->stoppingDistance = chasing ? attackTargetStopDistance : navigationStoppingDistance;
    a->Resume();
    // Every way into MOVE leaves a target or a point; without either the
    // agent keeps its old destination and the next update goes back to IDLE.
    if (chasing) {
      a->SetDestination(attackTarget->transform().Position());
    } else if (hasNavigationTarget) {
      a->SetDestination(navigationTarget);
    }
  }
  PlayAudio(runAudio);
  SetAnimationState(MoveState);
}

void OptimizedUnit::MoveUpdate() {
  // The attack target comes before the point. A target that is gone gives null and falls through
  // to the last test, which with no point held leads to IDLE and a new search.
  if (Health* target = attackTarget.Get()) {
    if (!TargetSeeker::IsAttackable(*target)) {  // dead, dying or asleep
      SwitchTarget();
      return;
    }
    if (IsTargetWithinAttackRange(target->transform().Position())) {
      SetState(SoldierState::ATTACK);
      return;
    }
    if (shouldMoveToEnemy) {
      // Sent again each frame because the target may be moving.
      if (lh::NavMeshAgent* a = agent.Get()) a->SetDestination(target->transform().Position());
    }
    return;
  }
  // With the default stopping distance the unit has arrived once it is within 0.1 + 0.2 = 0.3 of
  // the point.
  if (!hasNavigationTarget ||
      IsTargetWithinStoppingDistance(navigationTarget, navigationStoppingDistance + kArrivalMargin)) {
    SetState(SoldierState::IDLE);
  }
}

void OptimizedUnit::MoveStop() { StopAudio(); }

// The machine itself is not listed; currentState appears under its name, which is why SetState
// keeps that mirror current.
void OptimizedUnit::Describe(lh::TypeBuilder<OptimizedUnit>& t) {
  t.Name("OptimizedUnit");
  t.Field<&OptimizedUnit::attackRange>("attackRange", lh::NumberRange{0, 1000});
  t.Field<&OptimizedUnit::shouldMoveToEnemy>("shouldMoveToEnemy");
  t.Field<&OptimizedUnit::damage>("damage", lh::NumberRange{0, 1e9});
  t.Field<&OptimizedUnit::attackTag>("attackTag");
  t.Field<&OptimizedUnit::attackAudio>("attackAudio");
  t.Field<&OptimizedUnit::runAudio>("runAudio");
  t.Field<&OptimizedUnit::health>("health");
  t.Field<&OptimizedUnit::attackTargetStopDistance>("attackTargetStopDistance", lh::NumberRange{0, 1000});
  t.Field<&OptimizedUnit::navigationStoppingDistance>("navigationStoppingDistance", lh::NumberRange{0, 1000});
  t.Field<&OptimizedUnit::renderingObjects>("renderingObjects");
  t.Field<&OptimizedUnit::deathEffect>("deathEffect", lh::kRequired);
  t.Field<&OptimizedUnit::victoryEffect>("victoryEffect");
  t.State<&OptimizedUnit::attackTarget>("attackTarget");
  t.State<&OptimizedUnit::navigationTarget>("navigationTarget");
  t.State<&OptimizedUnit::hasNavigationTarget>("hasNavigationTarget");
  t.State<&OptimizedUnit::angerEmojiController>("angerEmojiController");
  t.State<&OptimizedUnit::agent>("agent");
  t.State<&OptimizedUnit::collider>("collider");
  t.State<&OptimizedUnit::animator>("animator");
  t.State<&OptimizedUnit::source>("source");
  t.State<&OptimizedUnit::targetSeeker>("targetSeeker");
  t.State<&OptimizedUnit::currentState>("stateMachine");
  t.State<&OptimizedUnit::isInitialized>("isInitialized");
  t.State<&OptimizedUnit::isDeadTriggered>("isDeadTriggered");
  t.State<&OptimizedUnit::isCelebrating>("isCelebrating");
  t.Event<&OptimizedUnit::OnDeathTriggered>("OnDeathTriggered");
  t.Computed<&OptimizedUnit::NavigationTarget>("navigationTarget");  // the dump shows null while there is none
}

}  // namespace Game::Scripts
