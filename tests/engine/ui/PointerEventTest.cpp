#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/ui/PointerEvents.h"

namespace lh {
namespace {

// Records every pointer event it gets as "kind x,y".
class Probe : public Component,
              public IPointerDownHandler,
              public IDragHandler,
              public IPointerUpHandler,
              public IPointerClickHandler {
 public:
  std::vector<std::string> events;
  std::vector<PointerEventData> data;

  void OnPointerDown(const PointerEventData& d) override { Add("down", d); }
  void OnDrag(const PointerEventData& d) override { Add("drag", d); }
  void OnPointerUp(const PointerEventData& d) override { Add("up", d); }
  void OnPointerClick(const PointerEventData& d) override { Add("click", d); }

 private:
  void Add(const char* kind, const PointerEventData& d) {
    events.push_back(std::string(kind) + " " + std::to_string(static_cast<int>(d.position.x)) + "," +
                     std::to_string(static_cast<int>(d.position.y)));
    data.push_back(d);
  }
};

using Events = std::vector<std::string>;

class PointerEventTest : public test::UiFixture {
 protected:
  PointerEventTest() {
    GameObject* canvas = MakeCanvas("Canvas");
    pad = ImageAt("Pad", canvas, Vec2(), Vec2(200, 200));  // screen 400..600 × 150..350
    probe = pad->AddComponent<Probe>();
    knob = ImageAt("Knob", pad, Vec2(), Vec2(40, 40));  // no handler: events go up to Pad
  }
  GameObject* pad;
  GameObject* knob;
  Probe* probe;
};

TEST_F(PointerEventTest, DownDragUpAndClickGoToTheWidgetThatGotTheDown) {
  Down(Vec2(500, 250));  // on the knob
  Move(Vec2(520, 260));
  Move(Vec2(520, 260));  // no movement, no drag
  Move(Vec2(900, 480));  // far outside the pad: still dragged
  Move(Vec2(550, 300));  // back over the pad
  Up(Vec2(550, 300));
  EXPECT_EQ(probe->events,
            (Events{"down 500,250", "drag 520,260", "drag 900,480", "drag 550,300", "up 550,300", "click 550,300"}));
  EXPECT_EQ(probe->data[1].delta, Vec2(20, 10));
  EXPECT_EQ(probe->data[2].delta, Vec2(380, 220));
  EXPECT_EQ(probe->data[4].pressPosition, Vec2(500, 250));
  EXPECT_EQ(probe->data[0].pointerId, -1);
}

TEST_F(PointerEventTest, ReleaseAwayFromTheWidgetIsNoClick) {
  Down(Vec2(450, 200));
  Move(Vec2(700, 200));
  Up(Vec2(700, 200));
  EXPECT_EQ(probe->events, (Events{"down 450,200", "drag 700,200", "up 700,200"}));

  probe->events.clear();
  Down(Vec2(700, 200));  // pressed outside, released over it: nothing at all
  Up(Vec2(500, 250));
  EXPECT_TRUE(probe->events.empty());
}

TEST_F(PointerEventTest, DisabledHandlerGetsNothingAndAnotherFingerCancelsThePress) {
  probe->SetEnabled(false);
  Tap(Vec2(500, 250));
  EXPECT_TRUE(probe->events.empty());

  probe->SetEnabled(true);
  Down(Vec2(500, 250), 1);
  Move(Vec2(510, 250), 2);  // finger 1 lifted off unseen; finger 2 is now first
  Up(Vec2(510, 250), 2);
  EXPECT_EQ(probe->events, (Events{"down 500,250", "up 500,250"})) << "the press ends without a click";
}

TEST_F(PointerEventTest, PressAndReleaseInOneFrameIsAClick) {
  Pointer(Vec2(500, 250), true, false, true);
  EXPECT_EQ(probe->events, (Events{"down 500,250", "up 500,250", "click 500,250"}));

  // Held, then released and pressed again within one frame (still held at its
  // end): the first press ends with its click before the second begins.
  probe->events.clear();
  Down(Vec2(500, 250));
  Pointer(Vec2(510, 250), true, true, true);
  Up(Vec2(520, 250));
  EXPECT_EQ(probe->events,
            (Events{"down 500,250", "up 510,250", "click 510,250", "down 510,250", "up 520,250", "click 520,250"}));
}

TEST_F(PointerEventTest, MouseAndTouchFromInputBecomePointerEvents) {
  UseInput();

  manual.MoveMouse(Vec2(500, 250));
  manual.MouseButton(0, true);
  w.Step();
  manual.MoveMouse(Vec2(530, 250));
  w.Step();
  manual.MouseButton(0, false);
  w.Step();
  EXPECT_EQ(probe->events, (Events{"down 500,250", "drag 530,250", "up 530,250", "click 530,250"}));

  probe->events.clear();
  probe->data.clear();
  manual.TouchAt(7, TouchPhase::Began, Vec2(420, 170));
  w.Step();
  manual.TouchAt(7, TouchPhase::Moved, Vec2(430, 180));
  w.Step();
  w.Step();  // stationary
  manual.TouchAt(7, TouchPhase::Ended, Vec2(430, 180));
  w.Step();
  EXPECT_EQ(probe->events, (Events{"down 420,170", "drag 430,180", "up 430,180", "click 430,180"}));
  EXPECT_EQ(probe->data[0].pointerId, 7);
}

// A quick click or tap whose press and release the back end reports in one
// frame: the widget gets its down, up and click once each, as for a slow one.
TEST_F(PointerEventTest, QuickClicksAndTapsWithinOneFrameAreClicks) {
  UseInput();
  using P = TouchPhase;
  struct Case {
    const char* name;
    InputFrame frame;  // everything the back end saw, in one frame
    Events expected;
  };
  const Vec2 at(500, 250);
  const std::vector<Case> cases = {
      {"a quick mouse click", {.mouseButtons = {{0, true}, {0, false}}, .mousePosition = at}, {"down", "up", "click"}},
      {"a quick tap", {.touches = {{3, P::Began, at}, {3, P::Ended, at}}}, {"down", "up", "click"}},
      {"a quick click of the mouse standing in for the first finger",
       {.mouseButtons = {{0, true}, {0, false}},
        .mousePosition = at,
        .touches = {{0, P::Began, at}, {0, P::Ended, at}}},
       {"down", "up", "click"}},
      {"a double click within one frame",
       {.mouseButtons = {{0, true}, {0, false}, {0, true}, {0, false}}, .mousePosition = at},
       {"down", "up", "click", "down", "up", "click"}},
      {"two taps within one frame",
       {.touches = {{3, P::Began, at}, {3, P::Ended, at}, {3, P::Began, at}, {3, P::Ended, at}}},
       {"down", "up", "click", "down", "up", "click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe->events.clear();
    manual.next() = c.frame;
    w.Step(6);  // the first frame and what it held back for the next ones
    Events kinds;
    for (const std::string& e : probe->events) kinds.push_back(e.substr(0, e.find(' ')));
    EXPECT_EQ(kinds, c.expected);
  }
}

}  // namespace
}  // namespace lh
