#include "placement/battle/UnitDormancy.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "placement/battle/LevelData.h"
#include "placement/units/Archer.h"
#include "placement/units/Unit.h"

namespace {

// Everything but the audio, which only wakes.
void SetAwake(lh::GameObject& unit, bool awake) {
  if (auto* agent = unit.GetComponent<lh::NavMeshAgent>()) agent->SetEnabled(awake);
  if (auto* fighter = unit.GetComponent<Unit>()) {
    // Each time the unit goes dormant it takes the level's spread setting
    // afresh; archers and enemies drop it again when they first run.
    if (!awake)
      if (const LevelData* data = fighter->levelData.Get()) fighter->spread = data->spreadUnits;
    fighter->SetEnabled(awake);
  }
  if (auto* archer = unit.GetComponent<Archer>()) archer->SetEnabled(awake);
  std::vector<lh::Collider*> colliders;
  unit.GetComponents<lh::Collider>(colliders);
  for (lh::Collider* c : colliders) c->SetEnabled(awake);

  if (lh::Transform* health = unit.transform().Find(UnitDormancy::kHealthChild)) health->gameObject().SetActive(awake);

  std::vector<lh::ParticleEffect*> effects;
  // The search must include inactive objects: on waking, the effects are still switched off and
  // would otherwise not be found.
  unit.GetComponentsInChildren<lh::ParticleEffect>(effects, true);
  for (lh::ParticleEffect* e : effects)
    if (&e->gameObject() != &unit) e->gameObject().SetActive(awake);

  std::vector<lh::Animator*> animators;
  unit.GetComponentsInChildren<lh::Animator>(animators, true);
  for (lh::Animator* a : animators) a->SetBool(UnitDormancy::kStartParameter, awake);
}

}  // namespace

void UnitDormancy::Disable(lh::GameObject& unit) { SetAwake(unit, false); }

void UnitDormancy::Enable(lh::GameObject& unit) {
  SetAwake(unit, true);
  // A unit wakes running at the enemy: its footsteps play from the start, not
  // only after its first fight has set its source a clip.
  const Unit* fighter = unit.GetComponent<Unit>();
  std::vector<lh::AudioSource*> sources;
  unit.GetComponents<lh::AudioSource>(sources);
  for (lh::AudioSource* s : sources) {
    if (!s->clip && fighter) s->clip = fighter->runAudio;
    s->Play();
  }
}
