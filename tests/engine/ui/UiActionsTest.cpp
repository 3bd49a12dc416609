/*
 * Checks that a scripted UI action does what a player could do with the same widget, or is refused
 * with a reason and leaves the widgets as they were. Each table row gets a fresh Scene, whose
 * State() is taken before ApplyUiAction and compared afterwards. A row whose refusal text is empty
 * expects success and names the resulting state, while the others expect that exact text and an
 * unchanged state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiActions.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

// A canvas with one widget of each kind that a player can use, and the ways a
// widget can be out of reach: missing, inactive, disabled, not interactable,
// locked by a canvas group above it.
struct Scene {
  Scene() {
    GameObject* canvas = w.world.CreateObject("Canvas");
    // The buttons out of reach are counted too, so that a press which got through to one would
    // show up in State().
    Count(AddButton(canvas, "Ok"));
    Count(AddButton(canvas, "Locked"))->interactable = false;
    Count(AddButton(canvas, "Off"))->SetEnabled(false);
    Count(AddButton(canvas, "Hidden"));
    canvas->transform().Find("Hidden")->gameObject().SetActive(false);
    // An object that exists but carries no widget, so a click on its path is refused just like one
    // on a missing path.
    w.world.CreateObject("Label", &canvas->transform());

    quality = w.world.CreateObject("Quality", &canvas->transform())->AddComponent<Dropdown>();
    quality->options = {"Low", "Medium", "High"};
    volume = w.world.CreateObject("Volume", &canvas->transform())->AddComponent<Slider>();

    GameObject* grouped = w.world.CreateObject("Grouped", &canvas->transform());
    // The widgets below keep their own settings, so the group alone puts them out of reach.
    grouped->AddComponent<CanvasGroup>()->interactable = false;
    Count(AddButton(grouped, "Inner"));
    lockedQuality = w.world.CreateObject("Choice", &grouped->transform())->AddComponent<Dropdown>();
    lockedQuality->options = {"Low", "High"};
    lockedVolume = w.world.CreateObject("Level", &grouped->transform())->AddComponent<Slider>();
  }

  Button* AddButton(GameObject* parent, const char* name) {
    return w.world.CreateObject(name, &parent->transform())->AddComponent<Button>();
  }
  // Returns the button so that the caller can go on to change it. The handler keeps this pointer,
  // so a Scene must stay where it was built.
  Button* Count(Button* button) {
    button->onClick.Subscribe([this, button] { pressed += button->gameObject().Name() + " "; });
    return button;
  }

  // What a refused action must leave as it was.
  std::string State() const {
    // Each pressed name brings its own trailing space, so with no press the text runs straight on
    // as "pressed: quality 0". Slider values are floats and print with six decimals, as in
    // 0.500000.
    return "pressed: " + pressed + "quality " + std::to_string(quality->Value()) + " choice " +
           std::to_string(lockedQuality->Value()) + " volume " + std::to_string(volume->Value()) + " level " +
           std::to_string(lockedVolume->Value());
  }

  // Owns the objects behind the raw pointers below and is declared before them, so it is ready
  // when the constructor fills it.
  test::TestWorld w;
  std::string pressed;  // names of the buttons pressed, in order
  Dropdown* quality = nullptr;
  Dropdown* lockedQuality = nullptr;
  Slider* volume = nullptr;
  Slider* lockedVolume = nullptr;
};

TEST(UiActions, ActsLikeAPlayerOrSaysWhyNot) {
  using K = UiAction::Kind;
  struct Case {
    K kind;
    const char* path;
    // Holds an option index for a dropdown and a position for a slider. The click rows leave it at
    // 0.
    float value;
    const char* refused;  // empty: done
    const char* after;    // Scene::State afterwards, when done
  };
  // With three options, index 2 is the last one accepted, and 3 and -1 are refused, whereas a
  // slider value that is too large is clamped: 7 becomes 1. A widget of the wrong kind gets the
  // same message as a missing one.
  const Case cases[] = {
      {K::Click, "Canvas/Ok", 0, "", "pressed: Ok quality 0 choice 0 volume 0.000000 level 0.000000"},
      {K::Click, "Canvas/Nothing", 0, R"(no active, interactable button at "Canvas/Nothing")", ""},
      {K::Click, "Canvas/Hidden", 0, R"(no active, interactable button at "Canvas/Hidden")", ""},
      {K::Click, "Canvas/Off", 0, R"(no active, interactable button at "Canvas/Off")", ""},
      {K::Click, "Canvas/Locked", 0, R"(no active, interactable button at "Canvas/Locked")", ""},
      {K::Click, "Canvas/Grouped/Inner", 0, R"(no active, interactable button at "Canvas/Grouped/Inner")", ""},
      {K::Click, "Canvas/Label", 0, R"(no active, interactable button at "Canvas/Label")", ""},
      {K::Click, "Canvas/Quality", 0, R"(no active, interactable button at "Canvas/Quality")", ""},
      {K::Dropdown, "Canvas/Quality", 2, "", "pressed: quality 2 choice 0 volume 0.000000 level 0.000000"},
      {K::Dropdown, "Canvas/Quality", 3, R"(the dropdown at "Canvas/Quality" has no option 3)", ""},
      {K::Dropdown, "Canvas/Quality", -1, R"(the dropdown at "Canvas/Quality" has no option -1)", ""},
      {K::Dropdown, "Canvas/Ok", 0, R"(no active, interactable dropdown at "Canvas/Ok")", ""},
      {K::Dropdown, "Canvas/Grouped/Choice", 1, R"(no active, interactable dropdown at "Canvas/Grouped/Choice")", ""},
      {K::Slider, "Canvas/Volume", 0.5f, "", "pressed: quality 0 choice 0 volume 0.500000 level 0.000000"},
      {K::Slider, "Canvas/Volume", 7, "", "pressed: quality 0 choice 0 volume 1.000000 level 0.000000"},  // clamped
      {K::Slider, "Canvas/Grouped/Level", 0.5f, R"(no active, interactable slider at "Canvas/Grouped/Level")", ""},
      {K::Slider, "Canvas/Missing", 0.5f, R"(no active, interactable slider at "Canvas/Missing")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::string(" ") + std::to_string(c.value));
    Scene scene;
    // Must be read before the action, as it is the only record of what a refusal has to preserve.
    const std::string before = scene.State();
    UiAction action;
    action.kind = c.kind;
    action.path = c.path;
    action.value = c.value;
    action.where = "in.jsonl:3";
    // An empty optional means the action was done, otherwise it holds the reason.
    const std::optional<std::string> refused = ApplyUiAction(scene.w.world, action);
    // Tests the first character, which is the terminator when the text is empty.
    if (*c.refused) {
      // If the action was wrongly carried out, the failure shows "(done)" next to the refusal that
      // was expected.
      EXPECT_EQ(refused.value_or("(done)"), c.refused);
      EXPECT_EQ(scene.State(), before) << "a refused action changes nothing";
    } else {
      EXPECT_EQ(refused.value_or(""), "") << "refused";
      EXPECT_EQ(scene.State(), c.after);
    }
  }
}

}  // namespace
}  // namespace lh
