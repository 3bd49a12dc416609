/*
 * Keeps the player's graphics, sound and camera choices in the preference store and carries them
 * to the platform, to CamController's class-wide speeds and to the menu's widgets. Start first
 * takes a seed that holds the sliders' scene values, then makes sure the store is filled, and only
 * then applies it, because applying moves the sliders. A handler stores one choice and puts it
 * into effect; a new quality level is followed by the stored graphics options again. One index
 * ties together key names, rules and seed entries. Opening the menu stops game time, and closing
 * it sets the time scale to 1 before telling listeners.
 */
#include "menus/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "common/Color.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/AudioSystem.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/ui/Text.h"
#include "menus/CamController.h"

namespace {

using lh::Prefs;

// Which of the keyboard camera's class-wide speeds a key drives. Every write
// to them goes through CameraSpeed.
enum class CamSpeed { Move, Zoom, MouseSensitivity, ClampAngle };

// Hands out a reference, so the same call serves for reading and for writing. ClampAngle leaves
// the switch and is returned after it, which gives every path a return value.
float& CameraSpeed(CamSpeed which) {
  switch (which) {
    case CamSpeed::Move:
      return CamController::movespeed;
    case CamSpeed::Zoom:
      return CamController::zoomSpeed;
    case CamSpeed::MouseSensitivity:
      return CamController::mouseSensitivity;
    case CamSpeed::ClampAngle:
      break;
  }
  return CamController::clampAngle;
}

// Reset order, as Settings::Keys() lists them.
enum KeyIndex {
  // The same number picks a key's entry in Keys(), in kRules and in a Seed, so a new key has to
  // take the same position in all of them.
  kQuality,
  kAntiAliasing,
  kVsync,
  kTexture,
  kAmbient,
  kVolume,
  kShadowDistance,
  kCascades,
  kCamMove,
  kCamZoom,
  kCamMouse,
  kCamClamp,
  kBlend,
  kAnisotropic,
  kProjection,
};

// How a stored key must look for the menu to use it: its type and, for
// the keys that name one of a few options, the options.
struct KeyRule {
  // Checked before anything else in Damage; the seed's value for the key must be of the same type,
  // or the next check of the store would call the written value damaged.
  bool isFloat;
  int (*outOfRange)(int value);  // null: any int; else nonzero when value is not an option
  const char* options;           // how the options read in a warning
};

int NotQualityLevel(int v) { return v < 0 || v >= lh::GraphicsSettings::kQualityLevelCount; }
int NotSampleCount(int v) { return v != 0 && v != 2 && v != 4 && v != 8; }
// Used by the rules and also by the apply methods, where it keeps a stored number from becoming a
// bad array index or enum value.
int NotZeroToTwo(int v) { return v < 0 || v > 2; }
int NotZeroOrOne(int v) { return v < 0 || v > 1; }
int Negative(int v) { return v < 0; }

// Entries stand in KeyIndex order. A missing one at the end would still compile and be filled with
// false and nulls, which means any whole number is accepted.
constexpr KeyRule kRules[Settings::kKeyCount] = {
    {false, &NotQualityLevel, "a quality level from 0 to 5"},  // QualityLevel
    {false, &NotSampleCount, "0, 2, 4 or 8"},                  // AntiAliasing
    {false, nullptr, nullptr},                                 // Vsync: the platform clamps it
    {false, nullptr, nullptr},                                 // textureQuality: the platform clamps it
    {true, nullptr, nullptr},                                  // ambientLight
    {true, nullptr, nullptr},                                  // volume
    {false, &Negative, "a whole number of metres from 0"},     // shadowDistance
    {false, nullptr, nullptr},                                 // shadowCascades: the platform rounds 2 x key
    {true, nullptr, nullptr},                                  // camMoveSpeed
    {true, nullptr, nullptr},                                  // camZoomSpeed
    {true, nullptr, nullptr},                                  // camMouseSensitivity
    {true, nullptr, nullptr},                                  // camClampAngle
    {false, &NotZeroToTwo, "0, 1 or 2"},                       // blendWeights
    {false, &NotZeroToTwo, "0, 1 or 2"},                       // anisotropicFiltering
    {false, &NotZeroOrOne, "0 or 1"},                          // shadowProjection
};

// Asks twice with different fallbacks: a stored 7 answers 7 and 7, while a key without a value of
// this type answers 0 and 1. Unequal answers therefore mean the type is wrong. HoldsFloat works
// the same way.
bool HoldsInt(const Prefs& prefs, const char* key) { return prefs.GetInt(key, 0) == prefs.GetInt(key, 1); }
bool HoldsFloat(const Prefs& prefs, const char* key) { return prefs.GetFloat(key, 0) == prefs.GetFloat(key, 1); }

// Writes a seed value for the warning in WriteSeed. Whatever is not an int is read as a float, and
// std::get throws if it is neither.
std::string Shown(const Prefs::Value& value) {
  std::ostringstream out;
  if (const int* i = std::get_if<int>(&value))
    out << *i;
  else
    out << std::get<float>(value);
  return out.str();
}

// Why the stored value of key i cannot be used, or empty when it can.
std::string Damage(const Prefs& prefs, int i) {
  const char* key = Settings::Keys()[static_cast<std::size_t>(i)];
  const KeyRule& rule = kRules[i];
  // The type comes first, since the option check further down needs a number that really was
  // stored as an int. Decimal keys have no range check.
  if (rule.isFloat) {
    if (HoldsFloat(prefs, key)) return {};
    return "is " + std::to_string(prefs.GetInt(key)) + ", a whole number where a decimal one belongs";
  }
  if (!HoldsInt(prefs, key)) {
    std::ostringstream out;
    out << "is " << prefs.GetFloat(key) << ", not a whole number";
    return out.str();
  }
  const int value = prefs.GetInt(key);
  // A stored AntiAliasing of 3 makes NotSampleCount return true, and the text becomes "is 3, not
  // 0, 2, 4 or 8". A rule with a check needs its options text too, because it is appended here.
  if (rule.outOfRange && rule.outOfRange(value)) return "is " + std::to_string(value) + ", not " + rule.options;
  return {};
}

// The type held in the value picks the setter, so it decides whether the key later reads as whole
// or decimal.
void Store(Prefs& prefs, const char* key, const Prefs::Value& value) {
  if (const int* i = std::get_if<int>(&value))
    prefs.SetInt(key, *i);
  else
    prefs.SetFloat(key, std::get<float>(value));
}

// A slider's value rounded toward zero, kept inside the int range.
int TowardZero(float v) {
  // NaN passes through a clamp unchanged, and converting it to int is undefined, so it is answered
  // here.
  if (std::isnan(v)) return 0;
  // Done in double because a float cannot hold 2147483647 exactly; it would round up to
  // 2147483648, one past the largest int. So 49.9 gives 49, -0.5 gives 0 and 1e12 gives
  // 2147483647.
  const double t = std::trunc(static_cast<double>(v));
  return static_cast<int>(std::clamp(t, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// Null both when the reference is empty and when the object carries no dropdown, so callers need a
// single check.
lh::Dropdown* DropdownOn(const lh::Ref<lh::GameObject>& object) {
  lh::GameObject* o = object.Get();
  return o ? o->GetComponent<lh::Dropdown>() : nullptr;
}

// A scene without this dropdown is fine: the option is still stored and applied, just not shown.
void SetDropdown(const lh::Ref<lh::GameObject>& object, int index) {
  if (lh::Dropdown* d = DropdownOn(object)) d->SetValue(index);
}

void SetSlider(const lh::Ref<lh::Slider>& slider, float value) {
  if (lh::Slider* s = slider.Get()) s->SetValue(value);
}

// A slider shows its value in the "Value" label beside it (a sibling), kept
// up to date by the slider's own change event, so a drag reads at once.
void ShowValueBeside(const lh::Ref<lh::Slider>& slider, float scale, const char* format) {
  // The format pointer is kept by the change handler for as long as it is subscribed, so it must
  // point to lasting text such as the literals Start passes.
  lh::Slider* s = slider.Get();
  // The label is searched among the parent's children, so a slider without a parent has nowhere to
  // look.
  if (!s || !s->transform().Parent()) return;
  lh::Ref<lh::Text> label;
  // The loop does not stop at the first match: with several children named "Value", the last one
  // decides.
  for (int i = 0; i < s->transform().Parent()->ChildCount(); ++i)
    if (lh::GameObject& o = s->transform().Parent()->GetChild(i)->gameObject(); o.Name() == "Value")
      label = o.GetComponent<lh::Text>();
  // Without a label there is nothing to keep up to date, so no handler is subscribed.
  if (!label.Get()) return;
  // Everything is captured by value because the handler outlives this call. The label is looked up
  // again on each change, so one that is gone by then is skipped.
  auto show = [label, scale, format](float value) {
    if (lh::Text* t = label.Get()) {
      // Longer text is cut to 31 characters and the terminator. With scale 100 and the percent
      // format, a slider at 0.5 reads "50%".
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value * scale));
      t->SetText(buffer);
    }
  };
  // The event only reports later changes, so the present value is written once by hand. Each call
  // of ShowValueBeside adds another handler, which is why Start makes one call per slider.
  show(s->Value());
  s->onValueChanged.Subscribe(show);
}

float SliderValue(const lh::Ref<lh::Slider>& slider, float fallback) {
  const lh::Slider* s = slider.Get();
  return s ? s->Value() : fallback;
}

// The dropdown counts positions while the store keeps sample counts, and this turns a count into
// its position. A count that is not listed gives -1, which callers must not use as an index.
int AntiAliasingIndex(int samples) {
  const auto& all = Settings::kAntiAliasingSamples;
  const auto* it = std::find(all.begin(), all.end(), samples);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

// What the dump shows of the class-wide values.
const lh::GameObject* ShownMenu(const Settings&) { return Settings::settingsMenu.Get(); }
// The speed is a template argument so that each one gets its own plain function, which Describe
// can pass to Computed.
template <CamSpeed which>
float ShownSpeed(const Settings&) {
  return CameraSpeed(which);
}

}  // namespace

// Built once, on the first call, and shared afterwards. The order must follow KeyIndex.
const std::array<const char*, Settings::kKeyCount>& Settings::Keys() {
  static const std::array<const char*, kKeyCount> keys = {
      kQualityLevelKey,   kAntiAliasingKey,         kVsyncKey,
      kTextureQualityKey, kAmbientLightKey,         kVolumeKey,
      kShadowDistanceKey, kShadowCascadesKey,       kCamMoveSpeedKey,
      kCamZoomSpeedKey,   kCamMouseSensitivityKey,  kCamClampAngleKey,
      kBlendWeightsKey,   kAnisotropicFilteringKey, kShadowProjectionKey,
  };
  return keys;
}

lh::Prefs& Settings::prefs() const { return lh::PrefsSystem::Of(world()).prefs(); }

// Collects one value per key. With platformDefaults the options come from the default quality
// preset; otherwise they come from the graphics settings in force, if the world has them. In both
// cases a slider's value wins for the keys that have a slider.
Settings::Seed Settings::MakeSeed(bool platformDefaults) const {
  Seed seed;
  const lh::GraphicsSettings* current = lh::GraphicsSettings::Find(world());
  // Set to null to force the preset branch, while current stays available for the ambient light
  // below.
  const lh::GraphicsSettings* g = platformDefaults ? nullptr : current;
  const lh::AudioSystem* audio = lh::AudioSystem::Find(world());
  const lh::QualityPreset& defaults =
      lh::GraphicsSettings::QualityLevels()[static_cast<std::size_t>(lh::GraphicsSettings::kDefaultQualityLevel)];
  if (g) {
    seed[kQuality] = g->qualityLevel();
    seed[kAntiAliasing] = g->antiAliasing();
    seed[kVsync] = g->vSyncCount();
    seed[kTexture] = g->masterTextureLimit();
    // The store keeps half the cascade count, so 0, 2 and 4 become 0, 1 and 2; applyShadowCascades
    // doubles it again.
    seed[kCascades] = g->shadowCascades() / 2;
    // Bone counts become dropdown positions. A value outside these cases would leave the entry
    // empty, and WriteSeed skips empty entries.
    switch (g->blendWeights()) {
      case lh::BlendWeights::OneBone:
        seed[kBlend] = 0;
        break;
      case lh::BlendWeights::TwoBones:
        seed[kBlend] = 1;
        break;
      case lh::BlendWeights::FourBones:
        seed[kBlend] = 2;
        break;
    }
    // The enum's own number is stored, and applyAnisotropicFiltering casts it back, so the enum's
    // numbering is part of the stored format. The same goes for the shadow projection.
    seed[kAnisotropic] = static_cast<int>(g->anisotropicFiltering());
    seed[kProjection] = static_cast<int>(g->shadowProjection());
  } else {
    // The options of the default quality level: asked for, or no graphics
    // settings to read (a world without them).
    const lh::QualityPreset& p = defaults;
    seed[kQuality] = lh::GraphicsSettings::kDefaultQualityLevel;
    seed[kAntiAliasing] = p.antiAliasing;
    seed[kVsync] = p.vSyncCount;
    seed[kTexture] = p.masterTextureLimit;
    seed[kCascades] = p.shadowCascades / 2;
    seed[kBlend] = static_cast<int>(p.blendWeights) / 2;  // 1, 2, 4 bones: 0, 1, 2
    seed[kAnisotropic] = static_cast<int>(p.anisotropicFiltering);
    seed[kProjection] = static_cast<int>(p.shadowProjection);
  }
  // The sliders' values; without a slider, what the platform uses now.
  float platformDistance = 0;
  // With neither graphics settings nor a request for defaults, the distance stays 0.
  if (g)
    platformDistance = g->shadowDistance();
  else if (platformDefaults)
    platformDistance = defaults.shadowDistance;
  // Stored as whole metres, so the seed must hold an int here: a slider at 79.6 gives 79.
  seed[kShadowDistance] = TowardZero(SliderValue(shadowDistanceSlider, platformDistance));
  // Reads current and not g, so without a slider even a seed of defaults takes the light in force;
  // the preset is not asked for it. One channel is enough because this menu sets all three alike.
  seed[kAmbient] = SliderValue(brightnessSlider, current ? current->ambientLight().r : 0);
  seed[kVolume] = SliderValue(volumeSlider, audio ? audio->masterVolume() : 1);
  // Without a slider the speed in force is stored, so applying the seed afterwards changes nothing
  // for that speed.
  seed[kCamMove] = SliderValue(camMoveSpeedSlider, CameraSpeed(CamSpeed::Move));
  seed[kCamZoom] = SliderValue(camZoomSpeedSlider, CameraSpeed(CamSpeed::Zoom));
  seed[kCamMouse] = SliderValue(camMouseSensitivitySlider, CameraSpeed(CamSpeed::MouseSensitivity));
  seed[kCamClamp] = SliderValue(camClampAngleSlider, CameraSpeed(CamSpeed::ClampAngle));
  return seed;
}

// Made on the first call and kept from then on. That call has to come before applyStored moves the
// sliders, or a reset would bring back the player's values instead of the scene's.
const Settings::Seed& Settings::FirstStartSeed() {
  if (!firstStartSeed) firstStartSeed = MakeSeed(true);
  return *firstStartSeed;
}

// With onlyMissingOrDamaged false every filled entry is written over what is stored. With true,
// usable values are left alone, and a warning tells of each damaged one replaced.
void Settings::WriteSeed(const Seed& seed, bool onlyMissingOrDamaged) {
  Prefs& p = prefs();
  for (int i = 0; i < kKeyCount; ++i) {
    const auto& value = seed[static_cast<std::size_t>(i)];
    // An empty entry leaves its key as it is.
    if (!value) continue;
    const char* key = Keys()[static_cast<std::size_t>(i)];
    // A missing key is normal on a first start and goes straight to Store without a warning.
    if (onlyMissingOrDamaged && p.HasKey(key)) {
      const std::string damage = Damage(p, i);
      if (damage.empty()) continue;
      lh::Log::Warning(p.File().string() + ": \"" + key + "\" " + damage + "; the settings menu stores " +
                       Shown(*value) + " there instead");
    }
    Store(p, key, *value);
  }
}

void Settings::Start() {
  // What a reset writes is taken now, while the sliders still hold the
  // scene's values.
  FirstStartSeed();
  // 0. The sliders' values written beside them, from here on.
  ShowValueBeside(volumeSlider, 100, "%.0f%%");
  ShowValueBeside(brightnessSlider, 100, "%.0f%%");
  ShowValueBeside(shadowDistanceSlider, 1, "%.0f m");
  ShowValueBeside(camMoveSpeedSlider, 1, "%.1f");
  ShowValueBeside(camZoomSpeedSlider, 1, "%.1f");
  ShowValueBeside(camMouseSensitivitySlider, 1, "%.1f");
  ShowValueBeside(camClampAngleSlider, 1, "%.0f");
  // 1. A reset when the scene asks for one (it applies and shows the values
  // itself); otherwise only the keys missing (all of them on the very first
  // start) or damaged are written. Presence, not value, marks a key as
  // stored: a camera move speed of 0 chosen on its slider is a setting like
  // any other, not an empty store.
  if (deleteStoredSettings) {
    DeleteStoredSettings();
  } else {
    WriteSeed(MakeSeed(), true);
    // Comes after the store is filled, because applyStored reads the keys without fallbacks of its
    // own.
    applyStored();
  }

  // 14, 15. The tabs and the content, looked up among the active objects.
  generalPanel = world().Find(kGeneralPanelName);
  musicPanel = world().Find(kMusicPanelName);
  lightingPanel = world().Find(kLightingPanelName);
  cameraPanel = world().Find(kCameraPanelName);
  // The names must stand in the order showPanel lists its panels: general, music, lighting,
  // camera. A tab that is not found leaves its image empty, and showPanel passes over it.
  for (std::size_t i = 0; i < kTabNames.size(); ++i)
    if (lh::GameObject* tab = world().Find(kTabNames[i])) tabImages_[i] = tab->GetComponent<lh::Image>();
  // Needs the panels and tab images found above, since it hides three panels and colours the tabs.
  showPanel(generalPanel);
  if (lh::GameObject* ask = resetConfirmation.Get()) ask->SetActive(false);
  // One reference shared by all copies of Settings, so the copy that starts last sets it for the
  // others too.
  settingsMenu = world().Find(kContentName);
  // Hidden after the lookups, which search active objects. It does not go through
  // closeSettingsMenu, so starting the scene neither changes the time scale nor raises the closed
  // event.
  if (lh::GameObject* content = settingsMenu.Get()) content->SetActive(false);
}

// Carries the whole store to the platform and the widgets. Expects each key to hold a usable
// value, so Start and DeleteStoredSettings write the seed first.
void Settings::applyStored() {
  const Prefs& p = prefs();
  // 2. The camera speeds and their sliders.
  applyStoredCameraSpeeds();
  // 3. The quality level first: it resets every option to its own values,
  // and the options applied after it override them.
  const int quality = p.GetInt(kQualityLevelKey);
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetQualityLevel(quality);
  SetDropdown(qualityDropdown, quality);
  // 4 to 13.
  applyAnisotropicFiltering(true);
  applyBlendWeights(true);
  applyAntiAliasing(true);
  applyVsync(true);
  applyTextureQuality(true);
  // One number is used for red, green and blue, which gives a grey light; 0.5 becomes (0.5, 0.5,
  // 0.5) with alpha 1.
  const float ambient = p.GetFloat(kAmbientLightKey);
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world()))
    g->SetAmbientLight(Color(ambient, ambient, ambient, 1));
  SetSlider(brightnessSlider, ambient);
  const float volume = p.GetFloat(kVolumeKey);
  if (lh::AudioSystem* audio = lh::AudioSystem::Find(world())) audio->SetMasterVolume(volume);
  SetSlider(volumeSlider, volume);
  applyShadowDistance(true);
  applyShadowCascades(true);
  applyShadowProjection(true);
}

