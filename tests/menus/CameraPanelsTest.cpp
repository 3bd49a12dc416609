// The two camera controls in a placement scene: the placement controller's
// panels freeze them, and the joystick decides the controller's layout.

#include <gtest/gtest.h>

#include <string>

#include "common/MathExpect.h"
#include "menus/CameraKit.h"
#include "placement/battle/PlacementSceneKit.h"

namespace menus_test {
namespace {

using lh::TouchPhase;
using placement_test::PlacementScene;
using placement_test::SceneOptions;

enum class Control { Keyboard, Slide, Pinch, Turn };
enum class Panels {
  GridViewShown,    // desktop: the grid button showed the grid view
  GridViewHidden,   // desktop: shown and hidden again
  LeftPanelOpen,    // touch: the left troop panel as the scene starts
  LeftPanelHidden,  // touch: slid away
  LeftPanelOff,     // touch: its object switched off, its bool still saying shown
};

SceneOptions ForPanels(Panels panels) {
  SceneOptions o;
  o.grid = true;
  o.touch = o.joystick = panels != Panels::GridViewShown && panels != Panels::GridViewHidden;
  return o;
}

TEST(CameraPanels, ThePlacementPanelsFreezeEachControl) {
  struct Case {
    const char* name;
    Control control;
    Panels panels;
    bool wantChange;
  };
  const Case cases[] = {
      {"keys stand still while the grid view is shown", Control::Keyboard, Panels::GridViewShown, false},
      {"keys move once it is hidden again", Control::Keyboard, Panels::GridViewHidden, true},
      {"the joystick slides the rig under the open left panel", Control::Slide, Panels::LeftPanelOpen, true},
      {"no pinch zoom under the open left panel", Control::Pinch, Panels::LeftPanelOpen, false},
      {"pinch zoom once it is hidden", Control::Pinch, Panels::LeftPanelHidden, true},
      {"pinch zoom with the panel's object off", Control::Pinch, Panels::LeftPanelOff, true},
      {"no turning under the open left panel", Control::Turn, Panels::LeftPanelOpen, false},
      {"turning once it is hidden", Control::Turn, Panels::LeftPanelHidden, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraSpeeds speeds(6, 30, 300, 60);
    PlacementScene s(ForPanels(c.panels));
    lh::GameObject* rig = AddRig(s.world(), Vec3(10, 0, 4), 0, &s.camera->gameObject());
    CamController* keyboard = nullptr;
    CamJoystick* joystick = nullptr;
    if (c.control == Control::Keyboard) {
      keyboard = s.camera->gameObject().AddComponent<CamController>();
    } else {
      // The scene's own joystick (no widget) made the layout; this one has its widget.
      s.FindPath("Joystick")->GetComponent<CamJoystick>()->SetEnabled(false);
      joystick = AddJoystick(s.world(), {6, 10, 0.5f});
    }
    s.Step();
    switch (c.panels) {
      case Panels::GridViewShown:
        s.placer->showGrid();
        break;
      case Panels::GridViewHidden:
        s.placer->showGrid();
        s.placer->showGrid();
        break;
      case Panels::LeftPanelOpen:
        break;
      case Panels::LeftPanelHidden:
        s.placer->showHideLeftPanel();
        break;
      case Panels::LeftPanelOff:
        s.placer->leftPanelAnimator->gameObject().SetActive(false);
        break;
    }
    EXPECT_EQ(keyboard ? keyboard->CharacterPlacer() : joystick->CharacterPlacer(), s.placer);

    const Vec3 cameraFrom = s.camera->transform().Position();
    const Vec3 rigFrom = rig->transform().Position();
    const Quat turnFrom = rig->transform().Rotation();
    const float fovFrom = s.camera->fieldOfView;
    switch (c.control) {
      case Control::Keyboard:
        s.Key("d", true);
        s.Step(3);
        break;
      case Control::Slide:
        s.manual.TouchAt(0, TouchPhase::Began, BaseToScreen(*joystick, Vec2(150, 100)));
        s.Step(3);
        break;
      case Control::Pinch:
        s.manual.TouchAt(0, TouchPhase::Began, Vec2(400, 500));
        s.manual.TouchAt(1, TouchPhase::Began, Vec2(900, 500));
        s.Step();
        s.manual.TouchAt(1, TouchPhase::Moved, Vec2(700, 500));
        s.Step();
        break;
      case Control::Turn:
        s.Step();  // no finger down: turning is free
        s.manual.TouchAt(0, TouchPhase::Began, Vec2(400, 500));
        s.Step();
        s.manual.TouchAt(0, TouchPhase::Moved, Vec2(600, 500));
        s.Step();
        break;
    }
    bool changed = false;
    switch (c.control) {
      case Control::Keyboard:
        changed = Vec3::Distance(s.camera->transform().Position(), cameraFrom) > 1e-4f;
        break;
      case Control::Slide:
        changed = Vec3::Distance(rig->transform().Position(), rigFrom) > 1e-4f;
        break;
      case Control::Pinch:
        changed = s.camera->fieldOfView != fovFrom;
        break;
      case Control::Turn:
        changed = Quat::Angle(rig->transform().Rotation(), turnFrom) > 1e-3f;
        break;
    }
    EXPECT_EQ(changed, c.wantChange);
  }
}

// The controller's touch layout follows the joystick that is in play: there,
// switched on, with the game on a touch screen. The joystick's own object is on
// exactly then.
TEST(CameraPanels, TheJoystickInPlayGivesTheTouchLayout) {
  struct Case {
    const char* name;
    bool touch;
    bool joystick;
    bool joystickEnabled;
    bool wantMobile;
  };
  const Case cases[] = {
      {"a touch screen with the joystick", true, true, true, true},
      {"a desktop with the joystick", false, true, true, false},
      {"a touch screen without one", true, false, true, false},
      {"a touch screen with the joystick switched off", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneOptions o;
    o.touch = c.touch;
    o.joystick = c.joystick;
    o.joystickEnabled = c.joystickEnabled;
    PlacementScene s(o);
    s.Step();
    EXPECT_EQ(s.placer->Mobile(), c.wantMobile);
    EXPECT_EQ(s.placer->levelData()->grid, c.wantMobile) << "the asset's grid mode is off; touch play forces it";
    ASSERT_NE(s.placer->gridButtonText.Get(), nullptr);
    EXPECT_EQ(s.placer->gridButtonText->GetText(), c.wantMobile ? "3D view" : "Grid Layout");
    EXPECT_EQ(s.AnimatorAt("Canvas/GridView")->GetBool("show"), c.wantMobile);
    EXPECT_EQ(s.FindPath("Canvas/Buttons/Erase") == nullptr, c.wantMobile) << "touch play has no erase button";
    if (c.joystick && c.joystickEnabled) {
      // FindPath sees active objects only: the joystick's object is on exactly in touch play.
      EXPECT_EQ(s.FindPath("Joystick") != nullptr, c.wantMobile);
    }
  }
}

}  // namespace
}  // namespace menus_test
