#include "placement/units/Unit.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "placement/battle/LevelData.h"
#include "placement/units/Archer.h"
#include "placement/units/TargetRoom.h"
#include "placement/units/WalkArea.h"

namespace {

lh::GameObject* DirectChild(const lh::GameObject* parent, const char* name) {
  if (!parent) return nullptr;
  lh::Transform* child = parent->transform().Find(name);
  return child ? &child->gameObject() : nullptr;
}

}  // namespace

Unit::Unit() {
  OnDeath = [](Unit& unit) { unit.world().Destroy(&unit.gameObject()); };
}

void Unit::Start() { initialize(); }

// Runs when the unit is first enabled (for a unit made dormant at creation,
// at battle start), and earlier from Disable when that comes first: the later
// run hides the health bar again and resets the spread limit.
void Unit::initialize() {
  if (GetComponent<Archer>() || gameObject().CompareTag(kEnemyTag)) spread = false;
  source = GetComponent<lh::AudioSource>();
  maxAlliesPerEnemy = 1;
  agent = GetComponent<lh::NavMeshAgent>();
  animator = GetComponent<lh::Animator>();
  health = DirectChild(&gameObject(), kHealthChild);
  healthbar = DirectChild(health.Get(), kHealthbarChild);
  if (!health || !healthbar) {
    lh::Log::Error(gameObject().Path() + ": a unit needs a direct child \"" + kHealthChild +
                   "\" with a direct child \"" + kHealthbarChild + "\"; it fights without a health bar");
  }
  if (lh::GameObject* h = health.Get()) h->SetActive(false);
  if (lh::GameObject* bar = healthbar.Get()) {
    if (auto* slider = bar->GetComponent<lh::Slider>()) slider->SetMaxValue(lives);
  }
  startLives = lives;
  if (lh::NavMeshAgent* a = agent.Get()) defaultStoppingDistance = a->stoppingDistance;
  lh::GameObject* dust = DirectChild(&gameObject(), kDustChild);
  dustEffect = dust ? dust->GetComponent<lh::ParticleEffect>() : nullptr;
  area = WalkArea::First(world());
  collider = GetComponent<lh::Collider>();
  isInitialized = true;
}

// One physics step, in this order: health bar, target, death, dust, then
// chase or attack (or wander without a target).
void Unit::FixedUpdate() {
  updateHealthBar();

  if (!currentTarget && !world().FindGameObjectsWithTag(attackTag).empty()) {
    currentTarget = findCurrentTarget();
    // The unit had none: its old target, if any, was deleted, which the counts heard of.
    lh::GameObject* taken = currentTarget.Get();
    if (taken && room) room->Retargeted(*this, nullptr, taken);
  }

  if (lives < 1 && !isDead) StartRoutine(die());

  updateDust();

  lh::GameObject* target = currentTarget.Get();
  if (!target) {
    walkRandomly();
    return;
  }

  lh::NavMeshAgent* a = agent.Get();
  if (a && a->stoppingDistance != defaultStoppingDistance) a->stoppingDistance = defaultStoppingDistance;
  const Vec3 aim = target->transform().Position();
  if (a) {
    a->Resume();
    a->SetDestination(aim);
  }

  const Vec3 own = transform().Position();
  const float r = reach();
  const bool withinReach = Vec3::SqrDistance(aim, own) <= r * r;
  if (withinReach) {
    // About the vertical only; a target straight above or below gives no direction.
    if (aim.x != own.x || aim.z != own.z) transform().LookAt(Vec3(aim.x, own.y, aim.z));
    setAttacking(true);
    playClip(attackAudio);
    if (Unit* victim = target->GetComponent<Unit>()) victim->lives -= time().fixedDeltaTime * damage;
  }
  if (attacking() && !withinReach) {
    setAttacking(false);
    playClip(runAudio);
  }
}

void Unit::updateHealthBar() {
  if (lives == startLives) return;
  lh::GameObject* h = health.Get();
  if (!h) return;
  if (!h->ActiveSelf()) h->SetActive(true);
  // Face away from the camera along the camera-to-unit line: look at the
  // camera's mirror image through the unit.
  if (const lh::Camera* camera = lh::Camera::Main(world())) {
    const Vec3 own = transform().Position();
    h->transform().LookAt(own * 2.0f - camera->transform().Position());
  }
  if (lh::GameObject* bar = healthbar.Get()) {
    if (auto* slider = bar->GetComponent<lh::Slider>()) slider->SetValue(lives);
  }
}

void Unit::updateDust() {
  lh::ParticleEffect* dust = dustEffect.Get();
  if (!dust) return;
  if (!attacking() && !dust->isPlaying()) dust->Play();
  if (dust->isPlaying() && attacking()) dust->Stop();
}

// --- wandering ---------------------------------------------------------------

void Unit::walkRandomly() {
  const WalkArea* walkArea = area.Get();
  if (!walkArea) return;
  lh::NavMeshAgent* a = agent.Get();
  if (a && a->stoppingDistance > kWanderStoppingDistance) a->stoppingDistance = kWanderStoppingDistance;
  const Vec3 zero;
  if (randomTarget == zero ||
      Vec3::SqrDistance(transform().Position(), randomTarget) < kRepickDistance * kRepickDistance) {
    randomTarget = getRandomPosition(*walkArea);
  }
  if (randomTarget == zero) return;
  if (attacking()) {
    setAttacking(false);
    playClip(runAudio);
  }
  if (a) {
    a->Resume();
    a->SetDestination(randomTarget);
  }
}