void Settings::applyStoredCameraSpeeds() {
  const Prefs& p = prefs();
  // The slider reference is borrowed from the Settings object, which is enough because the table
  // lives only for this call.
  struct Speed {
    const char* key;
    CamSpeed which;
    const lh::Ref<lh::Slider>& slider;
  };
  const Speed speeds[] = {
      {kCamMoveSpeedKey, CamSpeed::Move, camMoveSpeedSlider},
      {kCamZoomSpeedKey, CamSpeed::Zoom, camZoomSpeedSlider},
      {kCamMouseSensitivityKey, CamSpeed::MouseSensitivity, camMouseSensitivitySlider},
      {kCamClampAngleKey, CamSpeed::ClampAngle, camClampAngleSlider},
  };
  for (const Speed& s : speeds) {
    const float v = p.GetFloat(s.key);
    // Written directly and not by way of the slider, so the stored speed takes effect in a scene
    // without sliders as well.
    CameraSpeed(s.which) = v;
    SetSlider(s.slider, v);
  }
}

// --- applying one stored option -------------------------------------------------
// Each applies the stored value to the platform (a listed key holding a
// value off its list leaves the platform as it is) and, when asked, shows it
// in its widget.

void Settings::applyAntiAliasing(bool setWidget) {
  // The platform takes the sample count, the dropdown its position in the list. For a count off
  // the list the position is -1 and the dropdown stays where it was.
  const int samples = prefs().GetInt(kAntiAliasingKey);
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetAntiAliasing(samples);
  const int index = AntiAliasingIndex(samples);
  if (setWidget && index >= 0) SetDropdown(antiAliasingDropdown, index);
}

