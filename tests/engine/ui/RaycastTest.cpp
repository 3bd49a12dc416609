/*
 * Checks which widget a screen point hits and when the UI counts as lying under the pointer. The
 * tests build canvases and widgets through the fixture on a screen of 1000 × 500 px and mostly
 * name points relative to its centre, which Screen() turns into pixels. The first four ask for
 * raycasts directly. The last two send pointer samples or input beforehand, because the answer
 * there depends on the pointer that was processed last.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace lh {
namespace {

class RaycastTest : public test::UiFixture {};

// InFront reaches 50 px from the centre and InBack 200, so the points at x = 0, 150 and 300 lie in
// both, in InBack alone and in neither.
TEST_F(RaycastTest, HigherSortingOrderThenLaterInHierarchyIsOnTop) {
  GameObject* front = MakeCanvas("Front", 1);  // made first, sorted above
  GameObject* back = MakeCanvas("Back", 0);
  GameObject* inFront = ImageAt("InFront", front, Vec2(), Vec2(100, 100));
  GameObject* inBack = ImageAt("InBack", back, Vec2(), Vec2(400, 400));
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2())), inFront);
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2(150, 0))), inBack) << "outside the front image";
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2(300, 0))), nullptr);

  back->GetComponent<Canvas>()->sortingOrder = 1;  // equal orders: the later canvas is on top
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2())), inBack);

  // Within a canvas the later sibling (and everything below it) is on top,
  // even over a child of an earlier sibling.
  GameObject* first = ImageAt("First", back, Vec2(), Vec2(50, 50));
  GameObject* firstChild = ImageAt("FirstChild", first, Vec2(), Vec2(50, 50));
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2())), firstChild);
  GameObject* second = ImageAt("Second", back, Vec2(), Vec2(50, 50));
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2())), second);
  // The siblings under Back are now Second, InBack and First, so First's child comes last and is
  // on top again.
  second->transform().SetAsFirstSibling();
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2())), firstChild);

  // RaycastAll lists the topmost hit first: within a canvas this is the hierarchy read backwards,
  // children before their parents, and one canvas is finished before the next begins.
  std::vector<Graphic*> all;
  ui.RaycastAll(Screen(Vec2()), all);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(&all[0]->gameObject(), firstChild);
  EXPECT_EQ(&all[1]->gameObject(), first);
  EXPECT_EQ(&all[2]->gameObject(), inBack);
  EXPECT_EQ(&all[3]->gameObject(), second);
  EXPECT_EQ(&all[4]->gameObject(), inFront);
}

// Each change rules out the top image in a different way, and the ray must then go on to the image
// beneath instead of stopping.
TEST_F(RaycastTest, SkipsWhatCannotCatchThePointer) {
  struct Case {
    const char* what;
    std::function<void(GameObject& top, GameObject& holder, GameObject& canvas)> change;
  };
  const Case cases[] = {
      {"inactive object", [](GameObject& top, GameObject&, GameObject&) { top.SetActive(false); }},
      {"inactive parent", [](GameObject&, GameObject& holder, GameObject&) { holder.SetActive(false); }},
      {"disabled graphic",
       [](GameObject& top, GameObject&, GameObject&) { top.GetComponent<Image>()->SetEnabled(false); }},
      {"not a raycast target",
       [](GameObject& top, GameObject&, GameObject&) { top.GetComponent<Image>()->raycastTarget = false; }},
      {"group lets rays through", [](GameObject&, GameObject& holder,
                                     GameObject&) { holder.AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
      {"canvas switched off",
       [](GameObject&, GameObject&, GameObject& canvas) { canvas.GetComponent<Canvas>()->SetEnabled(false); }},
      {"world-space canvas",
       [](GameObject&, GameObject&, GameObject& canvas) {
         canvas.GetComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
       }},
  };
  for (const Case& c : cases) {
    // Objects of the previous case would otherwise stay in the world and take part in the raycast.
    w.world.Clear();
    GameObject* under = ImageAt("Under", MakeCanvas("Base", 0), Vec2(), Vec2(200, 200));
    GameObject* canvas = MakeCanvas("Top", 5);
    // Has no graphic, so it can't be hit itself and matters only through the state it hands down
    // to the image.
    GameObject* holder = Widget("Holder", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(200, 200));
    GameObject* top = ImageAt("TopImage", holder, Vec2(), Vec2(200, 200));
    // Shows that the image was hit before the change, so the check after it proves the change had
    // an effect.
    ASSERT_EQ(ui.RaycastTop(Screen(Vec2())), top) << c.what;
    c.change(*top, *holder, *canvas);
    EXPECT_EQ(ui.RaycastTop(Screen(Vec2())), under) << c.what;
  }
}

// A group's blocksRaycasts holds for everything below it, down to a group that ignores its
// parents. From there on that inner group decides, here with its default value.
TEST_F(RaycastTest, GroupThatIgnoresItsParentsBlocksAgain) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* panel = Widget("Panel", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(300, 300));
  panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  GameObject* passed = ImageAt("Passed", panel, Vec2(-100, 0), Vec2(50, 50));
  GameObject* island = Widget("Island", panel, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(300, 300));
  island->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
  GameObject* caught = ImageAt("Caught", island, Vec2(100, 0), Vec2(50, 50));
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2(-100, 0))), nullptr);
  (void)passed;
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2(100, 0))), caught);
  island->GetComponent<CanvasGroup>()->SetEnabled(false);  // a disabled group has no say
  // With the island's group out of play, the panel's setting reaches Caught as well.
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2(100, 0))), nullptr);
}

// No string is set: the 80 × 20 rectangle is what catches the ray, and (30, 5) is within its 40
// and 10 px on either side of the centre.
TEST_F(RaycastTest, TextIsARaycastTargetToo) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* label = Widget("Label", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(80, 20));
  label->AddComponent<Text>();
  EXPECT_EQ(ui.RaycastTop(Screen(Vec2(30, 5))), label);
}

TEST_F(RaycastTest, PointerOverUiFollowsTheRoutedPointer) {
  GameObject* canvas = MakeCanvas("Canvas");
  ImageAt("Button", canvas, Vec2(), Vec2(100, 100));
  EXPECT_FALSE(ui.IsPointerOverUI()) << "no pointer seen yet";
  Move(Screen(Vec2(10, 10)));
  EXPECT_TRUE(ui.IsPointerOverUI());
  // -1 is the pointer id that Move uses when it is given none.
  EXPECT_TRUE(ui.IsPointerOverGameObject(-1));
  EXPECT_FALSE(ui.IsPointerOverGameObject(4)) << "no such finger";
  Move(Screen(Vec2(200, 10)));
  EXPECT_FALSE(ui.IsPointerOverUI());
  PointerSample gone;
  ui.ProcessPointer(gone);
  EXPECT_FALSE(ui.IsPointerOverUI());
}

TEST_F(RaycastTest, PointerOverUiReadsTouchesAndTheMouseFromInput) {
  UseInput();
  GameObject* canvas = MakeCanvas("Canvas");
  ImageAt("Button", canvas, Vec2(), Vec2(100, 100));

  // Given in raw pixels, not through Screen(), so the mouse is far from the button at 450..550 ×
  // 200..300.
  manual.MoveMouse(Vec2(10, 10));
  manual.TouchAt(3, TouchPhase::Began, Screen(Vec2(20, 20)));
  // Input set on the back end reaches the UI during the step, so the questions must come after it.
  w.Step();
  EXPECT_TRUE(ui.IsPointerOverUI()) << "the first touch is the UI's pointer";
  EXPECT_TRUE(ui.IsPointerOverGameObject(3));
  EXPECT_FALSE(ui.IsPointerOverGameObject(-1)) << "the mouse is in the corner";

  manual.TouchAt(3, TouchPhase::Moved, Screen(Vec2(300, 20)));
  w.Step();
  EXPECT_FALSE(ui.IsPointerOverUI());
  EXPECT_FALSE(ui.IsPointerOverGameObject(3));
}

}  // namespace
}  // namespace lh
