/*
 * Tests the tutorial hand that circles the king on the screen until the player touches. The
 * fixture wires camera, king, hand and picture, then steps one frame. Show only starts the
 * animation; later frames place the hand and set the picture's state, so tests step the world
 * before they look. The hand's angle comes from the time since the level loaded, which lets a test
 * compute the expected place from the world clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "defence/hud/HudFixture.h"
#include "defence/hud/TutorialHandController.h"
#include "defence/level/King.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace Game::Scripts::test {
namespace {

class TutorialHandTest : public ::testing::Test {
 protected:
  TutorialHandTest() {
    w.world.AddSystem(&input);
    lh::GameObject* cam = w.world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<lh::Camera>();
    cam->transform().SetPosition(Vec3(0, 10, -10));
    cam->transform().LookAt(Vec3(0, 0, 0));
    king = w.world.CreateObject("King")->AddComponent<King>();
    king->transform().SetPosition(Vec3(1, 0, 2));

    lh::GameObject* hand = w.world.CreateObject("TutorialHand");
    rect = hand->AddComponent<lh::RectTransform>();
    controller = hand->AddComponent<UI::TutorialHandController>();
    controller->element = w.MakeElement("HandPicture");
    controller->king = king;
    // The two radii differ so that a test can tell from the hand's distance which mode was used.
    // The offset has unequal parts of opposite sign, so swapped or negated axes would show.
    controller->tacticsCircleRadius = 100;
    controller->battleCircleRadius = 40;
    controller->offset = Vec2(5, -7);
    controller->startPositionOffset = 0;
    w.Step();
  }

  // The centre of the hand's circle, before the controller's offset is added.
  Vec2 KingOnScreen() const {
    Vec3 s = camera->WorldToScreenPoint(king->transform().Position());
    return Vec2(s.x, s.y);
  }
  // Where the UI draws the hand: its rectangle's pivot.
  Vec2 HandOnScreen() const { return rect->ScreenPosition(); }
  int HandState() const { return HudWorld::StateOf(*controller->element); }
  // Steps whole frames until the level clock reaches the given time. The small slack avoids an
  // extra frame when the summed frame times fall just short of it.
  void StepUntil(double seconds) {
    while (w.world.time().timeSinceLevelLoad + 1e-9 < seconds) w.Step();
  }

  HudWorld w;
  lh::ManualInput manual;
  lh::Input input{&manual};
  lh::Camera* camera = nullptr;
  King* king = nullptr;
  lh::RectTransform* rect = nullptr;
  UI::TutorialHandController* controller = nullptr;
};

TEST_F(TutorialHandTest, WithoutSpeedTheHandStaysRightOfTheCentreAtTheModesRadius) {
  // Speed 0 with start offset 0 keeps the angle at 0, where cosine is 1 and sine 0: the hand sits
  // one radius to the right, plus the offset.
  controller->speed = 0;
  struct Case {
    bool isBattle;
    float radius;
  };
  for (const Case c : {Case{false, 100}, Case{true, 40}}) {
    SCOPED_TRACE(c.isBattle ? "battle" : "tactics");
    controller->Show(c.isBattle);
    EXPECT_NE(HandState(), kShow) << "the picture is shown by the next update";
    w.Step(3);
    const Vec2 expected = KingOnScreen() + Vec2(c.radius, 0) + Vec2(5, -7);
    EXPECT_NEAR(HandOnScreen().x, expected.x, 1e-3);
    EXPECT_NEAR(HandOnScreen().y, expected.y, 1e-3);
    EXPECT_FLOAT_EQ(controller->transform().Position().z, 0);
    EXPECT_EQ(HandState(), kShow);
    // Resets the picture, or the second pass would still find it shown right after Show.
    controller->Hide();
  }
}

TEST_F(TutorialHandTest, FadesOutOverTheTopOfItsCircle) {
  controller->speed = 90;  // a quarter turn a second, starting at angle 0
  controller->Show(false);
  struct Case {
    double time;
    bool hidden;
  };
  // At 90 degrees a second these times mean 22.5, 63, 90, 126, 157.5 and 270 degrees. The hidden
  // ones lie around 90, the top of the circle.
  const Case cases[] = {{0.25, false}, {0.7, true}, {1.0, true}, {1.4, true}, {1.75, false}, {3.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    StepUntil(c.time);
    EXPECT_EQ(HandState(), c.hidden ? kHide : kShow);
    EXPECT_TRUE(controller->ShouldAnimate()) << "fading out is not stopping";
  }
  // The hand moves on its circle: at about angle 270 it is below the centre.
  const float a = static_cast<float>(w.world.time().timeSinceLevelLoad * 90 * 0.017453292);
  // The factor above turns degrees into radians. Near 270 degrees the sine is about -1, so y is
  // roughly 100 + 7 = 107 below the king, which meets the looser bound of 90 in the last check.
  const Vec2 expected = KingOnScreen() + Vec2(100 * std::cos(a), 100 * std::sin(a)) + Vec2(5, -7);
  EXPECT_NEAR(HandOnScreen().x, expected.x, 1e-2);
  EXPECT_NEAR(HandOnScreen().y, expected.y, 1e-2);
  EXPECT_LT(HandOnScreen().y, KingOnScreen().y - 90);
}

TEST_F(TutorialHandTest, TheFirstTouchHidesItForGood) {
  controller->speed = 0;
  controller->Show(false);
  w.Step();
  ASSERT_EQ(HandState(), kShow);
  const Vec2 before = HandOnScreen();
  manual.TouchAt(0, lh::TouchPhase::Began, Vec2(300, 300));
  w.Step();
  EXPECT_FALSE(controller->ShouldAnimate());
  EXPECT_EQ(HandState(), kHide);
  // Lifting the finger must not bring the hand back, so ten more frames run without a touch.
  manual.TouchAt(0, lh::TouchPhase::Ended, Vec2(300, 300));
  w.Step(10);
  EXPECT_EQ(HandState(), kHide) << "stays hidden after the finger lifts";
  EXPECT_EQ(HandOnScreen(), before) << "and keeps its last place";
}

TEST_F(TutorialHandTest, ShowWhileAFingerIsDownLastsOneFrame) {
  // No Ended follows, so the finger still counts as down in the frame after Show, and that frame
  // stops the hand again.
  manual.TouchAt(0, lh::TouchPhase::Began, Vec2(10, 10));
  w.Step();
  controller->speed = 0;
  controller->Show(true);
  w.Step();
  EXPECT_FALSE(controller->ShouldAnimate());
  EXPECT_EQ(HandState(), kHide);
}

TEST_F(TutorialHandTest, TheLeftMouseButtonCountsAsATouch) {
  controller->speed = 0;
  controller->Show(false);
  w.Step();
  manual.MoveMouse(Vec2(50, 50));
  manual.MouseButton(0, true);
  w.Step();
  EXPECT_FALSE(controller->ShouldAnimate());
}

// This world has no king or camera, so only the picture's state is checked. With the limit at 90,
// the hand is still shown at 81 degrees, whereas the test above finds it hidden at 63 with the
// default limit.
TEST(TutorialHandController, AtNinetyDegreesTheHandHidesOnlyAtTheVeryTop) {
  HudWorld w;
  auto* controller = w.world.CreateObject("TutorialHand")->AddComponent<UI::TutorialHandController>();
  controller->element = w.MakeElement("HandPicture");
  controller->angleToChangeVisibility = 90;
  controller->startPositionOffset = 0;
  controller->speed = 90;
  w.Step();
  controller->Show(false);
  while (w.world.time().timeSinceLevelLoad < 0.9) w.Step();  // about 81 degrees
  EXPECT_EQ(HudWorld::StateOf(*controller->element), kShow);
}

}  // namespace
}  // namespace Game::Scripts::test