void Settings::applyVsync(bool setWidget) {
  // The stored count is also the dropdown position, so no table is needed as for anti-aliasing.
  // The texture limit works the same way.
  const int count = prefs().GetInt(kVsyncKey);
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetVSyncCount(count);
  if (setWidget) SetDropdown(VsyncDropdown, count);
}

void Settings::applyTextureQuality(bool setWidget) {
  const int limit = prefs().GetInt(kTextureQualityKey);
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetMasterTextureLimit(limit);
  if (setWidget) SetDropdown(textureQualityDropdown, limit);
}

void Settings::applyBlendWeights(bool setWidget) {
  const int key = prefs().GetInt(kBlendWeightsKey);
  // Must come before kBones is indexed: the table has three entries, and a stored 3 would read
  // past its end.
  if (NotZeroToTwo(key)) return;
  // The reverse of the switch in MakeSeed: 0, 1 and 2 become one, two and four bones.
  static constexpr lh::BlendWeights kBones[] = {lh::BlendWeights::OneBone, lh::BlendWeights::TwoBones,
                                                lh::BlendWeights::FourBones};
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetBlendWeights(kBones[key]);
  if (setWidget) SetDropdown(blendWeightsDropdown, key);
}

void Settings::applyAnisotropicFiltering(bool setWidget) {
  const int key = prefs().GetInt(kAnisotropicFilteringKey);
  // The number is cast straight to the enum, so only 0 to 2 may get past this line.
  if (NotZeroToTwo(key)) return;
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world()))
    g->SetAnisotropicFiltering(static_cast<lh::AnisotropicFiltering>(key));
  if (setWidget) SetDropdown(anisotropicFilteringDropdown, key);
}

