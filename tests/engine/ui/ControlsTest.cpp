// UiSystem::Controls: the widgets a finger could press, as a layout check
// measures them — one entry per handler with the union of the targets that
// lead to it, and whether a press at its centre really reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace lh::test {
namespace {

class ControlsTest : public UiFixture {
 protected:
  const UiControl* Find(const std::vector<UiControl>& list, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const UiControl& c) { return c.handler->gameObject().Name() == name; });
    return it == list.end() ? nullptr : &*it;
  }
};

TEST_F(ControlsTest, AButtonAndTheTargetsBelowItAreOneControlOfTheirUnitedRectangle) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* button = ImageAt("Button", canvas, Vec2(0, 0), Vec2(100, 40));
  button->AddComponent<Button>();
  // a raycast label wider than its button: a finger on its overhang presses the button too
  GameObject* label = ImageAt("Label", button, Vec2(0, 0), Vec2(160, 20));
  (void)label;
  ImageAt("Decoration", canvas, Vec2(300, 0), Vec2(50, 50));  // no handler: not a control

  std::vector<UiControl> list;
  ui.Controls(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(&list[0].handler->gameObject(), button);
  ExpectRect(list[0].rect, Rect(500 - 80, 250 - 20, 160, 40));
  EXPECT_TRUE(list[0].reachable);
  EXPECT_TRUE(list[0].interactable);
}

TEST_F(ControlsTest, CoveredOffScreenAndBlockedControlsAreToldApart) {
  GameObject* canvas = MakeCanvas("Canvas");
  ImageAt("Covered", canvas, Vec2(-300, 0), Vec2(80, 80))->AddComponent<Button>();
  ImageAt("Dimmer", canvas, Vec2(-300, 0), Vec2(200, 200));  // drawn later, over it
  ImageAt("SlidAway", canvas, Vec2(-600, 0), Vec2(100, 100))->AddComponent<Button>();  // centre left of the screen
  GameObject* locked = ImageAt("Locked", canvas, Vec2(0, 0), Vec2(80, 80));
  locked->AddComponent<Button>()->interactable = false;
  GameObject* hidden = ImageAt("Hidden", canvas, Vec2(300, 0), Vec2(80, 80));
  hidden->AddComponent<Button>();
  hidden->AddComponent<CanvasGroup>()->blocksRaycasts = false;

  std::vector<UiControl> list;
  ui.Controls(list);
  const UiControl* covered = Find(list, "Covered");
  ASSERT_NE(covered, nullptr);
  EXPECT_FALSE(covered->reachable) << "the dimmer takes a press at its centre";
  const UiControl* slid = Find(list, "SlidAway");
  ASSERT_NE(slid, nullptr);
  EXPECT_FALSE(slid->reachable) << "its centre is off the screen";
  const UiControl* lockedControl = Find(list, "Locked");
  ASSERT_NE(lockedControl, nullptr);
  EXPECT_TRUE(lockedControl->reachable);
  EXPECT_FALSE(lockedControl->interactable);
  EXPECT_EQ(Find(list, "Hidden"), nullptr) << "a canvas group that lets presses through hides it from the finger";
}

}  // namespace
}  // namespace lh::test
