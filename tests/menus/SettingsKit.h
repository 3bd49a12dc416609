#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/ObjectPath.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/AudioSystem.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTypes.h"
#include "menus/CamController.h"
#include "menus/Settings.h"
#include "menus/SettingsTypes.h"
#include "support/ScratchAssets.h"
#include "support/TestWorld.h"

namespace menus_test {

// The game's own settings panel template, placed in a scene "Menu" of a
// scratch assets folder.
class PanelAssets {
 public:
  // deleteStoredSettings: the scene sets the reset-at-every-start flag.
  explicit PanelAssets(bool deleteStoredSettings = false) {
    std::ifstream in(std::filesystem::path(LINEHOLD_SOURCE_DIR) / "assets/templates/ui/SettingsPanel.json",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    scratch.Write("templates/ui/SettingsPanel.json", text.str());
    scratch.Write("scenes.json", R"({"scenes": ["Menu"]})");
    scratch.Write("scenes/Menu.json", std::string(R"({"objects": [{"template": "SettingsPanel",
        "components": {"Settings": {"deleteStoredSettings": )") +
                                          (deleteStoredSettings ? "true" : "false") + "}}}]}");
  }

  // The stored settings file every run of this folder shares, as one player's.
  std::filesystem::path PrefsFile() const { return scratch.Dir().parent_path() / "data" / "prefs.json"; }

  lh::test::ScratchAssets scratch{"settings_menu"};
};

// One start of the game on the panel's scene: the platform's graphics
// settings and master volume, the stored settings in the folder's file, the
// scene loaded; Settings' Start runs at the first Step. Members are declared
// so that every system outlives the world.
class SettingsRun {
 public:
  static constexpr const char* kPanel = "SettingsPanel";
  static constexpr const char* kContent = "SettingsPanel/Settings menu content";

  // beforeStart runs on the store and the platform before the scene loads (what
  // the player stored earlier, the platform's state at start).
  template <typename BeforeStart>
  SettingsRun(const PanelAssets& assets, BeforeStart&& beforeStart)
      : types(MakeTypes()), prefs(assets.PrefsFile()), db(assets.scratch.Dir(), types), prefsSystem(w.world, prefs) {
    w.world.AddSystem(&graphics);
    w.world.AddSystem(&audio);
    w.world.AddSystem(&prefsSystem);
    db.Attach(w.world);
    beforeStart(prefs, graphics);
    db.LoadSceneNow(w.world, "Menu");
    settings = w.world.FindObjectOfType<Settings>();
    w.Step();
  }
  explicit SettingsRun(const PanelAssets& assets) : SettingsRun(assets, [](lh::Prefs&, lh::GraphicsSettings&) {}) {}
  ~SettingsRun() { prefs.Flush(); }

  lh::GameObject* At(std::string_view pathBelowContent) const {
    return lh::FindByPath(w.world, std::string(kContent) + "/" + std::string(pathBelowContent));
  }
  // An object by its path below the content, also when it or an object above
  // it is switched off.
  lh::GameObject* Below(std::string_view path) const {
    lh::Transform* at = nullptr;
    for (lh::Transform* root : w.world.Roots())
      if (root->gameObject().Name() == kPanel) at = root->Find("Settings menu content");
    std::string_view rest = path;
    while (at && !rest.empty()) {
      const std::size_t slash = rest.find('/');
      at = at->Find(rest.substr(0, slash));
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return at ? &at->gameObject() : nullptr;
  }
  // Widgets by their path below the content, found among inactive objects too
  // (tab panels other than the shown one are inactive).
  lh::Dropdown* DropdownAt(const std::string& row) const { return Widget<lh::Dropdown>(row + "/Dropdown"); }
  lh::Slider* SliderAt(const std::string& row) const { return Widget<lh::Slider>(row + "/Slider"); }

  // What a player's pick or move does: the widget's value, which calls its wired handler.
  void Pick(const std::string& row, int index) { DropdownAt(row)->SetValue(index); }
  void Move(const std::string& row, float value) { SliderAt(row)->SetValue(value); }

  lh::test::TestWorld w;
  lh::TypeRegistry types;
  lh::Prefs prefs;
  lh::AssetDatabase db;
  lh::GraphicsSettings graphics;
  lh::AudioSystem audio;
  lh::PrefsSystem prefsSystem;
  Settings* settings = nullptr;

 private:
  static lh::TypeRegistry MakeTypes() {
    lh::TypeRegistry t;
    lh::RegisterUiTypes(t);
    RegisterSettingsTypes(t);
    return t;
  }

  template <typename W>
  W* Widget(const std::string& below) const {
    lh::GameObject* o = Below(below);
    return o ? o->GetComponent<W>() : nullptr;
  }
};

// Puts the camera's class-wide speeds back to what a fresh process has.
inline void ForgetCameraSpeeds() {
  CamController::movespeed = CamController::zoomSpeed = CamController::mouseSensitivity = CamController::clampAngle = 0;
}

}  // namespace menus_test
