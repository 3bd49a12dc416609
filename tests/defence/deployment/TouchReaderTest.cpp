// The first touch as defence mode reads it, for quick taps and clicks whose
// press and release fall into one frame: the stroke reader must see a Began
// and then an Ended, or a tap places nothing, or the next tap draws on from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defence/deployment/SpawnManagerFixture.h"
#include "defence/deployment/TouchReader.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "support/TestWorld.h"

namespace Game::Scripts::test {
namespace {

using lh::TouchPhase;

std::string Phase(const std::optional<lh::Touch>& touch) { return touch ? lh::TouchPhaseName(touch->phase) : "none"; }

TEST(FirstTouch, QuickTapsAndClicksReadAsBeganThenEnded) {
  struct Case {
    const char* name;
    std::vector<lh::InputFrame> frames;
    std::vector<std::string> expected;  // the phase FirstTouch gives, frame by frame
  };
  const Vec2 at(300, 200);
  const std::vector<Case> cases = {
      {"a tap within one frame",
       {{.touches = {{0, TouchPhase::Began, at}, {0, TouchPhase::Ended, at}}}, {}, {}},
       {"began", "ended", "none"}},
      {"a mouse click within one frame, no touch screen",
       {{.mouseButtons = {{0, true}, {0, false}}, .mousePosition = at}, {}, {}},
       {"began", "ended", "none"}},
      {"a mouse press held over frames",
       {{.mouseButtons = {{0, true}}, .mousePosition = at}, {}, {.mouseButtons = {{0, false}}}, {}},
       {"began", "moved", "ended", "none"}},
      {"two mouse clicks within one frame",
       {{.mouseButtons = {{0, true}, {0, false}, {0, true}, {0, false}}, .mousePosition = at}, {}, {}, {}, {}},
       {"began", "ended", "began", "ended", "none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lh::ManualInput manual;
    lh::Input input(&manual);
    lh::test::TestWorld w;
    w.world.AddSystem(&input);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      manual.next() = c.frames[i];
      w.Step();
      EXPECT_EQ(Phase(FirstTouch(w.world)), c.expected[i]);
    }
  }
}

// Two quick taps on the floor in the tactic phase: each is a stroke of its own
// with one soldier, and nothing is drawn between them.
class QuickTapTest : public SpawnManagerTest {
 protected:
  void TapTwiceOnTheFloor(bool mouse) {
    Build(5);
    int soldiers = 0;
    for (const Vec3 floor : {Vec3(-1, 0, 0), Vec3(1.5f, 0, 0)}) {
      SCOPED_TRACE("tap at x " + std::to_string(floor.x));
      const Vec3 s = camera->WorldToScreenPoint(floor);
      const Vec2 screen(s.x, s.y);
      if (mouse) {
        manual.MoveMouse(screen);
        manual.MouseButton(0, true);
        manual.MouseButton(0, false);
      } else {
        manual.TouchAt(0, TouchPhase::Began, screen);
        manual.TouchAt(0, TouchPhase::Ended, screen);
      }
      w.Step();
      ++soldiers;
      ASSERT_EQ(manager->SpawnPoints().size(), 1u) << "the tap's point, at once";
      ExpectNear(manager->SpawnPoints()[0], Vec3(floor.x, 0.5f, 0));
      EXPECT_EQ(CurrentLevel().SpawnedSoldiers(), soldiers);
      w.Step();
      EXPECT_TRUE(manager->Points().empty()) << "the lift ends the stroke";
      EXPECT_EQ(CurrentLevel().SpawnedSoldiers(), soldiers);
    }
    EXPECT_EQ(Soldiers().size(), 2u);
    EXPECT_EQ(CurrentLevel().Phase(), LevelPhase::TACTIC);
  }
};

TEST_F(QuickTapTest, EachQuickFingerTapOnTheFloorPlacesOneSoldier) { TapTwiceOnTheFloor(false); }
TEST_F(QuickTapTest, EachQuickMouseClickOnTheFloorPlacesOneSoldier) { TapTwiceOnTheFloor(true); }

}  // namespace
}  // namespace Game::Scripts::test