void Settings::applyShadowCascades(bool setWidget) {
  const int key = prefs().GetInt(kShadowCascadesKey);
  // A key of 2 asks for 4 cascades. Above 1073741823 doubling would overflow an int, which is
  // undefined, so the largest int is passed instead.
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world()))
    g->SetShadowCascades(key > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() : 2 * key);
  if (setWidget) SetDropdown(shadowCascadesDropdown, key);
}

void Settings::applyShadowProjection(bool setWidget) {
  const int key = prefs().GetInt(kShadowProjectionKey);
  // As with the filtering, this keeps the cast below to numbers the rules allow.
  if (NotZeroOrOne(key)) return;
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world()))
    g->SetShadowProjection(static_cast<lh::ShadowProjection>(key));
  if (setWidget) SetDropdown(shadowProjectionDropdown, key);
}

void Settings::applyShadowDistance(bool setWidget) {
  // The store has only whole metres, so applying it can move the slider: one left at 79.6 was
  // stored as 79 and goes to 79.
  const int metres = prefs().GetInt(kShadowDistanceKey);
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetShadowDistance(static_cast<float>(metres));
  if (setWidget) SetSlider(shadowDistanceSlider, static_cast<float>(metres));
}

// --- handlers ------------------------------------------------------------------

void Settings::SetQuality(int qualityLevel) {
  // The level is stored under its own key, and the other options' keys are not touched, which is
  // what lets them be put back below.
  prefs().SetInt(kQualityLevelKey, qualityLevel);
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetQualityLevel(qualityLevel);
  // The level reset every option to its own values; the player's own
  // choices, kept in the store, go back over them.
  applyBlendWeights(true);
  applyAntiAliasing(true);
  applyVsync(true);
  applyTextureQuality(true);
  applyAnisotropicFiltering(true);
  applyShadowDistance(true);
  applyShadowCascades(true);
  applyShadowProjection(true);
}

