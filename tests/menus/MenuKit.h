#pragma once

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/ObjectPath.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/UiTypes.h"
#include "menus/BackToMenu.h"
#include "menus/Menu.h"
#include "menus/MenuTypes.h"
#include "menus/SettingsTypes.h"
#include "placement/PlacementKit.h"

namespace menu_test {

// Writes down the stored "level" when its scene is made, so a test sees what
// a placement scene would read at its first frame.
class LevelProbe : public lh::Component {
 public:
  void Awake() override { seenLevel = lh::PrefsSystem::Of(world()).prefs().GetInt("level", -100); }
  int seenLevel = -100;
  static void Describe(lh::TypeBuilder<LevelProbe>& t) { t.Name("LevelProbe"); }
};

// Seven levels in "Meadow" followed by two in "Dunes", each a formation of
// one enemy ("Raider", written with the level data).
inline const char* kLevelData = R"({"type": "LevelData", "levels": [
  {"gridSize": 1, "units": ["Raider"], "scene": "Meadow"}, {"gridSize": 1, "units": ["Raider"], "scene": "Meadow"},
  {"gridSize": 1, "units": ["Raider"], "scene": "Meadow"}, {"gridSize": 1, "units": ["Raider"], "scene": "Meadow"},
  {"gridSize": 1, "units": ["Raider"], "scene": "Meadow"}, {"gridSize": 1, "units": ["Raider"], "scene": "Meadow"},
  {"gridSize": 1, "units": ["Raider"], "scene": "Meadow"}, {"gridSize": 1, "units": ["Raider"], "scene": "Dunes"},
  {"gridSize": 1, "units": ["Raider"], "scene": "Dunes"}]})";
inline const char* kRaiderTemplate =
    R"({"tag": "Enemy", "components": {"Unit": {"lives": 10, "damage": 1, "attackTag": "Knight"}}})";

// The menu's parts by the names the real menu scene uses, without the looks.
inline const char* kMenuScene = R"({"objects": [
  {"name": "Menu", "components": {"Menu": {
    "startPanel": "Canvas/StartPanel", "activeButtonColor": [0, 1, 0, 1], "disabledButtonColor": [0.5, 0.5, 0.5, 1],
    "levelPanelParent": "Canvas/LevelSelection/Pages", "levelPanel": "Page", "levelButton": "LevelButton",
    "title": "Canvas/LevelSelection/Title", "maxLevelsPerPage": 5,
    "leftButton": "Canvas/LevelSelection/Left", "rightButton": "Canvas/LevelSelection/Right",
    "howToPlay": "Canvas/HowToPlay", "credits": "Canvas/Credits", "transition": "Canvas/Fade",
    "optionsPanel": "Canvas/Options"}}},
  {"name": "Canvas", "children": [
    {"name": "StartPanel", "components": {"Animator": {}}},
    {"name": "LevelSelection", "components": {"Animator": {}}, "children": [
      {"name": "Title", "components": {"Text": {}}},
      {"name": "Pages"},
      {"name": "Left"}, {"name": "Right"}]},
    {"name": "HowToPlay"}, {"name": "Credits"}, {"name": "Options"},
    {"name": "Fade", "components": {"Animator": {}}}]}
]})";

inline const char* kHomeScene = R"({"objects": [
  {"name": "Fade", "components": {"Animator": {}}},
  {"name": "Home", "components": {"BackToMenu": {"transition": "Fade", "backKey": "escape"}}}
]})";

// The menu scene of a scratch game, loaded with the given stored settings
// written first (set before the menu's first run, as a player's file is).
class MenuScene {
 public:
  explicit MenuScene(void (*store)(lh::Prefs&) = nullptr, bool withLevelData = true, bool withSettings = false) {
    if (withLevelData) {
      scratch.Write("resources/Level data.json", kLevelData);
      scratch.Write("templates/Raider.json", kRaiderTemplate);
    }
    scratch.Write("scenes.json", R"({"scenes": ["Menu", "Meadow", "Dunes", "Home"]})");
    std::string menu = kMenuScene;
    if (withSettings) menu.replace(menu.find("{\"Menu\": {"), 1, "{\"Settings\": {}, ");
    scratch.Write("scenes/Menu.json", menu);
    scratch.Write("scenes/Meadow.json", R"({"objects": [{"name": "Probe", "components": {"LevelProbe": {}}}]})");
    scratch.Write("scenes/Dunes.json", R"({"objects": [{"name": "Probe", "components": {"LevelProbe": {}}}]})");
    scratch.Write("scenes/Home.json", kHomeScene);
    scratch.Write("templates/Page.json", R"({})");
    scratch.Write("templates/LevelButton.json", R"({"components": {"Image": {}, "Shadow": {}, "Button": {}},
      "children": [{"name": "Label", "components": {"Text": {}}}, {"name": "Lock", "components": {"Image": {}}}]})");
    p = std::make_unique<placement_test::PlacementWorld>(scratch, &RegisterSceneTypes);
    p->w.world.AddSystem(&input);
    if (store) store(p->prefs);
  }

  void Load(const char* scene = "Menu") {
    p->db->LoadSceneNow(p->w.world, scene);
    Step();
    menu = world().FindObjectOfType<Menu>();
  }

  lh::World& world() { return p->w.world; }
  void Step(int frames = 1) { p->w.Step(frames); }
  void StepSeconds(double s) { p->w.StepSeconds(s); }
  // The object at a path from an active top-level object, also when it or
  // an object above it is switched off (the menu hides its screens).
  lh::GameObject* At(std::string_view path) const {
    const std::size_t slash = path.find('/');
    lh::GameObject* o = lh::FindByPath(p->w.world, path.substr(0, slash));
    for (std::size_t from = slash; o && from != std::string_view::npos;) {
      const std::size_t next = path.find('/', from + 1);
      lh::Transform* child = o->transform().Find(path.substr(from + 1, next - from - 1));
      o = child ? &child->gameObject() : nullptr;
      from = next;
    }
    return o;
  }
  lh::Animator* AnimatorAt(std::string_view path) const {
    lh::GameObject* o = At(path);
    return o ? o->GetComponent<lh::Animator>() : nullptr;
  }
  std::string Title() const { return At("Canvas/LevelSelection/Title")->GetComponent<lh::Text>()->GetText(); }
  bool Active(std::string_view path) const { return At(path) && At(path)->ActiveSelf(); }
  // The level button of index i, wherever its page is.
  lh::GameObject* LevelButton(int i) const {
    for (const auto& page : menu->LevelPanels())
      if (lh::Transform* b = page.Get()->transform().Find(std::to_string(i))) return &b->gameObject();
    return nullptr;
  }
  int ProbedLevel() {
    auto* probe = world().FindObjectOfType<LevelProbe>();
    return probe ? probe->seenLevel : -1000;
  }

  lh::test::ScratchAssets scratch{"menu"};
  lh::ManualInput manual;
  lh::Input input{&manual};
  std::unique_ptr<placement_test::PlacementWorld> p;
  Menu* menu = nullptr;

 private:
  static void RegisterSceneTypes(lh::TypeRegistry& t) {
    lh::RegisterUiTypes(t);
    RegisterMenuTypes(t);
    RegisterSettingsTypes(t);
    t.Add<LevelProbe>();
  }
};

}  // namespace menu_test
