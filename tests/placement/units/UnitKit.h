#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Slider.h"
#include "placement/units/Archer.h"
#include "placement/units/Unit.h"

namespace placement_test {

// Frames of exactly one physics step each.
constexpr float kStep = 0.02f;

// Two clips the units switch between; identities only, nothing is heard.
struct UnitClips {
  lh::AudioClip attack;
  lh::AudioClip run;
  UnitClips() {
    attack.length = 1;
    run.length = 1;
  }
};

struct UnitSpec {
  std::string name = "Knight(Clone)";
  std::string tag = "Knight";
  std::string attackTag = "Enemy";
  Vec3 position;
  float lives = 100;
  float damage = 10;
  float reach = 1.5f;  // the agent's stopping distance
  bool spread = false;
  bool archer = false;
  bool dust = false;
  UnitClips* clips = nullptr;
};

// A unit as its template would build it: agent, collider, audio source and
// animator on the root, "Health" with "Healthbar" and its slider, optionally
// a "dust" effect and an Archer. It is created enabled, so it initialises at
// the next frame's start.
inline Unit* MakeUnit(lh::World& world, const UnitSpec& s) {
  lh::GameObject* root = world.CreateObject(s.name);
  root->SetTag(s.tag);
  root->transform().SetPosition(s.position);
  auto* agent = root->AddComponent<lh::NavMeshAgent>();
  agent->stoppingDistance = s.reach;
  root->AddComponent<lh::CapsuleCollider>();
  auto* source = root->AddComponent<lh::AudioSource>();
  root->AddComponent<lh::Animator>();
  lh::GameObject* health = world.CreateObject(Unit::kHealthChild, &root->transform());
  health->transform().SetLocalPosition(Vec3(0, 2.2f, 0));
  lh::GameObject* bar = world.CreateObject(Unit::kHealthbarChild, &health->transform());
  bar->AddComponent<lh::Slider>();
  if (s.dust) world.CreateObject(Unit::kDustChild, &root->transform())->AddComponent<lh::ParticleEffect>();
  if (s.archer) root->AddComponent<Archer>();
  Unit* unit = root->AddComponent<Unit>();
  unit->lives = s.lives;
  unit->damage = s.damage;
  unit->attackTag = s.attackTag;
  unit->spread = s.spread;
  if (s.clips) {
    unit->attackAudio.resource = &s.clips->attack;
    unit->runAudio.resource = &s.clips->run;
    source->clip = unit->runAudio;
  }
  return unit;
}

inline UnitSpec Knight(Vec3 at) {
  UnitSpec s;
  s.position = at;
  return s;
}

inline UnitSpec Enemy(Vec3 at) {
  UnitSpec s;
  s.name = "Grunt(Clone)";
  s.tag = "Enemy";
  s.attackTag = "Knight";
  s.position = at;
  return s;
}

inline bool Attacking(const Unit& unit) { return unit.GetComponent<lh::Animator>()->GetBool(Unit::kAttacking); }

}  // namespace placement_test