// Takes a position in the sample list, not a sample count. Like the dropdown handlers after it, it
// stores first and then applies from the store, with false so that the widget is not set again.
void Settings::AntiAliasing(int antiAliasingOptions) {
  // A position outside the list changes nothing in the store, and the count already stored is
  // applied again.
  if (antiAliasingOptions >= 0 && antiAliasingOptions < static_cast<int>(kAntiAliasingSamples.size()))
    prefs().SetInt(kAntiAliasingKey, kAntiAliasingSamples[static_cast<std::size_t>(antiAliasingOptions)]);
  applyAntiAliasing(false);
}

void Settings::VSync(int vsync) {
  prefs().SetInt(kVsyncKey, vsync);
  applyVsync(false);
}

void Settings::TextureQuality(int textureQuality) {
  prefs().SetInt(kTextureQualityKey, textureQuality);
  applyTextureQuality(false);
}

void Settings::SetBlendWeights(int weights) {
  prefs().SetInt(kBlendWeightsKey, weights);
  applyBlendWeights(false);
}

void Settings::SetAnisotropicFiltering(int Filtering) {
  prefs().SetInt(kAnisotropicFilteringKey, Filtering);
  applyAnisotropicFiltering(false);
}

// The argument is half the cascade count, as stored: 1 asks for 2 cascades.
void Settings::SetShadowCascades(int cascades) {
  prefs().SetInt(kShadowCascadesKey, cascades);
  applyShadowCascades(false);
}

