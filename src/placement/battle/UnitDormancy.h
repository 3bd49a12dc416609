#pragma once

namespace lh {
class GameObject;
}

// The two states of a placement unit (a placed troop, the demo character, an
// enemy of the army), given its root object. A dormant unit stands still,
// cannot be hit and shows no health bar, but keeps its scene tag, so it still
// counts for the battle watch and blocks placement nearby.
//
//   part                                dormant            enabled
//   navigation agent on the root        disabled           enabled
//   Unit on the root                    spread from the    enabled
//                                       level data, then
//                                       disabled
//   Archer on the root                  disabled           enabled
//   colliders on the root               disabled           enabled
//   audio sources on the root           -                  start playing
//   direct child "Health"               switched off       switched on
//   objects under it with particles     switched off       switched on
//   animators under it                  bool "Start" false bool "Start" true
//
// "Under" means on the root or anywhere below it; inactive objects count, so
// waking switches on exactly the effect objects that going dormant switched
// off (and any that were already off). An effect on the root itself is left
// alone: switching the root off would take the unit out of the tag counts.
// The Unit's spread comes from its own levelData (the shared asset); a Unit
// without one keeps its flag.
class UnitDormancy {
 public:
  static constexpr const char* kHealthChild = "Health";
  static constexpr const char* kStartParameter = "Start";

  static void Disable(lh::GameObject& unit);
  static void Enable(lh::GameObject& unit);
};
