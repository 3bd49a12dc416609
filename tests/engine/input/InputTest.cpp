#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() { tw.world.AddSystem(&input); }

  test::TestWorld tw;
  ManualInput manual;
  Input input{&manual};
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndNamesIgnoreCase) {
  struct Frame {
    std::vector<InputFrame::KeyChange> changes;
    bool held, down, up;
  };
  const std::vector<Frame> frames = {
      {{{"X", true}}, true, true, false},   // pressed
      {{}, true, false, false},             // still held
      {{{"x", true}}, true, false, false},  // a repeat is no new press
      {{{"x", false}}, false, false, true},
      {{}, false, false, false},
      {{{"x", true}, {"x", false}}, false, true, true},  // tapped within one frame
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    for (const auto& c : frames[i].changes) manual.Key(c.key, c.down);
    tw.Step();
    EXPECT_EQ(input.GetKey("x"), frames[i].held);
    EXPECT_EQ(input.GetKeyDown("X"), frames[i].down);
    EXPECT_EQ(input.GetKeyUp("x"), frames[i].up);
    EXPECT_FALSE(input.GetKey("a"));
  }
}

TEST_F(InputTest, MouseButtonsPositionAndAxes) {
  manual.MoveMouse({100, 50});
  manual.MouseButton(2, true);
  manual.Wheel(0.1f);
  tw.Step();
  EXPECT_TRUE(input.GetMouseButton(2));
  EXPECT_TRUE(input.GetMouseButtonDown(2));
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_EQ(input.mousePosition().x, 100);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 10.0f);  // pixels × 0.1
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 5.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.1f);
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);

  manual.MoveMouse({90, 70});
  tw.Step();
  EXPECT_TRUE(input.GetMouseButton(2));
  EXPECT_FALSE(input.GetMouseButtonDown(2));
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), -1.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 2.0f);
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);  // the wheel is per frame

  manual.MouseButton(2, false);
  tw.Step();  // no movement: the axes rest
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.mousePosition().y, 70);
  EXPECT_TRUE(input.GetMouseButtonUp(2));
  EXPECT_FALSE(input.GetMouseButton(2));
  EXPECT_FALSE(input.GetMouseButton(-1));
  EXPECT_FALSE(input.GetMouseButton(Input::kMouseButtons));
}

TEST_F(InputTest, TouchPhasesAndDeltasAcrossFrames) {
  struct Step {
    std::vector<InputFrame::TouchReport> reports;
    int count;
    TouchPhase phase;  // of touch 0
    Vec2 position, delta;
  };
  const std::vector<Step> steps = {
      {{{0, TouchPhase::Began, {10, 20}}}, 1, TouchPhase::Began, {10, 20}, {0, 0}},
      {{{0, TouchPhase::Moved, {15, 10}}}, 1, TouchPhase::Moved, {15, 10}, {5, -10}},
      {{}, 1, TouchPhase::Stationary, {15, 10}, {0, 0}},  // held without news
      {{}, 1, TouchPhase::Stationary, {15, 10}, {0, 0}},
      {{{0, TouchPhase::Ended, {16, 10}}}, 1, TouchPhase::Ended, {16, 10}, {1, 0}},
      {{}, 0, TouchPhase::Began, {}, {}},  // gone the frame after it ended
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    for (const auto& r : steps[i].reports) manual.TouchAt(r.fingerId, r.phase, r.position);
    tw.Step();
    ASSERT_EQ(input.touchCount(), steps[i].count);
    if (steps[i].count == 0) continue;
    const Touch& t = input.GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, steps[i].phase);
    EXPECT_EQ(t.position.x, steps[i].position.x);
    EXPECT_EQ(t.position.y, steps[i].position.y);
    EXPECT_EQ(t.deltaPosition.x, steps[i].delta.x);
    EXPECT_EQ(t.deltaPosition.y, steps[i].delta.y);
  }
  EXPECT_THROW(input.GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, FingersKeepTheirOrderAndUnknownFingersAreHandled) {
  manual.TouchAt(3, TouchPhase::Began, {1, 1});
  manual.TouchAt(7, TouchPhase::Began, {2, 2});
  manual.TouchAt(9, TouchPhase::Ended, {5, 5});  // never went down: ignored
  tw.Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 3);
  EXPECT_EQ(input.GetTouch(1).fingerId, 7);

  manual.TouchAt(3, TouchPhase::Ended, {1, 1});
  manual.TouchAt(4, TouchPhase::Moved, {8, 8});  // news of a finger not yet down: it is down now
  tw.Step();
  ASSERT_EQ(input.touchCount(), 3);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(2).fingerId, 4);
  EXPECT_EQ(input.GetTouch(2).phase, TouchPhase::Began);

  tw.Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 7);  // the lifted first finger is gone; the next is first
}

TEST_F(InputTest, BeganAndMovedInOneFrameStaysBegan) {
  manual.TouchAt(0, TouchPhase::Began, {0, 0});
  manual.TouchAt(0, TouchPhase::Moved, {4, 3});
  tw.Step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position.x, 4);
  EXPECT_EQ(input.GetTouch(0).deltaPosition.x, 0);
}

TEST(InputLookup, FindAndOf) {
  test::TestWorld tw;
  EXPECT_EQ(Input::Find(tw.world), nullptr);
  EXPECT_THROW(Input::Of(tw.world), std::logic_error);
  Input input;
  tw.world.AddSystem(&input);
  EXPECT_EQ(&Input::Of(tw.world), &input);
  tw.Step();  // no back end: nothing happens
  EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
}  // namespace lh
