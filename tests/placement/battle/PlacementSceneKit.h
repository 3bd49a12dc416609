/*
 * Builds a complete placement scene in a scratch asset folder and runs it under scripted input.
 * The constructor turns the options into asset text, writes the files, creates the world, adds the
 * systems and then loads "Field", so an option has its effect only at construction. After that a
 * test queues mouse and key input, advances frames and looks at the scene through the controller,
 * the camera and the lookup helpers. The world refers to systems that are members of the same
 * object, which makes the order of those members matter.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ObjectPath.h"
#include "engine/fx/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "menus/CameraTypes.h"
#include "placement/PlacementKit.h"
#include "placement/battle/CharacterPlacement.h"

namespace placement_test {

// A small placement scene: a camera straight above the player's field, the
// battleground, the enemy army at (−10, 0, 4) (so the field is centred on
// C = (10, 0, 4)), the panels the controller drives and the controller with
// two troops, "Knight" (30 coins) and "Bowman" (45 coins). The asset's
// gridSize 3 gives a field of G = 6 cells per side: x 4..16, z −2..10.
//
// Level 0 ("Field", 100 coins) and level 1 ("Valley", 200 coins) have one enemy each.
// "Menu" is the first scene of the list, "End screen" the last.
inline const char* kLevelData = R"({
  "type": "LevelData",
  "spawnDelay": 0.5,
  "grid": %GRID%,
  "gridSize": 3,
  "checkRange": %RANGE%,
  "rotationStep": 45,
  "placeRange": %PLACE%,
  "snappingKey": "left shift",
  "spreadUnits": true,
  "demoCharacterAlpha": 0.6,
  "buttonEffectTime": 1,
  "buttonHighlight": [1, 0.8, 0, 1],
  "tileColor": [0, 1, 0, 1],
  "invalidPosition": [1, 0, 0, 1],
  "removeColor": [1, 0.5, 0, 1],
  "eraseButtonColor": [0.9, 0.1, 0.1, 1],
  "selectedPanelColor": [0.2, 0.3, 0.9, 1],
  "borderColor": [1, 1, 1, 0.5],
  "levels": [
    {"gridSize": 1, "units": ["Raider"], "playerCoins": 100, "scene": "Field"},
    {"gridSize": 1, "units": ["Raider"], "playerCoins": 200, "scene": "Valley"}
  ]
})";

// The camera is 20 units above the ground, whose box is 1 high and centred at y = -0.5, so its top
// lies at y = 0. It spans -30 to 30 on x and z and so covers the whole field. References such as
// "Canvas/LeftPanel" are paths within this scene and must change with the hierarchy, while
// "TroopButton", "Indicator" and "GridCell" are template files. %EXTRA% follows the last object
// directly, so its replacement is either empty or starts with a comma.
inline const char* kFieldScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [10, 20, 4], "rotation": [90, 0, 0],
   "components": {"Camera": {}, "Animator": {}}},
  {"name": "Ground", "tag": "Battle ground", "position": [0, -0.5, 0],
   "components": {"BoxCollider": {"size": [60, 1, 60]}}},
  {"name": "Enemy army", "position": [-10, 0, 4], "components": {"EnemyArmy": {}}},
  {"name": "Canvas", "children": [
    {"name": "LeftPanel", "components": {"Animator": {}}, "children": [
      {"name": "Characters"},
      {"name": "Stats", "children": [
        {"name": "Name", "components": {"Text": {}}},
        {"name": "Damage", "components": {"Text": {}}},
        {"name": "Health", "components": {"Text": {}}},
        {"name": "Range", "components": {"Text": {}}},
        {"name": "Speed", "components": {"Text": {}}}
      ]},
      {"name": "TopDown"},
      {"name": "StatsTab", "components": {"Image": {}}, "children": [
        {"name": "Label", "components": {"Text": {"text": "Stats"}}}]},
      {"name": "TopDownTab", "components": {"Image": {}}, "children": [
        {"name": "Label", "components": {"Text": {"text": "Map"}}}]}
    ]},
    {"name": "EndPanel", "components": {"Animator": {}}},
    {"name": "Buttons", "components": {"Animator": {}}, "children": [
      {"name": "Erase", "components": {"Image": {"color": [0.8, 0.8, 0.8, 1]}}},
      {"name": "GridButton", "children": [{"name": "Label", "components": {"Text": {"text": "Grid Layout"}}}]},
      {"name": "Coins", "components": {"Text": {}}}
    ]},
    {"name": "GamePanel", "components": {"Animator": {}}, "children": [
      {"name": "Balance", "components": {"Image": {"type": "Filled", "fillAmount": 0.5}}}
    ]},
    {"name": "GridView", "components": {"Animator": {}}, "children": [
      {"name": "Cells", "components": {"GridLayoutGroup": {}}, "children": [{"name": "Arrow"}]}
    ]},
    {"name": "Transition", "components": {"Animator": {}}},
    {"name": "LevelInfo", "components": {"Text": {}}},
    {"name": "Speed", "components": {"Dropdown": {
      "options": ["Pause", "Slow", "Normal", "Fast", "Faster"], "value": 2,
      "onValueChangedCalls": [{"target": "Placement", "component": "CharacterPlacement", "method": "setSpeed"}]}}}
  ]},
  {"name": "Placement", "components": {"CharacterPlacement": {
    "leftPanelAnimator": "Canvas/LeftPanel",
    "endPanel": "Canvas/EndPanel",
    "buttonsAnimator": "Canvas/Buttons",
    "gamePanel": "Canvas/GamePanel",
    "grid": "Canvas/GridView",
    "transition": "Canvas/Transition",
    "cameraAnimator": "Main Camera",
    "characterPanel": "Canvas/LeftPanel/Characters",
    "button": "TroopButton",
    "indicator": "Indicator",
    "characterStatsPanel": "Canvas/LeftPanel/Stats",
    "topDownMapPanel": "Canvas/LeftPanel/TopDown",
    "gridCell": "GridCell",
    "gridButton": "Canvas/Buttons/GridButton",
    "eraseButton": "Canvas/Buttons/Erase",
    "statsButton": "Canvas/LeftPanel/StatsTab",
    "topDownButton": "Canvas/LeftPanel/TopDownTab",
    "battleIndicator": "Canvas/GamePanel/Balance",
    "statsName": "Canvas/LeftPanel/Stats/Name",
    "statsDamage": "Canvas/LeftPanel/Stats/Damage",
    "statsHealth": "Canvas/LeftPanel/Stats/Health",
    "statsRange": "Canvas/LeftPanel/Stats/Range",
    "statsSpeed": "Canvas/LeftPanel/Stats/Speed",
    "coinsText": "Canvas/Buttons/Coins",
    "levelInfo": "Canvas/LevelInfo",
    "gridButtonText": "Canvas/Buttons/GridButton/Label",
    "speedSetting": "Canvas/Speed",
    "gridPanel": "Canvas/GridView/Cells",
    "gridArrow": "Canvas/GridView/Cells/Arrow",
    "troops": [
      {"deployableTroops": "Knight", "troopCosts": 30, "buttonImage": "knight"},
      {"deployableTroops": "Bowman", "troopCosts": 45, "buttonImage": "bowman"}
    ]
  }}}%EXTRA%
]})";

// A unit: the parts the dormant state touches, a fighting Unit with its
// health bar, and a body with a material the demo character turns translucent.
inline std::string UnitTemplate(const char* tag, const char* attackTag, float lives, float damage, float reach,
                                float speed) {
  // The tags are pasted in without escaping, so they must not contain quotes or backslashes. Reach
  // and speed go to the NavMeshAgent, not to the Unit: a reach of 10 becomes a stoppingDistance of
  // 10. The clip "March", the material "Steel" and "Level data" must exist as resources, which
  // PlacementScene takes care of.
  return std::string(R"({"tag": ")") + tag + R"(", "components": {
    "BoxCollider": {"size": [1, 2, 1]},
    "NavMeshAgent": {"stoppingDistance": )" +
         CharacterPlacement::StatText(reach) + R"(, "speed": )" + CharacterPlacement::StatText(speed) + R"(},
    "AudioSource": {"clip": "March"},
    "Animator": {},
    "MeshRenderer": {"sharedMaterial": "Steel"},
    "Unit": {"lives": )" +
         CharacterPlacement::StatText(lives) + R"(, "damage": )" + CharacterPlacement::StatText(damage) +
         R"(, "attackTag": ")" + attackTag + R"(", "levelData": "Level data"}
  }, "children": [{"name": "Health", "children": [{"name": "Healthbar", "components": {"Slider": {}}}]}]})";
}

// Options of one scene set-up.
struct SceneOptions {
  // Written into the asset as its grid value, before the controller exists.
  bool grid = false;
  // Goes through std::to_string, which prints six decimals: 1.5 becomes 1.500000, still a valid
  // JSON number.
  float checkRange = 1.5f;
  int placeRange = 40;
  bool joystick = false;           // a camera joystick in the scene
  // Has no effect unless joystick is also set.
  bool joystickEnabled = true;     // the joystick's component is switched on
  bool touch = false;              // the game runs on a touch screen: with the joystick, touch play
  bool indicatorCollider = false;  // a broken indicator template that would catch the pointer ray
  bool noTroops = false;           // a scene whose troop list is empty
};

// The scene above, loaded into a placement world with input, sound and the
// stored settings; the controller's Start runs at the first Step.
class PlacementScene {
 public:
  // The order matters: files before the world that reads them, systems and the stored level before
  // the scene whose controller may use them. storedLevel is an index into the asset's levels (0
  // has 100 coins, 1 has 200), but the scene loaded is "Field" for either. The world keeps the
  // addresses of members, so the object must stay where it was built.
  explicit PlacementScene(const SceneOptions& options = {}, int storedLevel = 0) {
    // Replaces the first occurrence only, in a copy, so the shared text constants stay as they
    // are. The key has to be present: otherwise find returns npos and replace throws
    // std::out_of_range.
    auto fill = [](std::string text, const std::string& key, const std::string& value) {
      text.replace(text.find(key), key.size(), value);
      return text;
    };
    std::string data = fill(kLevelData, "%GRID%", options.grid ? "true" : "false");
    data = fill(data, "%RANGE%", std::to_string(options.checkRange));
    data = fill(data, "%PLACE%", std::to_string(options.placeRange));
    scratch.Write("resources/Level data.json", data);
    // Lists each scene the levels name, with "Menu" and "End screen" at the two ends. Those other
    // than "Field" are empty, which is enough for them to be loaded.
    scratch.Write("scenes.json", R"({"scenes": ["Menu", "Field", "Valley", "End screen"]})");
    scratch.Write("scenes/Menu.json", R"({"objects": []})");
    scratch.Write("scenes/Valley.json", R"({"objects": []})");
    scratch.Write("scenes/End screen.json", R"({"objects": []})");
    // Both variants begin with a comma because they are appended after the last object of the
    // scene's list. The disabled one still has the object and its component, so it differs from a
    // scene with no joystick.
    const char* joystick = !options.joystick ? ""
                           : options.joystickEnabled
                               ? R"(, {"name": "Joystick", "components": {"CamJoystick": {}}})"
                               : R"(, {"name": "Joystick", "components": {"CamJoystick": {"enabled": false}}})";
    std::string scene = fill(kFieldScene, "%EXTRA%", joystick);
    if (options.noTroops) {
      // Cuts from the key up to the first closing bracket, with + 1 to include it. This relies on
      // the troop entries holding no arrays of their own; a nested one would end the cut too early
      // and leave broken JSON.
      const std::size_t from = scene.find("\"troops\": [");
      scene.replace(from, scene.find(']', from) + 1 - from, "\"troops\": []");
    }
    scratch.Write("scenes/Field.json", scene);
    // The numbers are lives, damage, reach and speed. Both player troops carry the tag "Knight",
    // so the tag tells the side and not the kind: Tagged("Knight") can return Bowmen as well.
    scratch.Write("templates/Raider.json", UnitTemplate("Enemy", "Knight", 80, 9, 2, 3));
    scratch.Write("templates/Knight.json", UnitTemplate("Knight", "Enemy", 100, 12, 2.5f, 3.5f));
    scratch.Write("templates/Bowman.json", UnitTemplate("Knight", "Enemy", 60, 7.5f, 10, 3));
    scratch.Write("templates/Indicator.json",
                  options.indicatorCollider ? R"({"components": {"MeshRenderer": {"mesh": "Plane"}, "BoxCollider": {}},
                      "children": [{"name": "Arrow", "components": {"MeshRenderer": {}}}]})"
                                            : R"({"components": {"MeshRenderer": {"mesh": "Plane"}},
                      "children": [{"name": "Arrow", "components": {"MeshRenderer": {}}}]})");
    scratch.Write("templates/TroopButton.json", R"({"components": {
      "Image": {}, "Outline": {},
      "Button": {"onClickCalls": [{"target": ".", "component": "CharacterSelector", "method": "Select"}]},
      "CharacterSelector": {}
    }, "children": [{"name": "Price", "components": {"Text": {}}}]})");
    scratch.Write("templates/GridCell.json", R"({"components": {"Image": {}, "Button": {}},
      "children": [{"name": "Icon", "components": {"Image": {}}}]})");
    scratch.Write("resources/March.json", R"({"type": "AudioClip"})");
    scratch.Write("resources/Steel.json", R"({"type": "Material", "color": [0.3, 0.6, 0.9, 1]})");

    // Created only now, when all files are in place. The function passed along registers the
    // component types that the scene text names.
    p = std::make_unique<PlacementWorld>(scratch, &RegisterSceneTypes);
    p->w.world.AddSystem(&input);
    p->w.world.AddSystem(&ui);  // after the input it reads
    p->w.world.AddSystem(&audio);
    // Set before the scene loads, so the controller finds the right kind of screen from its first
    // frame.
    application.SetTouchScreen(options.touch);
    p->w.world.AddSystem(&application);
    // Stored before the load, so the controller can already read it in its Start, which runs at
    // the first Step.
    p->prefs.SetInt("level", storedLevel);
    p->db->LoadSceneNow(p->w.world, "Field");
    // Looked up once, for the "Field" scene just loaded. A later scene load does not refresh these
    // two pointers, so a test that moves on must not keep using them.
    placer = p->w.world.FindObjectOfType<CharacterPlacement>();
    camera = lh::Camera::Main(p->w.world);
  }

  lh::World& world() { return p->w.world; }
  void Step(int frames = 1) { p->w.Step(frames); }
  void StepSeconds(double s) { p->w.StepSeconds(s); }

  // Moves the mouse over a world point (through the main camera).
  void PointAt(Vec3 worldPoint) {
    // Projects through the camera as it stands at this moment. Once the camera has moved, the same
    // world point lies elsewhere on the screen and PointAt has to be called again.
    const Vec3 screen = camera->WorldToScreenPoint(worldPoint);
    manual.MoveMouse(Vec2(screen.x, screen.y));
  }
  void Key(const char* key, bool down) { manual.Key(key, down); }
  void MouseButton(int button, bool down) { manual.MouseButton(button, down); }

  // Takes a path such as "Canvas/EndPanel", not just a bare name, and gives null both when the
  // object is absent and when it has no Animator.
  lh::Animator* AnimatorAt(const char* name) const {
    lh::GameObject* o = FindPath(name);
    return o ? o->GetComponent<lh::Animator>() : nullptr;
  }
  lh::GameObject* FindPath(std::string_view path) const { return lh::FindByPath(p->w.world, path); }
  // Collects a new list on each call, so units placed or removed since the last call are taken
  // into account.
  std::vector<lh::GameObject*> Tagged(const char* tag) {
    std::vector<lh::GameObject*> out;
    world().FindGameObjectsWithTag(tag, out);
    return out;
  }

  lh::test::ScratchAssets scratch{"placement_controller"};
  // Declared before input, which is initialised with its address.
  lh::ManualInput manual;
  lh::Input input{&manual};
  lh::UiSystem ui;
  lh::AudioSystem audio;
  lh::Application application;
  // Declared after the folder and the systems it points to. Members are destroyed in reverse
  // order, so the world goes first, while those are still alive.
  std::unique_ptr<PlacementWorld> p;
  CharacterPlacement* placer = nullptr;
  lh::Camera* camera = nullptr;

 private:
  // Static, so that it can be passed as a plain function pointer. A component type used in the
  // scene or template text has to be known to the registry before that text is loaded, so a new
  // kind of component in the JSON may need its registration added here.
  static void RegisterSceneTypes(lh::TypeRegistry& t) {
    lh::RegisterUiTypes(t);
    lh::RegisterRenderTypes(t);
    lh::RegisterCameraTypes(t);
    RegisterMenuCameraTypes(t);
  }
};

}  // namespace placement_test
