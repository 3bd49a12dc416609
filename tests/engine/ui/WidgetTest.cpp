/*
 * Exercises buttons, sliders, dropdowns, texts, images and canvas groups through direct calls,
 * simulated pointer events and scripted actions. Most tests build widgets under one canvas, wire
 * them to the components of a shared host object or to lambda subscribers, and compare what was
 * recorded with an exact list. Persistent calls are wired by target, method name and optional
 * component name, and their results show up in the Menu's list, while lambdas collect event values
 * directly. Expected lists check order as well as content, so a repeated or missing notification
 * fails a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiActions.h"

namespace lh {
namespace {

// A scene component with methods that widgets can be wired to.
class Menu : public Component {
 public:
  // One entry per call with its argument written out, so a single comparison covers order, count
  // and values. Floats go through std::to_string and therefore show six decimals, such as
  // "SetVolume 4.000000".
  std::vector<std::string> calls;
  void Open() { calls.push_back("Open"); }
  void ChangePage(int direction) { calls.push_back("ChangePage " + std::to_string(direction)); }
  void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v)); }
  void Say(std::string s) { calls.push_back("Say " + s); }

  static void Describe(TypeBuilder<Menu>& t) {
    t.Name("Menu");
    t.Method<&Menu::Open>("Open");
    t.Method<&Menu::ChangePage>("ChangePage");
    t.Method<&Menu::SetVolume>("SetVolume");
    t.Method<&Menu::Say>("Say");
  }
};

// Shares the method name Open with Menu, so a test can tell whether a record's component name
// picks the right receiver.
class Other : public Component {
 public:
  int opened = 0;
  void Open() { ++opened; }
  static void Describe(TypeBuilder<Other>& t) {
    t.Name("Other");
    t.Method<&Other::Open>("Open");
  }
};

// Leaves the arguments and the dynamic flag at their defaults. With those defaults a slider or
// dropdown passes its new value to the method; a test that wants a fixed argument clears dynamic
// itself.
PersistentCall Call(GameObject* target, std::string method, std::string component = "") {
  PersistentCall c;
  c.target = target;
  c.method = std::move(method);
  c.component = std::move(component);
  return c;
}

// A scripted widget action as the harness plays it; true when it was done.
bool Scripted(World& world, UiAction::Kind kind, std::string path, float value = 0) {
  UiAction action;
  action.kind = kind;
  action.path = std::move(path);
  action.value = value;
  // ApplyUiAction returns something that tests false on success, hence the negation.
  return !ApplyUiAction(world, action);
}

class WidgetTest : public test::UiFixture {
 protected:
  WidgetTest() {
    canvas = MakeCanvas("Canvas");
    host = w.world.CreateObject("Host");
    host->AddComponent<Other>();
    menu = host->AddComponent<Menu>();
    // The sink captures this and keeps every message whatever its level, so a test can count
    // messages exactly. It has to be removed in the destructor, or later log output would write
    // into a destroyed vector.
    logToken = Log::AddSink([this](LogLevel, std::string_view m) { log.emplace_back(m); });
  }
  ~WidgetTest() override { Log::RemoveSink(logToken); }

  GameObject* canvas;
  GameObject* host;
  Menu* menu;
  std::vector<std::string> log;
  int logToken;
};

using Strings = std::vector<std::string>;

// The four records run in list order and the code subscriber comes last. The fourth record goes to
// Other, so it shows in opened and leaves no entry in the menu's list.
TEST_F(WidgetTest, ButtonCallsPersistentListenersByNameThenItsEvent) {
  GameObject* o = ImageAt("Next", canvas, Vec2(), Vec2(100, 40));
  auto* button = o->AddComponent<Button>();
  PersistentCall page = Call(host, "ChangePage", "Menu");
  page.intArgument = -1;
  PersistentCall say = Call(host, "Say");
  say.stringArgument = "hi";
  button->onClickCalls = {Call(host, "Open", "Menu"), page, say, Call(host, "Open", "Other")};
  button->onClick.Subscribe([this] { menu->calls.push_back("event"); });

  button->Press();
  EXPECT_EQ(menu->calls, (Strings{"Open", "ChangePage -1", "Say hi", "event"}));
  EXPECT_EQ(host->GetComponent<Other>()->opened, 1) << "the component named in the record";

  // Refusals: not interactable, locked by a group, inactive.
  menu->calls.clear();
  button->interactable = false;
  button->Press();
  EXPECT_FALSE(Scripted(w.world, UiAction::Kind::Click, "Canvas/Next"));
  button->interactable = true;
  // The group sits on the canvas, not on the button: a lock on an ancestor is enough to refuse the
  // click.
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_FALSE(Scripted(w.world, UiAction::Kind::Click, "Canvas/Next"));
  canvas->GetComponent<CanvasGroup>()->interactable = true;
  o->SetActive(false);
  EXPECT_FALSE(Scripted(w.world, UiAction::Kind::Click, "Canvas/Next"));
  // Covers all the refusals above at once: neither the records nor the event may have run.
  EXPECT_TRUE(menu->calls.empty());

  o->SetActive(true);
  EXPECT_TRUE(Scripted(w.world, UiAction::Kind::Click, "Canvas/Next"));
  EXPECT_FALSE(Scripted(w.world, UiAction::Kind::Click, "Canvas/Nothing"));
  EXPECT_FALSE(Scripted(w.world, UiAction::Kind::Click, "Host")) << "no button there";
  // One accepted click adds Open, ChangePage, Say and event; the two failed actions add nothing.
  EXPECT_EQ(menu->calls.size(), 4u);
}

// The handler count in the dump must follow subscriptions as they come and go: 0 at first, 2 after
// two subscriptions, 1 after one is removed.
TEST_F(WidgetTest, DumpCountsTheClickListenersCodeAdded) {
  Button* button = ImageAt("Ok", canvas, Vec2(), Vec2(100, 40))->AddComponent<Button>();
  auto listeners = [&] {
    // A fresh dump is taken on each call, so the lambda sees the current handlers. Holding it in a
    // local keeps the JSON alive while the loops below refer into it.
    const nlohmann::json dump = DumpWorld(w.world);
    for (const nlohmann::json& o : dump["objects"])
      if (o["path"] == "Canvas/Ok")
        for (const nlohmann::json& c : o["components"])
          if (c["type"] == "Button") return c["state"]["onClick"].dump();
    // Returned when the object or its Button is absent, so the comparison fails with a readable
    // message.
    return std::string("no button in the dump");
  };
  EXPECT_EQ(listeners(), R"({"handlers":0})");
  const auto token = button->onClick.Subscribe([] {});
  button->onClick.Subscribe([] {});
  EXPECT_EQ(listeners(), R"({"handlers":2})");
  button->onClick.Unsubscribe(token);
  EXPECT_EQ(listeners(), R"({"handlers":1})");
}

TEST_F(WidgetTest, PointerClickPressesTheButtonUnderIt) {
  GameObject* o = ImageAt("Ok", canvas, Vec2(), Vec2(100, 40));
  GameObject* label = Widget("Label", o, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(100, 40));
  label->AddComponent<Text>()->text = "OK";
  auto* button = o->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  Tap(Screen(Vec2(10, 5)));  // lands on the label, which has no handler: the button gets it
  EXPECT_EQ(clicks, 1);
  // The same tap at screen point (510, 255) still hits the label, but the button now has to ignore
  // it.
  button->interactable = false;
  Tap(Screen(Vec2(10, 5)));
  EXPECT_EQ(clicks, 1);
}

// One record has lost its target, one names a method that does not exist and one is good. Neither
// broken record may stop the good one from running.
TEST_F(WidgetTest, BrokenWiringIsSkippedAndNamed) {
  GameObject* o = ImageAt("Quit", canvas, Vec2(), Vec2(100, 40));
  auto* button = o->AddComponent<Button>();
  GameObject* doomed = w.world.CreateObject("Doomed");
  doomed->AddComponent<Menu>();
  button->onClickCalls = {Call(doomed, "Open"), Call(host, "Fly"), Call(host, "Open", "Menu")};
  // Destroyed after wiring, so the first record is left with a target that is gone by the time of
  // the press.
  w.world.DestroyImmediate(doomed);
  button->Press();
  EXPECT_EQ(menu->calls, (Strings{"Open"}));
  // A single message means the destroyed target is passed over silently and only the unknown
  // method is reported. The 1 in onClickCalls/1 is the record's index counted from zero. ASSERT
  // guards the access to log[0].
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "Canvas/Quit: onClickCalls/1: no method \"Fly\" on any component of Host");
}

TEST_F(WidgetTest, SliderClampsAndNotifiesOnlyOnChange) {
  auto* slider =
      Widget("Volume", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(200, 20))->AddComponent<Slider>();
  slider->maxValue = 10;
  std::vector<float> seen;
  slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
  PersistentCall dyn = Call(host, "SetVolume");
  PersistentCall fixed = Call(host, "SetVolume");
  // With dynamic off, the call passes floatArgument whatever the slider's value is, so this record
  // yields 0.5 each time.
  fixed.dynamic = false;
  fixed.floatArgument = 0.5f;
  slider->onValueChangedCalls = {dyn, fixed, Call(host, "Open", "Menu")};

  struct Step {
    float set;
    float expected;
  };
  // The second 4 and the final 0 equal the value already held, so they stay silent. 15 is cut to
  // 10 and -3 to 0, and subscribers get the clamped number, not the requested one.
  for (Step s : {Step{4, 4}, Step{4, 4}, Step{15, 10}, Step{-3, 0}, Step{0, 0}}) {
    slider->SetValue(s.set);
    EXPECT_FLOAT_EQ(slider->value, s.expected) << s.set;
  }
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 0}));
  // Three changes times three records give nine entries. Each group holds the slider's value, the
  // fixed 0.5 and the call without an argument, in the order the records were listed.
  EXPECT_EQ(menu->calls, (Strings{"SetVolume 4.000000", "SetVolume 0.500000", "Open", "SetVolume 10.000000",
                                  "SetVolume 0.500000", "Open", "SetVolume 0.000000", "SetVolume 0.500000", "Open"}));

  seen.clear();
  slider->wholeNumbers = true;
  // Rounds to the nearest whole number, so 2.6 becomes 3, and subscribers see the rounded value.
  slider->SetValue(2.6f);
  EXPECT_FLOAT_EQ(slider->value, 3);
  slider->SetValue(7);
  // Lowering the maximum to 5 pulls the value down from 7 and counts as a change, which is where
  // the last 5 in seen comes from.
  slider->SetMaxValue(5);  // the range shrinks under the value
  EXPECT_FLOAT_EQ(slider->value, 5);
  // The 1 set here must be missing from seen.
  slider->SetValueWithoutNotify(1);
  EXPECT_EQ(seen, (std::vector<float>{3, 7, 5}));
  // NaN compares false with both ends of a range, so a plain comparison could let it through; the
  // slider has to end at 0, its minimum here.
  slider->SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider->value, 0);
}

// A pointer's x is turned into a fraction of the 200-unit track and then into the range 10..20. At
// 450 that is 50 / 200 = 0.25, giving 12.5; at 550 it is 0.75, giving 17.5; 700 is past the end
// and gives 20. Releasing at the same place adds no further notification.
TEST_F(WidgetTest, SliderFollowsThePointerAlongItsTrack) {
  GameObject* o = Widget("Slider", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(200, 20));
  auto* slider = o->AddComponent<Slider>();  // screen x 400..600
  GameObject* track = Widget("Track", o, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(200, 20));
  // Gives the pointer a graphic to hit, as the slider's own object has none; the press on this
  // child has to reach the slider.
  track->AddComponent<Image>();
  GameObject* fill = w.world.CreateObject("Fill", &track->transform());
  auto* fillRect = fill->AddComponent<RectTransform>();
  slider->fillRect = fillRect;
  slider->minValue = 10;
  slider->maxValue = 20;
  std::vector<float> seen;
  slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });

  Down(Vec2(450, 250));  // a quarter along
  Move(Vec2(550, 250));
  Move(Vec2(700, 250));  // beyond the end
  Up(Vec2(700, 250));
  EXPECT_EQ(seen, (std::vector<float>{12.5f, 17.5f, 20}));
  EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 1);

  // (15 - 10) / (20 - 10) = 0.5, so the fill covers the left half of its parent. A value set from
  // code must move the fill just as a drag does.
  slider->SetValue(15);
  EXPECT_FLOAT_EQ(fillRect->anchorMin.x, 0);
  EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 0.5f);

  slider->interactable = false;
  // On an active slider this press would give 11; a disabled one keeps its 15.
  Down(Vec2(420, 250));
  EXPECT_FLOAT_EQ(slider->value, 15);
}

// The open list keeps every row on the 1000 × 500 screen: below the box
// while there is room, on top of it near the screen's foot, and resting on
// the foot (over the box) where neither side holds the list.
TEST_F(WidgetTest, DropdownListStaysOnTheScreen) {
  struct Case {
    const char* name;
    float boxCentreY;  // offset from the screen's centre
    int rows;
    float firstRowY, lastRowY;  // lower edges on the screen
  };
  // Each box is 30 high and each row is 30. Centred at 250, a box spans 235..265, and three rows
  // hang below it down to 145. Lowered by 200 it spans 35..65, where 90 units do not fit
  // underneath, so the list starts at 65. Twelve rows need 360, more than the 235 free on either
  // side, so they fill 0..360 with the first row's lower edge at 330.
  const Case cases[] = {
      {"room below: hangs under the box", 0, 3, 235 - 30, 235 - 90},
      {"near the foot: stands on the box", -200, 3, 65 + 60, 65},
      {"no room either way: rests on the foot", 0, 12, 330, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = ImageAt(std::string("List ") + c.name, canvas, Vec2(0, c.boxCentreY), Vec2(200, 30));
    auto* dropdown = o->AddComponent<Dropdown>();
    dropdown->options.assign(static_cast<std::size_t>(c.rows), "Option");
    dropdown->itemHeight = 30;
    // The rectangles are asked for without opening the list. Row 0 is the top one, so the last row
    // has the lowest edge.
    EXPECT_FLOAT_EQ(dropdown->ItemScreenRect(0).y, c.firstRowY);
    EXPECT_FLOAT_EQ(dropdown->ItemScreenRect(c.rows - 1).y, c.lastRowY);
    for (int i = 0; i < c.rows; ++i) {
      const Rect r = dropdown->ItemScreenRect(i);
      EXPECT_GE(r.y, 0) << "row " << i;
      EXPECT_LE(r.yMax(), 500) << "row " << i;
    }
  }
}

TEST_F(WidgetTest, DropdownClampsNotifiesAndPicksFromItsList) {
  GameObject* o = ImageAt("Quality", canvas, Vec2(), Vec2(200, 30));  // screen 400..600 × 235..265
  auto* dropdown = o->AddComponent<Dropdown>();
  GameObject* caption = Widget("Label", o, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(200, 30));
  dropdown->captionText = caption->AddComponent<Text>();
  // Lets taps pass through the caption to the Image on the dropdown's own object.
  caption->GetComponent<Text>()->raycastTarget = false;
  dropdown->options = {"Low", "Medium", "High"};
  dropdown->itemHeight = 30;
  std::vector<int> seen;
  dropdown->onValueChanged.Subscribe([&](int v) { seen.push_back(v); });
  dropdown->onValueChangedCalls = {Call(host, "ChangePage")};

  // Only two of the four calls change the value: the second 2 is a repeat, 9 is clamped to index 2
  // and so changes nothing, and -4 is clamped to 0.
  dropdown->SetValue(2);
  dropdown->SetValue(2);
  dropdown->SetValue(9);
  dropdown->SetValue(-4);
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
  EXPECT_EQ(menu->calls, (Strings{"ChangePage 2", "ChangePage 0"}));
  EXPECT_EQ(dropdown->captionText->text, "Low");

  // Under the list, a button that the open list must shield.
  auto* behind = ImageAt("Behind", canvas, Vec2(0, -60), Vec2(200, 30))->AddComponent<Button>();
  int behindClicks = 0;
  behind->onClick.Subscribe([&] { ++behindClicks; });

  Tap(Vec2(500, 250));  // opens
  EXPECT_TRUE(dropdown->IsExpanded());
  Move(Vec2(500, 190));
  EXPECT_TRUE(ui.IsPointerOverUI());
  // Row 0 covers 205..235, so y 190 falls in row 1 and picks "Medium". Choosing a row also closes
  // the list.
  Tap(Vec2(500, 190));  // the second row: 175..205
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(behindClicks, 0);
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(dropdown->captionText->text, "Medium");

  Tap(Vec2(500, 250));
  Tap(Vec2(900, 50));  // misses the list: closes, changes nothing, reaches nothing
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(seen.size(), 3u);

  // The scripted action selects by index without opening the list first, and it notifies like a
  // choice made by tapping.
  EXPECT_TRUE(Scripted(w.world, UiAction::Kind::Dropdown, "Canvas/Quality", 2));
  EXPECT_EQ(seen.back(), 2);
  // Disabling blocks both ways in: the scripted action fails and a tap no longer opens the list.
  dropdown->interactable = false;
  EXPECT_FALSE(Scripted(w.world, UiAction::Kind::Dropdown, "Canvas/Quality", 0));
  Tap(Vec2(500, 250));
  EXPECT_FALSE(dropdown->IsExpanded());
}

TEST_F(WidgetTest, ScriptedSliderActionNotifiesLikeAPlayer) {
  auto* slider =
      Widget("Brightness", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(200, 20))->AddComponent<Slider>();
  std::vector<float> seen;
  slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
  // 0.25 lies inside the slider's default range and is exact in binary, so it can be compared with
  // == further down. The action on the missing path must fail without notifying anyone.
  EXPECT_TRUE(Scripted(w.world, UiAction::Kind::Slider, "Canvas/Brightness", 0.25f));
  EXPECT_FALSE(Scripted(w.world, UiAction::Kind::Slider, "Canvas/Missing", 0.25f));
  EXPECT_EQ(seen, (std::vector<float>{0.25f}));
}

TEST_F(WidgetTest, TextTracesOnlyChanges) {
  std::vector<std::string> trace;
  w.world.SetTraceSink([&](std::string_view event, std::span<const TraceField> fields) {
    std::string line(event);
    // Joins the event and its fields into one line, such as "text path=Canvas/Counter text=5". The
    // std::get requires each field to hold a string.
    for (const auto& [name, value] : fields) line += std::string(" ") + name + "=" + std::get<std::string>(value);
    trace.push_back(line);
  });
  GameObject* o = Widget("Counter", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(50, 20));
  auto* text = o->AddComponent<Text>();
  text->SetText("5");
  text->SetText("5");
  text->SetText("4");
  EXPECT_EQ(trace, (Strings{"text path=Canvas/Counter text=5", "text path=Canvas/Counter text=4"}));
}

TEST_F(WidgetTest, ImageFillAmountStaysWithinZeroAndOne) {
  auto* image = ImageAt("Bar", canvas, Vec2(), Vec2(100, 10))->GetComponent<Image>();
  // NaN is expected to become 0, like any value below the range.
  for (auto [set, expected] : {std::pair{0.4f, 0.4f}, {1.7f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}}) {
    image->SetFillAmount(set);
    EXPECT_FLOAT_EQ(image->fillAmount, expected) << set;
  }
  // This write bypasses the clamp in SetFillAmount, so the getter has to clamp as well when it
  // reads the field.
  image->fillAmount = 3;  // written straight into the field, as a loader does
  EXPECT_FLOAT_EQ(image->FillAmount(), 1);
}

TEST_F(WidgetTest, GroupAlphaMultipliesDownTheHierarchy) {
  GameObject* panel = Widget("Panel", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(100, 100));
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Widget("Inner", panel, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(100, 100));
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* image = inner->AddComponent<Image>();
  image->color = Color(1, 0, 0, 0.8f);
  // 0.8 from the colour times 0.5 from each of the two groups gives 0.2.
  EXPECT_FLOAT_EQ(image->EffectiveColor().a, 0.2f);
  // Drops the panel's factor but keeps the group's own alpha: 0.8 × 0.5 = 0.4.
  inner->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(image->EffectiveColor().a, 0.4f);
}

}  // namespace
}  // namespace lh
