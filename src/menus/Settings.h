#pragma once

#include <array>
#include <optional>

#include "common/Event.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

// The settings menu: graphics quality options, ambient brightness, master
// volume and the keyboard camera's four speeds, kept in the stored settings
// (shared with the level progress) under the fifteen keys below.
//
// Start seeds every key the store lacks (or holds damaged) from the platform's
// current quality settings and the sliders' scene values, then applies every
// stored value to the platform and shows it in the widgets. Each widget is
// wired in the scene to one handler, which applies the new value at once and
// stores it. Setting a widget from code notifies its handler when the value
// changes, as a player's change would; the handler then stores and applies the
// same value again, which changes nothing.
//
// The menu's content ("Settings menu content") holds four tab panels, exactly
// one shown once a tab handler has run (the general one after start-up).
// Opening the menu stops game time; closing it sets the time scale to 1.
//
// "Reset all (progress too)" asks first: it opens the reset confirmation,
// whose "Reset" deletes the whole store (level progress too), writes every
// setting's first-start value, shows those values in the widgets and raises
// OnStoredSettingsReset, so that screens built from the store (the level
// menu) build themselves again; "Cancel" closes it and changes nothing.
class Settings : public lh::Component {
 public:
  // The stored keys, in the order a reset writes them.
  static constexpr const char* kQualityLevelKey = "QualityLevel";      // int: quality level index
  static constexpr const char* kAntiAliasingKey = "AntiAliasing";      // int: 0, 2, 4 or 8 samples
  static constexpr const char* kVsyncKey = "Vsync";                    // int: 0 off, 1 every refresh, 2 every second
  static constexpr const char* kTextureQualityKey = "textureQuality";  // int: 0 full size, each step halves
  static constexpr const char* kAmbientLightKey = "ambientLight";      // float: grey level of the ambient light
  static constexpr const char* kVolumeKey = "volume";                  // float: master volume
  static constexpr const char* kShadowDistanceKey = "shadowDistance";  // int: metres
  static constexpr const char* kShadowCascadesKey = "shadowCascades";  // int: half the cascade count
  static constexpr const char* kCamMoveSpeedKey = "camMoveSpeed";      // float
  static constexpr const char* kCamZoomSpeedKey = "camZoomSpeed";      // float
  static constexpr const char* kCamMouseSensitivityKey = "camMouseSensitivity";    // float
  static constexpr const char* kCamClampAngleKey = "camClampAngle";                // float
  static constexpr const char* kBlendWeightsKey = "blendWeights";                  // int: 0, 1, 2 for 1, 2, 4 bones
  static constexpr const char* kAnisotropicFilteringKey = "anisotropicFiltering";  // int: 0 off, 1 on, 2 forced on
  static constexpr const char* kShadowProjectionKey = "shadowProjection";          // int: 0 close fit, 1 stable fit
  static constexpr int kKeyCount = 15;
  static const std::array<const char*, kKeyCount>& Keys();  // the keys above, in reset order

  // Names of the scene objects the menu finds among the active objects at start.
  static constexpr const char* kContentName = "Settings menu content";
  static constexpr const char* kGeneralPanelName = "General panel";
  static constexpr const char* kMusicPanelName = "Music panel";
  static constexpr const char* kLightingPanelName = "Lighting panel";
  static constexpr const char* kCameraPanelName = "Camera panel";
  // The tab buttons over the panels, in the panels' order; the open panel's tab is marked.
  static constexpr std::array<const char*, 4> kTabNames{"GeneralTab", "MusicTab", "LightingTab", "CameraTab"};
  static constexpr Color kTabColor{0.25f, 0.32f, 0.5f, 1};
  static constexpr Color kOpenTabColor{0.15f, 0.42f, 0.85f, 1};

  bool deleteStoredSettings = false;        // every start resets the store, level progress included
  lh::Ref<lh::GameObject> qualityDropdown;  // each of these objects carries a Dropdown
  lh::Ref<lh::GameObject> antiAliasingDropdown;
  lh::Ref<lh::GameObject> VsyncDropdown;
  lh::Ref<lh::GameObject> textureQualityDropdown;
  lh::Ref<lh::GameObject> blendWeightsDropdown;
  lh::Ref<lh::GameObject> anisotropicFilteringDropdown;
  lh::Ref<lh::GameObject> shadowCascadesDropdown;
  lh::Ref<lh::GameObject> shadowProjectionDropdown;
  lh::Ref<lh::Slider> brightnessSlider;
  lh::Ref<lh::Slider> volumeSlider;
  lh::Ref<lh::Slider> shadowDistanceSlider;
  lh::Ref<lh::Slider> camMoveSpeedSlider;
  lh::Ref<lh::Slider> camZoomSpeedSlider;
  lh::Ref<lh::Slider> camMouseSensitivitySlider;
  lh::Ref<lh::Slider> camClampAngleSlider;
  lh::Ref<lh::GameObject> resetConfirmation;  // the panel asking before everything is deleted
  // The menu's content, shared by every Settings: the last one to start found it.
  static inline lh::Ref<lh::GameObject> settingsMenu;