// A point of the ground inside the walk area: a ray straight down from its
// top face over its height at a random x and z; (0, 0, 0) when it hits nothing.
Vec3 Unit::getRandomPosition(const WalkArea& walkArea) {
  lh::Random& random = world().random();
  const float dx = random.Range(-walkArea.area.x / 2, walkArea.area.x / 2);
  const float dz = random.Range(-walkArea.area.z / 2, walkArea.area.z / 2);
  lh::PhysicsWorld* physics = lh::PhysicsWorld::Find(world());
  if (!physics) return Vec3();
  const Vec3 from(walkArea.center.x + dx, walkArea.center.y + walkArea.area.y / 2, walkArea.center.z + dz);
  lh::RaycastHit hit;
  if (!physics->Raycast(from, Vec3(0, -1, 0), hit, walkArea.area.y)) return Vec3();
  return hit.point;
}

// --- death -------------------------------------------------------------------

lh::Routine Unit::die() {
  isDead = true;
  if (ragdoll) world().Instantiate(*ragdoll.root, transform().Position(), transform().Rotation());
  co_await lh::EndOfFrame();
  // A copy: the handler may replace OnDeath while it runs.
  if (DeathCallback callback = OnDeath) callback(*this);
}

// --- the two states ------------------------------------------------------------

void Unit::Enable() {
  // Enable is only meaningful on a set-up unit; without this a unit woken
  // before it ever ran would have nothing to switch on.
  if (!isInitialized) initialize();
  isDead = false;
  startLives = lives;
  if (lh::NavMeshAgent* a = agent.Get()) a->SetEnabled(true);
  SetEnabled(true);
  if (lh::Collider* c = collider.Get()) c->SetEnabled(true);
  if (lh::AudioSource* s = source.Get()) {
    if (!s->clip) s->clip = runAudio;  // it wakes running: footsteps until its first fight
    s->Play();
  }
  if (lh::GameObject* h = health.Get()) h->SetActive(true);
  setEffectObjectsActive(true);
  if (lh::Animator* anim = animator.Get()) anim->SetBool(kStart, true);
}

void Unit::Disable() {
  if (!isInitialized) initialize();
  if (lh::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  if (const LevelData* data = levelData.Get()) spread = data->spreadUnits;
  SetEnabled(false);
  if (lh::Collider* c = collider.Get()) c->SetEnabled(false);
  if (lh::GameObject* h = health.Get()) h->SetActive(false);
  setEffectObjectsActive(false);
  if (lh::Animator* anim = animator.Get()) anim->SetBool(kStart, false);
}

// Every object under the unit that carries a particle effect, inactive ones
// included (so waking finds what going dormant switched off). The root itself
// is left alone: switching it off would take the unit out of the tag counts.
void Unit::setEffectObjectsActive(bool active) {
  std::vector<lh::ParticleEffect*> effects;
  gameObject().GetComponentsInChildren<lh::ParticleEffect>(effects, true);
  for (lh::ParticleEffect* e : effects)
    if (&e->gameObject() != &gameObject()) e->gameObject().SetActive(active);
}

// --- presentation ----------------------------------------------------------------

bool Unit::attacking() const {
  const lh::Animator* anim = animator.Get();
  return anim && anim->GetBool(kAttacking);
}

void Unit::setAttacking(bool value) {
  if (lh::Animator* anim = animator.Get()) anim->SetBool(kAttacking, value);
}

void Unit::playClip(const lh::ResourceRef<lh::AudioClip>& clip) {
  lh::AudioSource* s = source.Get();
  if (!s || s->clip == clip) return;
  s->clip = clip;
  s->Play();
}

float Unit::reach() const {
  const lh::NavMeshAgent* a = agent.Get();
  return a ? a->stoppingDistance : defaultStoppingDistance;
}

std::vector<std::string> Unit::Problems() const {
  if (attackTag == kEnemyTag || attackTag == kKnightTag) return {};
  return {"/attackTag: a unit attacks \"" + std::string(kEnemyTag) + "\" or \"" + kKnightTag + "\"; \"" + attackTag +
          "\" matches nobody"};
}

void Unit::Describe(lh::TypeBuilder<Unit>& t) {
  t.Name("Unit");
  t.Field<&Unit::lives>("lives", kLives);
  t.Field<&Unit::damage>("damage", kDamage, lh::kPositive);
  t.Field<&Unit::attackTag>("attackTag");
  t.Field<&Unit::ragdoll>("ragdoll");
  t.Field<&Unit::attackAudio>("attackAudio");
  t.Field<&Unit::runAudio>("runAudio");
  t.Field<&Unit::levelData>("levelData");
  t.State<&Unit::currentTarget>("currentTarget");
  t.Field<&Unit::spread>("spread");
  t.State<&Unit::agent>("agent");
  t.State<&Unit::health>("health");
  t.State<&Unit::healthbar>("healthbar");
  t.State<&Unit::collider>("collider");
  t.State<&Unit::startLives>("startLives");
  t.State<&Unit::defaultStoppingDistance>("defaultStoppingDistance");
  t.State<&Unit::animator>("animator");
  t.State<&Unit::source>("source");
  t.State<&Unit::randomTarget>("randomTarget");
  t.State<&Unit::area>("area");
  t.State<&Unit::dustEffect>("dustEffect");
  t.State<&Unit::maxAlliesPerEnemy>("maxAlliesPerEnemy");
  t.State<&Unit::isInitialized>("isInitialized");
  t.State<&Unit::isDead>("isDead");
  t.Computed<&Unit::HasDeathHandler>("OnDeath");  // whether a handler is set
}
