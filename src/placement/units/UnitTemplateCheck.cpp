/*
 * Checks each template the asset database lists and appends one located problem line for each part
 * found missing. AddUnitContentCheck registers CheckUnitTemplates with the database; that function
 * loads the templates by name and passes each root on to CheckTemplate, which skips roots without
 * a Unit. Findings go to the end of the caller's vector, so one template can add several lines and
 * earlier entries stay as they are.
 */
#include "placement/units/UnitTemplateCheck.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Template.h"
#include "engine/fx/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Slider.h"
#include "placement/units/Archer.h"
#include "placement/units/Arrow.h"
#include "placement/units/Unit.h"

namespace {

// Addresses a child by its sibling index, not its name: index 2 under an empty parent gives
// "/children/2", and passing that back in as parent with index 0 gives "/children/2/children/0".
std::string ChildPointer(const std::string& parent, const lh::Transform& child) {
  return parent + "/children/" + std::to_string(child.GetSiblingIndex());
}

void CheckTemplate(const lh::GameObject& root, const std::string& file, std::vector<std::string>& problems) {
  if (!root.GetComponent<Unit>()) return;
  const lh::Transform* health = root.transform().Find(Unit::kHealthChild);
  // Each step of this chain needs the one before it, so only the first gap is reported. The root
  // checks further down are independent and each add a line of their own.
  if (!health) {
    problems.push_back(lh::AssetError::Format(
        file, "/children",
        std::string("a unit needs a direct child \"") + Unit::kHealthChild + "\" for its health bar"));
  } else if (const lh::Transform* bar = health->Find(Unit::kHealthbarChild); !bar) {
    problems.push_back(lh::AssetError::Format(
        file, ChildPointer("", *health) + "/children",
        std::string("a unit's \"") + Unit::kHealthChild + "\" needs a direct child \"" + Unit::kHealthbarChild + "\""));
  } else if (!bar->gameObject().GetComponent<lh::Slider>()) {
    problems.push_back(lh::AssetError::Format(file, ChildPointer(ChildPointer("", *health), *bar) + "/components",
                                              std::string("\"") + Unit::kHealthbarChild + "\" needs a Slider"));
  }
  // What going dormant and waking switch on the root: without them a troop
  // either never stops or never starts fighting.
  if (!root.GetComponent<lh::NavMeshAgent>())
    problems.push_back(lh::AssetError::Format(file, "/components", "a unit needs a NavMeshAgent on its root"));
  if (!root.GetComponent<lh::Collider>())
    problems.push_back(lh::AssetError::Format(file, "/components", "a unit needs a collider on its root"));
  if (!root.GetComponent<lh::AudioSource>())
    problems.push_back(lh::AssetError::Format(file, "/components", "a unit needs an AudioSource on its root"));
  if (const lh::Animator* animator = root.GetComponent<lh::Animator>(); !animator) {
    problems.push_back(lh::AssetError::Format(file, "/components", "a unit needs an Animator on its root"));
  } else if (const lh::AnimatorController* controller = animator->controller.Get()) {
    // An Animator whose controller reference yields null adds no problem here; the parameters are
    // looked up only on a controller that is there.
    for (const char* parameter : {Unit::kStart, Unit::kAttacking}) {
      const int at = controller->FindParameter(parameter);
      // The negative index means not found and has to be tested first, or the cast would turn it
      // into a huge array index. A parameter of another type is reported like a missing one.
      if (at < 0 || controller->parameters[static_cast<std::size_t>(at)].type != lh::AnimatorParameterType::Bool)
        problems.push_back(lh::AssetError::Format(
            file, "/components/Animator/controller",
            "the unit's animator controller needs a Bool parameter \"" + std::string(parameter) + "\""));
    }
  }
  if (const Archer* archer = root.GetComponent<Archer>()) {
    const lh::GameObject* arrow = archer->arrow.root;
    // An archer with no arrow set is passed over. One message covers an arrow that lacks either
    // component or both.
    if (arrow && (!arrow->GetComponent<Arrow>() || !arrow->GetComponent<lh::Rigidbody>())) {
      problems.push_back(
          lh::AssetError::Format(file, "/components/Archer/arrow",
                                 "the arrow \"" + arrow->Name() + "\" needs an Arrow and a Rigidbody on its root"));
    }
  }
}

}  // namespace

void CheckUnitTemplates(lh::AssetDatabase& assets, std::vector<std::string>& problems) {
  for (const std::string& name : assets.TemplateNames()) {
    const lh::Template* loaded = nullptr;
    // Catching inside the loop lets the remaining templates be checked after one fails to load.
    // Past the catch, loaded is never null.
    try {
      loaded = &assets.LoadTemplate(name);
    } catch (const lh::AssetError&) {
      continue;  // broken: already reported by the file check
    }
    CheckTemplate(loaded->Root(), assets.DisplayName(assets.TemplateFile(name)), problems);
  }
}

void AddUnitContentCheck(lh::AssetDatabase& assets) { assets.AddContentCheck(CheckUnitTemplates); }