void Settings::SetShadowProjection(int projection) {
  prefs().SetInt(kShadowProjectionKey, projection);
  applyShadowProjection(false);
}

// Takes no argument: the value is read from the slider, so without one neither the light nor the
// store changes. The slider handlers below follow the same rule.
void Settings::SetAmbientLight() {
  const lh::Slider* slider = brightnessSlider.Get();
  if (!slider) return;
  const float v = slider->Value();
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetAmbientLight(Color(v, v, v, 1));
  prefs().SetFloat(kAmbientLightKey, v);
}

void Settings::SetVolume() {
  const lh::Slider* slider = volumeSlider.Get();
  if (!slider) return;
  if (lh::AudioSystem* audio = lh::AudioSystem::Find(world())) audio->SetMasterVolume(slider->Value());
  prefs().SetFloat(kVolumeKey, slider->Value());
}

// The 0 is stored like any chosen volume, so applying the store later stays silent. The volume
// from before is not kept, so there is nothing to unmute to.
void Settings::Mute() {
  if (lh::AudioSystem* audio = lh::AudioSystem::Find(world())) audio->SetMasterVolume(0);
  prefs().SetFloat(kVolumeKey, 0);
  SetSlider(volumeSlider, 0);
}

void Settings::SetShadowDistance() {
  const lh::Slider* slider = shadowDistanceSlider.Get();
  if (!slider) return;
  // The platform gets the slider's value as it is; the store keeps whole metres.
  if (lh::GraphicsSettings* g = lh::GraphicsSettings::Find(world())) g->SetShadowDistance(slider->Value());
  // A slider at 49.9 gives the platform 49.9 but stores 49.
  prefs().SetInt(kShadowDistanceKey, TowardZero(slider->Value()));
}