  void Start() override;

  // Widget handlers, wired in the scene. Those taking an int get the dropdown's new index.
  void SetQuality(int qualityLevel);
  void AntiAliasing(int antiAliasingOptions);
  void VSync(int vsync);
  void TextureQuality(int textureQuality);
  void SetBlendWeights(int weights);
  void SetAnisotropicFiltering(int Filtering);
  void SetShadowCascades(int cascades);
  void SetShadowProjection(int projection);
  void SetAmbientLight();
  void SetVolume();
  void Mute();
  void SetShadowDistance();
  void SetCamMoveSpeed();
  void SetCamZoomSpeed();
  void SetCamMouseSensitivity();
  void SetCamClampAngle();
  void GeneralPanelActive();
  void MusicPanelActive();
  void LightningPanelActive();
  void CameraPanelActive();
  void openSettingsMenu();
  void closeSettingsMenu();
  // Escape (or a phone's back button) while the menu is open: closes the reset
  // question when it is asked, else the settings menu.
  void back();
  // Raised by closeSettingsMenu once game time runs again: the screen that
  // opened the menu (the level menu's start panel) takes over again.
  Event OnSettingsMenuClosed;
  // The reset button and the two answers of its confirmation.
  void AskResetAll();
  void ConfirmResetAll();
  void CancelResetAll();
  // Deletes every stored key, level progress included, writes each setting's
  // first-start value (the game's default quality level with its options,
  // the sliders' values as the scene has them), applies them and shows them.
  void DeleteStoredSettings();
  // Raised by DeleteStoredSettings once the store holds the first-start values.
  Event OnStoredSettingsReset;

  lh::GameObject* GeneralPanel() const { return generalPanel.Get(); }
  lh::GameObject* MusicPanel() const { return musicPanel.Get(); }
  lh::GameObject* LightingPanel() const { return lightingPanel.Get(); }
  lh::GameObject* CameraPanel() const { return cameraPanel.Get(); }

  // Anti-aliasing samples by dropdown index.
  static constexpr std::array<int, 4> kAntiAliasingSamples = {0, 2, 4, 8};

  static void Describe(lh::TypeBuilder<Settings>& t);

 private:
  // What a reset writes under each key (Keys() order): read from the platform
  // and the sliders when the reset or the start-up check runs. Empty where
  // there is nothing to write (a blend weight the key cannot name).
  using Seed = std::array<std::optional<lh::Prefs::Value>, kKeyCount>;
  // platformDefaults: the options of the default quality level (what the
  // platform has at a first start) instead of the platform's current ones.
  Seed MakeSeed(bool platformDefaults = false) const;
  // What a reset writes: the default quality level's options and the
  // sliders' values as the scene had them before any stored value was shown.
  const Seed& FirstStartSeed();
  void WriteSeed(const Seed& seed, bool onlyMissingOrDamaged);

  lh::Prefs& prefs() const;
  void applyStored();  // every stored value to the platform and the widgets
  void applyStoredCameraSpeeds();
  void applyAntiAliasing(bool setWidget);
  void applyVsync(bool setWidget);
  void applyTextureQuality(bool setWidget);
  void applyBlendWeights(bool setWidget);
  void applyAnisotropicFiltering(bool setWidget);
  void applyShadowCascades(bool setWidget);
  void applyShadowProjection(bool setWidget);
  void applyShadowDistance(bool setWidget);
  void showPanel(const lh::Ref<lh::GameObject>& shown);
  std::array<lh::Ref<lh::Image>, 4> tabImages_;

  lh::Ref<lh::GameObject> generalPanel;
  lh::Ref<lh::GameObject> musicPanel;
  lh::Ref<lh::GameObject> lightingPanel;
  lh::Ref<lh::GameObject> cameraPanel;
  std::optional<Seed> firstStartSeed;
};
