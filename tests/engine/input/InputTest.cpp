/*
 * Checks how raw reports of keys, mouse and fingers become the state that readers see in each
 * frame. A test queues reports in a ManualInput, steps the world so that the Input system takes
 * them in, and then queries Input. Down and up edges last one frame, and fingers keep their order
 * from frame to frame. The largest test feeds several changes of one key, button or finger in a
 * single frame and checks that they are spread over the following frames, in order, with none
 * lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

class InputTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so input is complete here although it is declared
  // last.
  InputTest() { tw.world.AddSystem(&input); }

  test::TestWorld tw;
  ManualInput manual;
  // Holds the address of manual, which is why manual is declared before it.
  Input input{&manual};
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndNamesIgnoreCase) {
  struct Frame {
    std::vector<InputFrame::KeyChange> changes;
    bool held, down, up;
  };
  // The rows are consecutive frames of one run, so each depends on the state left by the rows
  // before it. The mixed "X" and "x" stand for the same key in reports and in queries alike.
  const std::vector<Frame> frames = {
      {{{"X", true}}, true, true, false},   // pressed
      {{}, true, false, false},             // still held
      {{{"x", true}}, true, false, false},  // a repeat is no new press
      {{{"x", false}}, false, false, true},
      {{}, false, false, false},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    // Reports only collect here; the queries see them after the Step below.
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
  // The pointer counts as having started at (0, 0), so the first move is 100 and 50 pixels, or 10
  // and 5 on the axes. The wheel value passes through unscaled.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 10.0f);  // pixels × 0.1
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 5.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.1f);
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);

  manual.MoveMouse({90, 70});
  tw.Step();
  EXPECT_TRUE(input.GetMouseButton(2));
  EXPECT_FALSE(input.GetMouseButtonDown(2));
  // Movement is measured from the last frame's position: (90 - 100) x 0.1 = -1 and (70 - 50) x 0.1
  // = 2.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), -1.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 2.0f);
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);  // the wheel is per frame

  manual.MouseButton(2, false);
  tw.Step();  // no movement: the axes rest
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.mousePosition().y, 70);
  EXPECT_TRUE(input.GetMouseButtonUp(2));
  EXPECT_FALSE(input.GetMouseButton(2));
  // Numbers outside the range read as not held instead of failing; kMouseButtons is the first one
  // past the end.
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
  // The delta is the step from the previous frame's position: (15, 10) less (10, 20) is (5, -10).
  // A finger without news stays in the list as stationary with delta zero, and a lifted one is
  // still listed for the frame in which it ends.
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
    // Without a touch there is nothing to compare, and GetTouch(0) would throw, as the check after
    // the loop shows.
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
  // The lifted finger keeps its place for its last frame, so 7 is still second, and the new finger
  // 4 joins at the end.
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
  // The two reports merge into one: the phase stays Began, the position is the latest, and the
  // delta is zero because the finger had no earlier frame to move from.
  EXPECT_EQ(input.GetTouch(0).position.x, 4);
  EXPECT_EQ(input.GetTouch(0).deltaPosition.x, 0);
}

// What the readers of one frame see: the key "x", mouse button 0 and every
// finger, as "x down held; b0 up; f0 began (10,20) +(0,0)".
std::string Seen(const Input& input) {
  std::vector<std::string> parts;
  auto flags = [](std::string name, bool down, bool up, bool held) {
    // The empty result tells the caller to add no part at all, not even the name.
    if (!down && !up && !held) return std::string();
    if (down) name += " down";
    if (up) name += " up";
    if (held) name += " held";
    return name;
  };
  if (auto x = flags("x", input.GetKeyDown("x"), input.GetKeyUp("x"), input.GetKey("x")); !x.empty())
    parts.push_back(x);
  if (auto b = flags("b0", input.GetMouseButtonDown(0), input.GetMouseButtonUp(0), input.GetMouseButton(0)); !b.empty())
    parts.push_back(b);
  // Cuts off the fraction, which loses nothing here because the cases use whole coordinates.
  auto number = [](float v) { return std::to_string(static_cast<int>(v)); };
  for (int i = 0; i < input.touchCount(); ++i) {
    const Touch& t = input.GetTouch(i);
    parts.push_back("f" + std::to_string(t.fingerId) + " " + TouchPhaseName(t.phase) + " (" + number(t.position.x) +
                    "," + number(t.position.y) + ") +(" + number(t.deltaPosition.x) + "," + number(t.deltaPosition.y) +
                    ")");
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

// A press and a release that a back end reports in one frame must both reach
// the readers: each key, button and finger changes at most once a frame, and
// what came after waits for the next frame, in order.
TEST(InputWithinOneFrame, EveryPressAndReleaseIsSeen) {
  using P = TouchPhase;
  struct Case {
    const char* name;
    // Each entry is one frame's whole report. Empty entries matter: they are the frames in which
    // changes held back earlier come out.
    std::vector<InputFrame> frames;     // what the back end reports, frame by frame
    std::vector<std::string> expected;  // what readers see, frame by frame
  };
  // A change waits when its key, button or finger has already changed in this frame. A double
  // click is four changes and so takes four frames: down, up, down, up. A move is no such change
  // and merges into the Began before it, giving (4,3) with delta zero, while the lift behind it
  // waits and brings its own point (5,3), hence delta (1,0). Waiting is counted separately for
  // each key, button and finger, and a later frame's news for the same one queues behind what is
  // already held back.
  const std::vector<Case> cases = {
      {"a key tapped within one frame", {{.keys = {{"x", true}, {"x", false}}}, {}, {}}, {"x down held", "x up", ""}},
      {"a key pressed, released and pressed again within one frame",
       {{.keys = {{"x", true}, {"X", false}, {"x", true}}}, {}, {}, {}},
       {"x down held", "x up", "x down held", "x held"}},
      {"a held key released and pressed again within one frame",
       {{.keys = {{"x", true}}}, {.keys = {{"x", false}, {"x", true}}}, {}},
       {"x down held", "x up", "x down held"}},
      {"a repeated press is no change and holds nothing back",
       {{.keys = {{"x", true}}}, {.keys = {{"x", true}, {"x", false}}}, {}},
       {"x down held", "x up", ""}},
      {"a quick mouse click", {{.mouseButtons = {{0, true}, {0, false}}}, {}, {}}, {"b0 down held", "b0 up", ""}},
      {"a double click within one frame",
       {{.mouseButtons = {{0, true}, {0, false}, {0, true}, {0, false}}}, {}, {}, {}, {}},
       {"b0 down held", "b0 up", "b0 down held", "b0 up", ""}},
      {"a finger tapped within one frame",
       {{.touches = {{0, P::Began, {10, 20}}, {0, P::Ended, {12, 20}}}}, {}, {}},
       {"f0 began (10,20) +(0,0)", "f0 ended (12,20) +(2,0)", ""}},
      {"began, moved and ended within one frame: the lift carries its own point",
       {{.touches = {{0, P::Began, {0, 0}}, {0, P::Moved, {4, 3}}, {0, P::Ended, {5, 3}}}}, {}},
       {"f0 began (4,3) +(0,0)", "f0 ended (5,3) +(1,0)"}},
      {"a canceled tap",
       {{.touches = {{0, P::Began, {1, 1}}, {0, P::Canceled, {1, 1}}}}, {}, {}},
       {"f0 began (1,1) +(0,0)", "f0 canceled (1,1) +(0,0)", ""}},
      {"a held finger lifted and put down again within one frame",
       {{.touches = {{0, P::Began, {1, 1}}}}, {.touches = {{0, P::Ended, {2, 2}}, {0, P::Began, {3, 3}}}}, {}, {}},
       {"f0 began (1,1) +(0,0)", "f0 ended (2,2) +(1,1)", "f0 began (3,3) +(0,0)", "f0 stationary (3,3) +(0,0)"}},
      {"a lifted finger that moves again is down again, the frame after",
       {{.touches = {{0, P::Began, {1, 1}}}}, {.touches = {{0, P::Ended, {2, 2}}, {0, P::Moved, {3, 3}}}}, {}},
       {"f0 began (1,1) +(0,0)", "f0 ended (2,2) +(1,1)", "f0 began (3,3) +(0,0)"}},
      {"two taps within one frame",
       {{.touches = {{0, P::Began, {1, 1}}, {0, P::Ended, {1, 1}}, {0, P::Began, {5, 5}}, {0, P::Ended, {6, 5}}}},
        {},
        {},
        {},
        {}},
       {"f0 began (1,1) +(0,0)", "f0 ended (1,1) +(0,0)", "f0 began (5,5) +(0,0)", "f0 ended (6,5) +(1,0)", ""}},
      {"the next frame's news waits behind a lift held back",
       {{.touches = {{0, P::Began, {1, 1}}, {0, P::Ended, {1, 1}}}}, {.touches = {{0, P::Began, {5, 5}}}}, {}},
       {"f0 began (1,1) +(0,0)", "f0 ended (1,1) +(0,0)", "f0 began (5,5) +(0,0)"}},
      {"what is held back for one finger or key keeps no other waiting",
       {{.keys = {{"x", true}}, .touches = {{0, P::Began, {1, 1}}, {0, P::Ended, {1, 1}}, {1, P::Began, {7, 7}}}},
        {.keys = {{"x", false}}, .touches = {{1, P::Ended, {8, 7}}}},
        {}},
       {"x down held; f0 began (1,1) +(0,0); f1 began (7,7) +(0,0)",
        "x up; f0 ended (1,1) +(0,0); f1 ended (8,7) +(1,0)", ""}},
      {"the mouse standing in for the first finger keeps step with it",
       {{.mouseButtons = {{0, true}, {0, false}}, .touches = {{0, P::Began, {3, 4}}, {0, P::Ended, {3, 4}}}}, {}, {}},
       {"b0 down held; f0 began (3,4) +(0,0)", "b0 up; f0 ended (3,4) +(0,0)", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own back end, input and world, so no held key or waiting change leaks
    // into the next case.
    ManualInput reports;
    Input fresh(&reports);
    test::TestWorld world;
    world.world.AddSystem(&fresh);
    // The loop below indexes both lists with one counter, so a case with unequal lists must end
    // the test here.
    ASSERT_EQ(c.frames.size(), c.expected.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      // Replaces the whole report for the coming frame, which allows a case to mix keys, buttons
      // and touches in one value.
      reports.next() = c.frames[i];
      world.Step();
      EXPECT_EQ(Seen(fresh), c.expected[i]);
    }
  }
}

TEST(InputLookup, FindAndOf) {
  test::TestWorld tw;
  // Before a system is added, Find answers with null and Of throws, so Find suits callers that can
  // do without input.
  EXPECT_EQ(Input::Find(tw.world), nullptr);
  EXPECT_THROW(Input::Of(tw.world), std::logic_error);
  // Built without a back end, so stepping must cope with having nobody to ask for reports.
  Input input;
  tw.world.AddSystem(&input);
  EXPECT_EQ(&Input::Of(tw.world), &input);
  tw.Step();  // no back end: nothing happens
  EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
}  // namespace lh