// Writes a class-wide speed, so the change reaches every CamController at once. The other camera
// handlers do the same for their own speed.
void Settings::SetCamMoveSpeed() {
  if (const lh::Slider* s = camMoveSpeedSlider.Get()) {
    CameraSpeed(CamSpeed::Move) = s->Value();
    prefs().SetFloat(kCamMoveSpeedKey, s->Value());
  }
}

void Settings::SetCamZoomSpeed() {
  if (const lh::Slider* s = camZoomSpeedSlider.Get()) {
    CameraSpeed(CamSpeed::Zoom) = s->Value();
    prefs().SetFloat(kCamZoomSpeedKey, s->Value());
  }
}

void Settings::SetCamMouseSensitivity() {
  if (const lh::Slider* s = camMouseSensitivitySlider.Get()) {
    CameraSpeed(CamSpeed::MouseSensitivity) = s->Value();
    prefs().SetFloat(kCamMouseSensitivityKey, s->Value());
  }
}

void Settings::SetCamClampAngle() {
  if (const lh::Slider* s = camClampAngleSlider.Get()) {
    CameraSpeed(CamSpeed::ClampAngle) = s->Value();
    prefs().SetFloat(kCamClampAngleKey, s->Value());
  }
}

// Opens one panel and closes the other three. The choice is made by address, so the argument must
// be one of the four panel members itself; a copy of the reference would match none and close them
// all.
void Settings::showPanel(const lh::Ref<lh::GameObject>& shown) {
  // Same order as kTabNames, because the position also picks the tab image to colour.
  const lh::Ref<lh::GameObject>* panels[] = {&generalPanel, &musicPanel, &lightingPanel, &cameraPanel};
  for (std::size_t i = 0; i < std::size(panels); ++i) {
    const bool open = panels[i] == &shown;
    if (lh::GameObject* o = panels[i]->Get()) o->SetActive(open);
    // the open panel's tab stands out from the others
    if (lh::Image* tab = tabImages_[i].Get()) tab->color = open ? kOpenTabColor : kTabColor;
  }
}

void Settings::GeneralPanelActive() { showPanel(generalPanel); }
void Settings::MusicPanelActive() { showPanel(musicPanel); }
// Opens the lighting panel; Describe registers it under this same spelling.
void Settings::LightningPanelActive() { showPanel(lightingPanel); }
void Settings::CameraPanelActive() { showPanel(cameraPanel); }

// Stops time without remembering the speed. A caller that needs the earlier speed back must keep
// it, as PauseMenu does.
void Settings::openSettingsMenu() {
  world().SetTimeScale(0);
  if (lh::GameObject* content = settingsMenu.Get()) content->SetActive(true);
}

void Settings::closeSettingsMenu() {
  // Hides the reset question as well, so it is not still open the next time the menu is shown.
  if (lh::GameObject* ask = resetConfirmation.Get()) ask->SetActive(false);
  world().SetTimeScale(1);
  if (lh::GameObject* content = settingsMenu.Get()) content->SetActive(false);
  // Raised last on purpose: PauseMenu answers by setting the time scale to 0 again, and that would
  // be lost if the scale were set to 1 afterwards.
  OnSettingsMenuClosed.Raise();
}

// Goes back one step per call: with the reset question open, the first call only hides it and the
// second closes the menu. PauseMenu::toggle relies on this for its key.
void Settings::back() {
  // The reset question sits on top of the menu and goes first.
  if (lh::GameObject* ask = resetConfirmation.Get(); ask && ask->ActiveSelf()) {
    CancelResetAll();
    return;
  }
  closeSettingsMenu();
}

// Only shows the question; the store is not touched until ConfirmResetAll.
void Settings::AskResetAll() {
  if (lh::GameObject* ask = resetConfirmation.Get()) ask->SetActive(true);
}

void Settings::CancelResetAll() {
  if (lh::GameObject* ask = resetConfirmation.Get()) ask->SetActive(false);
}

// The menu itself stays open, and its widgets move to the reset values as applyStored runs.
void Settings::ConfirmResetAll() {
  CancelResetAll();
  DeleteStoredSettings();
}

void Settings::DeleteStoredSettings() {
  // The values never come from the store (nor from what the player chose
  // since): the default quality level's options and the sliders' scene values.
  const Seed seed = FirstStartSeed();
  // Not limited to the keys listed in Keys(), so the seed has to be written again before anything
  // reads them.
  prefs().DeleteAll();
  // With false every filled entry is written, with no check for damage and no warnings.
  WriteSeed(seed, false);
  applyStored();
  // Raised at the end, so listeners find the store, the platform and the widgets already reset.
  OnStoredSettingsReset.Raise();
}

