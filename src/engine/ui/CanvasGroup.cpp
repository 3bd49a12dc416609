/*
 * Combines the canvas groups on an object and its ancestors into one alpha or one yes/no answer.
 * Each query hands ForEachGroup a lambda that folds one group into the result. With no enabled
 * group the answers are 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace lh {
namespace {

// Visits the enabled groups from object upwards until one ignores its parents.
template <typename Fn>
void ForEachGroup(const GameObject& object, Fn&& fn) {
  std::vector<CanvasGroup*> groups;
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    groups.clear();
    t->gameObject().GetComponents<CanvasGroup>(groups);
    bool stop = false;
    for (const CanvasGroup* g : groups) {
      if (!g->Enabled()) continue;
      fn(*g);
      // Only noted here, so the remaining groups on the same object still count before the walk
      // ends.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

float GroupAlpha(const GameObject& object) {
  float alpha = 1;
  // Two groups at 0.5 give 0.25; a NaN alpha fails the comparison and counts as 0.
  ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha > 0 ? std::min(g.alpha, 1.0f) : 0.0f; });
  return alpha;
}

bool GroupsAllowInteraction(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
  return allowed;
}

bool GroupsBlockRaycasts(const GameObject& object) {
  bool blocks = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
  return blocks;
}

}  // namespace lh
