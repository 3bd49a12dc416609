#include "placement/units/UnitTemplateCheck.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Slider.h"
#include "placement/units/Archer.h"
#include "placement/units/Arrow.h"
#include "placement/units/Unit.h"

namespace {

std::string ChildPointer(const std::string& parent, const lh::Transform& child) {
  return parent + "/children/" + std::to_string(child.GetSiblingIndex());
}

void CheckTemplate(const lh::GameObject& root, const std::string& file, std::vector<std::string>& problems) {
  if (!root.GetComponent<Unit>()) return;
  const lh::Transform* health = root.transform().Find(Unit::kHealthChild);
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
  if (const Archer* archer = root.GetComponent<Archer>()) {
    const lh::GameObject* arrow = archer->arrow.root;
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
    try {
      loaded = &assets.LoadTemplate(name);
    } catch (const lh::AssetError&) {
      continue;  // broken: already reported by the file check
    }
    CheckTemplate(loaded->Root(), assets.DisplayName(assets.TemplateFile(name)), problems);
  }
}

void AddUnitContentCheck(lh::AssetDatabase& assets) { assets.AddContentCheck(CheckUnitTemplates); }
