#pragma once

#include "engine/core/Reflect.h"

namespace lh {

class GameObject;

// Fades and locks a whole UI subtree: alpha multiplies the colour alpha of
// everything below (groups below multiply in turn, unless ignoreParentGroups);
// interactable false makes the buttons, sliders and dropdowns below refuse
// input; blocksRaycasts false lets the pointer pass through everything below.
// A disabled group has no effect.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  static void Describe(TypeBuilder<CanvasGroup>& t) {
    t.Name("CanvasGroup");
    t.Field<&CanvasGroup::alpha>("alpha", NumberRange{0, 1});
    t.Field<&CanvasGroup::interactable>("interactable");
    t.Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts");
    t.Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
  }
};

// The combined effect of the enabled groups on object and above it. Alpha is
// clamped to 0..1 per group.
float GroupAlpha(const GameObject& object);
bool GroupsAllowInteraction(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

}  // namespace lh
