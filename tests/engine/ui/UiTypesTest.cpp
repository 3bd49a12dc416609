/*
 * Checks that registering the UI types makes each listed widget findable by name, creatable as a
 * component and equipped with its listed fields. A second test builds a button in a Template,
 * instantiates it twice under a canvas and presses one copy. The method name in the button's call
 * record must match a name given in a component's Describe, which is how Counter gets reached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTypes.h"

namespace lh {
namespace {

// The names scenes and the state dump use.
TEST(UiTypes, RegistersEveryWidgetUnderItsSceneNames) {
  TypeRegistry registry;
  RegisterUiTypes(registry);
  const std::pair<const char*, std::vector<const char*>> expected[] = {
      {"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}},
      {"Canvas", {"renderMode", "sortingOrder", "worldCamera"}},
      {"CanvasScaler", {"uiScaleMode", "scaleFactor", "referenceResolution", "matchWidthOrHeight", "screenMatchMode"}},
      {"CanvasGroup", {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"}},
      {"Text", {"color", "raycastTarget", "text", "fontSize", "alignment"}},
      {"Image", {"color", "raycastTarget", "sprite", "type", "fillAmount", "preserveAspect"}},
      {"Button", {"interactable", "onClickCalls"}},
      {"Slider", {"minValue", "maxValue", "wholeNumbers", "value", "interactable", "onValueChangedCalls"}},
      {"Dropdown", {"options", "value", "interactable", "captionText", "onValueChangedCalls", "expanded"}},
      {"GridLayoutGroup", {"padding", "cellSize", "spacing", "constraint", "constraintCount"}},
      {"Shadow", {"effectColor", "effectDistance"}},
      {"Outline", {"effectColor", "effectDistance"}},
  };
  for (const auto& [typeName, fields] : expected) {
    const TypeInfo* type = registry.Find(typeName);
    // ASSERT rather than EXPECT: it leaves the test on a missing type, before the lines below
    // dereference the pointer. The lookups after the loop rely on this too.
    ASSERT_NE(type, nullptr) << typeName;
    EXPECT_NE(type->createComponent, nullptr) << typeName;
    for (const char* field : fields) EXPECT_NE(type->FindField(field), nullptr) << typeName << "." << field;
  }
  EXPECT_FALSE(registry.Find("Dropdown")->FindField("expanded")->Serialized()) << "runtime state only";
  EXPECT_TRUE(registry.Find("Outline")->IsA(*registry.Find("Shadow")));
}

class Counter : public Component {
 public:
  int presses = 0;
  void Count() { ++presses; }
  static void Describe(TypeBuilder<Counter>& t) {
    t.Name("Counter");
    t.Method<&Counter::Count>("Count");
  }
};

class UiTemplateTest : public test::UiFixture {};

// The call record in the template targets the template's own root, so instantiating has to
// redirect that target to the new copy. Pressing a must give counts of 1 for a and 0 for b and the
// root; a target carried over unchanged would count on the root instead.
TEST_F(UiTemplateTest, CopiedButtonCallsIntoItsOwnCopy) {
  Template cell("Cell");
  GameObject& root = cell.Root();
  root.AddComponent<RectTransform>();
  root.AddComponent<Counter>();
  auto* button = root.AddComponent<Button>();
  // The record names no component, so the method name alone has to lead to Counter.
  PersistentCall call;
  call.target = &root;
  call.method = "Count";
  button->onClickCalls = {call};

  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* a = w.world.Instantiate(root, &canvas->transform());
  GameObject* b = w.world.Instantiate(root, &canvas->transform());
  a->GetComponent<Button>()->Press();
  EXPECT_EQ(a->GetComponent<Counter>()->presses, 1);
  EXPECT_EQ(b->GetComponent<Counter>()->presses, 0);
  EXPECT_EQ(root.GetComponent<Counter>()->presses, 0);
}

}  // namespace
}  // namespace lh