// Each name is given as text beside the member, so renaming a member in the code leaves its
// registered name as it was.
void Settings::Describe(lh::TypeBuilder<Settings>& t) {
  t.Name("Settings");
  t.Field<&Settings::deleteStoredSettings>("deleteStoredSettings");
  t.Field<&Settings::qualityDropdown>("qualityDropdown");
  t.Field<&Settings::antiAliasingDropdown>("antiAliasingDropdown");
  t.Field<&Settings::VsyncDropdown>("VsyncDropdown");
  t.Field<&Settings::textureQualityDropdown>("textureQualityDropdown");
  t.Field<&Settings::blendWeightsDropdown>("blendWeightsDropdown");
  t.Field<&Settings::anisotropicFilteringDropdown>("anisotropicFilteringDropdown");
  t.Field<&Settings::shadowCascadesDropdown>("shadowCascadesDropdown");
  t.Field<&Settings::shadowProjectionDropdown>("shadowProjectionDropdown");
  t.Field<&Settings::brightnessSlider>("brightnessSlider");
  t.Field<&Settings::volumeSlider>("volumeSlider");
  t.Field<&Settings::shadowDistanceSlider>("shadowDistanceSlider");
  t.Field<&Settings::camMoveSpeedSlider>("camMoveSpeedSlider");
  t.Field<&Settings::camZoomSpeedSlider>("camZoomSpeedSlider");
  t.Field<&Settings::camMouseSensitivitySlider>("camMouseSensitivitySlider");
  t.Field<&Settings::camClampAngleSlider>("camClampAngleSlider");
  t.Field<&Settings::resetConfirmation>("resetConfirmation");
  // Class-wide, so not a field of each copy: shown for the dump only.
  t.Computed<&ShownMenu>("settingsMenu");
  // Registered as state and not as fields, since Start fills these by name.
  t.State<&Settings::generalPanel>("generalPanel");
  t.State<&Settings::musicPanel>("musicPanel");
  t.State<&Settings::lightingPanel>("lightingPanel");
  t.State<&Settings::cameraPanel>("cameraPanel");
  // The keyboard camera's class-wide speeds, as the menu last set them.
  t.Computed<&ShownSpeed<CamSpeed::Move>>("camMoveSpeed");
  t.Computed<&ShownSpeed<CamSpeed::Zoom>>("camZoomSpeed");
  t.Computed<&ShownSpeed<CamSpeed::MouseSensitivity>>("camMouseSensitivity");
  t.Computed<&ShownSpeed<CamSpeed::ClampAngle>>("camClampAngle");

  // The method back is not in this list; PauseMenu calls it directly.
  t.Method<&Settings::SetQuality>("SetQuality");
  t.Method<&Settings::AntiAliasing>("AntiAliasing");
  t.Method<&Settings::VSync>("VSync");
  t.Method<&Settings::TextureQuality>("TextureQuality");
  t.Method<&Settings::SetBlendWeights>("SetBlendWeights");
  t.Method<&Settings::SetAnisotropicFiltering>("SetAnisotropicFiltering");
  t.Method<&Settings::SetShadowCascades>("SetShadowCascades");
  t.Method<&Settings::SetShadowProjection>("SetShadowProjection");
  t.Method<&Settings::SetAmbientLight>("SetAmbientLight");
  t.Method<&Settings::SetVolume>("SetVolume");
  t.Method<&Settings::Mute>("Mute");
  t.Method<&Settings::SetShadowDistance>("SetShadowDistance");
  t.Method<&Settings::SetCamMoveSpeed>("SetCamMoveSpeed");
  t.Method<&Settings::SetCamZoomSpeed>("SetCamZoomSpeed");
  t.Method<&Settings::SetCamMouseSensitivity>("SetCamMouseSensitivity");
  t.Method<&Settings::SetCamClampAngle>("SetCamClampAngle");
  t.Method<&Settings::GeneralPanelActive>("GeneralPanelActive");
  t.Method<&Settings::MusicPanelActive>("MusicPanelActive");
  t.Method<&Settings::LightningPanelActive>("LightningPanelActive");
  t.Method<&Settings::CameraPanelActive>("CameraPanelActive");
  t.Event<&Settings::OnSettingsMenuClosed>("OnSettingsMenuClosed");
  t.Method<&Settings::openSettingsMenu>("openSettingsMenu");
  t.Method<&Settings::closeSettingsMenu>("closeSettingsMenu");
  t.Method<&Settings::DeleteStoredSettings>("DeleteStoredSettings");
  t.Method<&Settings::AskResetAll>("AskResetAll");
  t.Method<&Settings::ConfirmResetAll>("ConfirmResetAll");
  t.Method<&Settings::CancelResetAll>("CancelResetAll");
  t.Event<&Settings::OnStoredSettingsReset>("OnStoredSettingsReset");
}
