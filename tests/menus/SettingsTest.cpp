/*
 * Checks the settings menu from three sides that must agree: the stored keys, the state of the
 * graphics, audio and camera, and the values the widgets show. A test builds a scratch assets
 * folder, starts the game on it, works widgets or calls handlers, and compares those sides. A run
 * writes its store to the folder's file when it is destroyed, so a test of a later start closes
 * the first run in an inner block and then builds a second on the same folder. The camera speeds
 * are static and outlive a run, so they are cleared between starts. Expected lists are matched to
 * Settings::Keys() by position and must follow its order.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/Settings.h"
#include "menus/SettingsKit.h"

namespace {

using menus_test::PanelAssets;
using menus_test::SettingsRun;
using Value = lh::Prefs::Value;

// Rows of the panel, below its content.
constexpr const char* kQuality = "General panel/Quality";
// A path names the row only: Pick adds "/Dropdown" and Move adds "/Slider", so a row has to be
// used with the helper for its own kind of widget.
constexpr const char* kAntiAliasing = "General panel/AntiAliasing";
constexpr const char* kVsync = "General panel/Vsync";
constexpr const char* kTexture = "General panel/TextureQuality";
constexpr const char* kBlend = "General panel/BlendWeights";
constexpr const char* kAnisotropic = "General panel/AnisotropicFiltering";
constexpr const char* kVolume = "Music panel/Volume";
constexpr const char* kBrightness = "Lighting panel/Brightness";
constexpr const char* kShadowDistance = "Lighting panel/ShadowDistance";
constexpr const char* kCascades = "Lighting panel/ShadowCascades";
constexpr const char* kProjection = "Lighting panel/ShadowProjection";
constexpr const char* kMoveSpeed = "Camera panel/MoveSpeed";

// The stored value of key, as it is (type and value), or a monostate when absent.
std::variant<std::monostate, int, float> Stored(const lh::Prefs& prefs, const std::string& key) {
  // Walks the raw entries because the type matters as well as the number: an int 40 and a float 40
  // compare as different here. The lambda's written return type is needed, since std::visit
  // requires one result type for both alternatives.
  for (const auto& [k, v] : prefs.Entries())
    if (k == key) return std::visit([](auto x) -> std::variant<std::monostate, int, float> { return x; }, v);
  // A monostate equals no int and no float, so a missing key fails a comparison even where the
  // expected value is 0.
  return std::monostate{};
}

// Four keys that are not settings. Tests put them beside the settings to see whether a start or a
// reset keeps or deletes them.
void StoreProgress(lh::Prefs& prefs) {
  prefs.SetInt("level", 2);
  prefs.SetInt("level1", 1);
  prefs.SetInt("level2", 1);
  prefs.SetInt("defenceLevel", 4);
}

// The speeds are static members of CamController, so without this a value left by an earlier test
// could pass for one the start had set.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { menus_test::ForgetCameraSpeeds(); }
};

// --- the first start ------------------------------------------------------------

TEST_F(SettingsTest, FirstStartSeedsAllFifteenKeysFromThePlatformAndTheSliders) {
  // Some numbers are stored as the platform uses them and some as the dropdown's index: "Ultra"
  // has 4 samples and 4 cascades, and stores 4 for the samples but 2, the index, for the cascades.
  struct Case {
    const char* name;
    int platformQuality;  // the platform's quality level when the game starts
    // What the store holds afterwards, in the order of Settings::Keys().
    std::vector<Value> stored;
  };
  // The panel's sliders: brightness 0.5, volume 1, shadow distance 40, camera
  // 10, 25, 120, 80. "High" is 2 samples, vsync 1, full textures, 2 cascades,
  // 2 bones, filtering on, stable fit; "Ultra" 4 samples, 4 cascades, 4 bones.
  const Case cases[] = {
      {"High", 3, {3, 2, 1, 0, 0.5f, 1.0f, 40, 1, 10.0f, 25.0f, 120.0f, 80.0f, 1, 1, 1}},
      {"Ultra", 5, {5, 4, 1, 0, 0.5f, 1.0f, 40, 2, 10.0f, 25.0f, 120.0f, 80.0f, 2, 1, 1}},
      {"Very Low", 0, {0, 0, 0, 1, 0.5f, 1.0f, 40, 0, 10.0f, 25.0f, 120.0f, 80.0f, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menus_test::ForgetCameraSpeeds();
    // Built inside the loop because each case has to begin without a stored settings file; with
    // stored keys the start would apply them instead of seeding.
    PanelAssets assets;
    // The level has to be set in this hook: the constructor goes on to load the scene and step the
    // frame in which Start reads it, so a level set afterwards would come too late for the seeds.
    SettingsRun run(assets, [&](lh::Prefs&, lh::GraphicsSettings& g) { g.SetQualityLevel(c.platformQuality); });
    for (int i = 0; i < Settings::kKeyCount; ++i) {
      const std::string key = Settings::Keys()[static_cast<std::size_t>(i)];
      SCOPED_TRACE(key);
      // Whether the expected value is an int or a float decides the type the store must hold, so a
      // shadow distance kept as 40.0f would fail although the number is right.
      const auto& want = c.stored[static_cast<std::size_t>(i)];
      if (const int* n = std::get_if<int>(&want))
        EXPECT_EQ(Stored(run.prefs, key), (std::variant<std::monostate, int, float>(*n)));
      else
        EXPECT_EQ(Stored(run.prefs, key), (std::variant<std::monostate, int, float>(std::get<float>(want))));
    }
    // The loop above proves the fifteen keys are there; the count proves that nothing else was
    // written.
    EXPECT_EQ(run.prefs.Entries().size(), 15u);
    // ... and applied: the level with its options, the sliders' values.
    EXPECT_EQ(run.graphics.qualityLevel(), c.platformQuality);
    EXPECT_FLOAT_EQ(run.graphics.shadowDistance(), 40);
    EXPECT_FLOAT_EQ(run.graphics.ambientLight().r, 0.5f);
    EXPECT_FLOAT_EQ(run.audio.masterVolume(), 1);
    EXPECT_FLOAT_EQ(CamController::movespeed, 10);
    EXPECT_FLOAT_EQ(CamController::zoomSpeed, 25);
    EXPECT_FLOAT_EQ(CamController::mouseSensitivity, 120);
    EXPECT_FLOAT_EQ(CamController::clampAngle, 80);
    EXPECT_EQ(run.DropdownAt(kQuality)->Value(), c.platformQuality);
  }
}

TEST_F(SettingsTest, FirstStartKeepsProgressStoredBeforeTheMenuEverRan) {
  PanelAssets assets;
  SettingsRun run(assets, [](lh::Prefs& prefs, lh::GraphicsSettings&) { StoreProgress(prefs); });
  EXPECT_EQ(run.prefs.GetInt("level"), 2);
  EXPECT_EQ(run.prefs.GetInt("level2"), 1);
  EXPECT_EQ(run.prefs.GetInt("defenceLevel"), 4);
  // The settings were seeded although the store already held four keys, so it is the absence of
  // the settings keys that counts, not an empty store.
  EXPECT_TRUE(run.prefs.HasKey("camMoveSpeed"));
}

TEST_F(SettingsTest, EveryStartAppliesTheStoredValuesAndShowsThem) {
  PanelAssets assets;
  {
    // Each value chosen here differs from the first-start one (volume 0.3 against 1, move speed 17
    // against 10, anti-aliasing index 3 against 1), so a second start that seeded again would be
    // caught below.
    SettingsRun first(assets);
    first.Pick(kAntiAliasing, 3);
    first.Pick(kVsync, 0);
    first.Pick(kTexture, 2);
    first.Pick(kBlend, 2);
    first.Pick(kAnisotropic, 2);
    first.Pick(kCascades, 0);
    first.Pick(kProjection, 0);
    first.Move(kBrightness, 0.8f);
    first.Move(kVolume, 0.3f);
    first.Move(kMoveSpeed, 17);
  }
  // Without this the 17 set by the first run would still be in the static member and the check
  // below would pass by itself.
  menus_test::ForgetCameraSpeeds();
  SettingsRun next(assets);
  const lh::GraphicsSettings& g = next.graphics;
  // The graphics object belongs to the new run, so this 8 can only come from the file: index 3 was
  // stored as 8 samples, and the dropdown further down must turn the 8 back into index 3.
  EXPECT_EQ(g.antiAliasing(), 8);
  EXPECT_EQ(g.vSyncCount(), 0);
  EXPECT_EQ(g.masterTextureLimit(), 2);
  EXPECT_EQ(g.blendWeights(), lh::BlendWeights::FourBones);
  EXPECT_EQ(g.anisotropicFiltering(), lh::AnisotropicFiltering::ForceEnable);
  EXPECT_EQ(g.shadowCascades(), 1);
  EXPECT_EQ(g.shadowProjection(), lh::ShadowProjection::CloseFit);
  EXPECT_FLOAT_EQ(g.ambientLight().r, 0.8f);
  // Brightness moves the colour channels; alpha has to stay 1 and not follow the slider to 0.8.
  EXPECT_FLOAT_EQ(g.ambientLight().a, 1);
  EXPECT_FLOAT_EQ(next.audio.masterVolume(), 0.3f);
  EXPECT_FLOAT_EQ(CamController::movespeed, 17);
  EXPECT_EQ(next.DropdownAt(kAntiAliasing)->Value(), 3);
  EXPECT_EQ(next.DropdownAt(kBlend)->Value(), 2);
  EXPECT_EQ(next.DropdownAt(kCascades)->Value(), 0);
  EXPECT_FLOAT_EQ(next.SliderAt(kVolume)->Value(), 0.3f);
  EXPECT_FLOAT_EQ(next.SliderAt(kMoveSpeed)->Value(), 17);
}

// --- reset -------------------------------------------------------------------------

// What the panel's first start stores, in the order of Settings::Keys(): the
// default level "High" (2 samples, vsync 1, full textures, 2 cascades, 2
// bones, filtering on, stable fit) and the sliders: brightness 0.5, volume 1,
// shadow distance 40, camera 10, 25, 120, 80.
const std::vector<Value> kFirstStart = {3, 2, 1, 0, 0.5f, 1.0f, 40, 1, 10.0f, 25.0f, 120.0f, 80.0f, 1, 1, 1};

// Every key holds its first-start value, with its type.
void ExpectFirstStartValues(const lh::Prefs& prefs) {
  for (int i = 0; i < Settings::kKeyCount; ++i) {
    const std::string key = Settings::Keys()[static_cast<std::size_t>(i)];
    SCOPED_TRACE(key);
    // Read by the key's position, so a key added to or moved in Settings::Keys() needs the same
    // change in kFirstStart; a longer key list would otherwise read past its end.
    const Value& want = kFirstStart[static_cast<std::size_t>(i)];
    if (const int* n = std::get_if<int>(&want))
      EXPECT_EQ(Stored(prefs, key), (std::variant<std::monostate, int, float>(*n)));
    else
      EXPECT_EQ(Stored(prefs, key), (std::variant<std::monostate, int, float>(std::get<float>(want))));
  }
}

// A player's own settings (stored at an earlier start, or chosen just now):
// after the reset the store holds the first-start values and nothing else,
// the platform runs them and every widget shows them.
TEST_F(SettingsTest, ResetClearsLevelProgressAndReturnsEverySettingToItsFirstStartValue) {
  struct Case {
    const char* name;
    bool fromScene;  // deleteStoredSettings set in the scene, else the reset confirmed in the panel
    bool chosenNow;  // the player's settings chosen in this run, else stored at an earlier one
  };
  const Case cases[] = {
      {"deleteStoredSettings", true, false},
      {"reset confirmed after a start with stored settings", false, false},
      {"reset confirmed after choosing in the panel", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menus_test::ForgetCameraSpeeds();
    PanelAssets assets(c.fromScene);
    // The earlier start is imitated by writing the file directly, without running the menu. When
    // the choices are made in this run, the file stays absent and the start seeds first.
    if (!c.chosenNow) {
      // The player's earlier start, then the game started again.
      lh::Prefs earlier(assets.PrefsFile());
      StoreProgress(earlier);
      for (const auto& [key, value] : std::vector<std::pair<std::string, Value>>{{"QualityLevel", 5},
                                                                                 {"AntiAliasing", 8},
                                                                                 {"volume", 0.3f},
                                                                                 {"camMoveSpeed", 17.0f},
                                                                                 {"shadowCascades", 2}})
        std::visit(
            [&, k = key](auto v) {
              // Keeps each value's own type, 5 as an int and 0.3 as a float. The wrong type would
              // count as damaged at the start and be replaced by the seed, so there would be no
              // player's setting left to reset.
              if constexpr (std::is_same_v<decltype(v), int>)
                earlier.SetInt(k, v);
              else
                earlier.SetFloat(k, v);
            },
            value);
      // The file has to be written before the run below opens its own store on the same path.
      earlier.Flush();
    }
    SettingsRun run(assets, [&](lh::Prefs& prefs, lh::GraphicsSettings&) {
      if (c.chosenNow) StoreProgress(prefs);
    });
    if (c.chosenNow) {
      // The same five settings as in the stored list above, given as widget values: anti-aliasing
      // index 3 is what stores 8.
      run.Pick(kQuality, 5);
      run.Pick(kAntiAliasing, 3);
      run.Move(kVolume, 0.3f);
      run.Move(kMoveSpeed, 17);
      run.Pick(kCascades, 2);
    }
    if (!c.fromScene) {
      // Proves that there is something to reset; otherwise a run that already held first-start
      // values would pass. The scene's flag has done its reset inside the constructor, so that
      // case has no state before the reset to look at.
      ASSERT_EQ(run.prefs.GetInt("QualityLevel"), 5) << "the player's own settings before the reset";
      ASSERT_FLOAT_EQ(run.audio.masterVolume(), 0.3f);
      run.settings->openSettingsMenu();
      // This press only opens the confirmation; the deletion happens on the second press, in the
      // box.
      run.Below("General panel/ResetButton")->GetComponent<lh::Button>()->Press();
      run.Below("Reset confirmation/Box/Reset")->GetComponent<lh::Button>()->Press();
    }
    for (const char* progress : {"level", "level1", "level2", "defenceLevel"}) EXPECT_FALSE(run.prefs.HasKey(progress));
    EXPECT_EQ(run.prefs.Entries().size(), 15u);
    ExpectFirstStartValues(run.prefs);
    // Run by the platform...
    const lh::GraphicsSettings& g = run.graphics;
    EXPECT_EQ(g.qualityLevel(), 3);
    EXPECT_EQ(g.antiAliasing(), 2);
    EXPECT_EQ(g.shadowCascades(), 2);
    EXPECT_FLOAT_EQ(run.audio.masterVolume(), 1);
    EXPECT_FLOAT_EQ(CamController::movespeed, 10);
    // ... and shown.
    EXPECT_EQ(run.DropdownAt(kQuality)->Value(), 3);
    // The widgets show indices, not amounts: 2 samples is index 1, and so are 2 cascades.
    EXPECT_EQ(run.DropdownAt(kAntiAliasing)->Value(), 1);
    EXPECT_EQ(run.DropdownAt(kCascades)->Value(), 1);
    EXPECT_FLOAT_EQ(run.SliderAt(kVolume)->Value(), 1);
    EXPECT_FLOAT_EQ(run.SliderAt(kMoveSpeed)->Value(), 10);
    EXPECT_FALSE(run.Below("Reset confirmation")->ActiveSelf());
  }
}

// "Reset all (progress too)" only asks: the confirmation spells out what is
// lost; "Cancel" (or closing the menu) leaves everything as it was, and the
// next press asks again.
TEST_F(SettingsTest, TheResetButtonAsksFirstAndCancelKeepsEverything) {
  PanelAssets assets;
  SettingsRun run(assets, [](lh::Prefs& prefs, lh::GraphicsSettings&) { StoreProgress(prefs); });
  run.Move(kVolume, 0.3f);
  run.settings->openSettingsMenu();
  // Taken after the volume was moved, so the copy holds the player's 0.3 and the level progress as
  // well as the seeds.
  const auto before = run.prefs.Entries();
  lh::Button* reset = run.Below("General panel/ResetButton")->GetComponent<lh::Button>();
  EXPECT_FALSE(run.Below("Reset confirmation")->ActiveSelf());
  struct Case {
    const char* name;
    void (*answer)(SettingsRun&);
  };
  const Case answers[] = {
      {"Cancel", [](SettingsRun& r) { r.Below("Reset confirmation/Box/Cancel")->GetComponent<lh::Button>()->Press(); }},
      {"the menu closed", [](SettingsRun& r) { r.settings->closeSettingsMenu(); }},
  };
  for (const Case& c : answers) {
    SCOPED_TRACE(c.name);
    run.settings->openSettingsMenu();
    // In the second round this press also shows that the button asks again after a cancel and does
    // not remember the earlier question.
    reset->Press();
    EXPECT_TRUE(run.Below("Reset confirmation")->ActiveInHierarchy());
    const std::string message = run.Below("Reset confirmation/Box/Message")->GetComponent<lh::Text>()->GetText();
    EXPECT_NE(message.find("level progress"), std::string::npos) << message;
    EXPECT_NE(message.find("first-start value"), std::string::npos) << message;
    EXPECT_EQ(run.prefs.Entries(), before) << "nothing deleted while it asks";
    c.answer(run);
    // ActiveSelf, not ActiveInHierarchy: closing the menu hides everything below it, so only the
    // object's own switch shows that the confirmation will not be waiting when the menu is opened
    // again.
    EXPECT_FALSE(run.Below("Reset confirmation")->ActiveSelf());
    EXPECT_EQ(run.prefs.Entries(), before);
    EXPECT_FLOAT_EQ(run.SliderAt(kVolume)->Value(), 0.3f);
  }
}

// --- quality level and the options ------------------------------------------------

TEST_F(SettingsTest, QualityChangeKeepsThePlayersOwnChoices) {
  PanelAssets assets;
  SettingsRun run(assets);
  // None of these picks is what "High" gives. One may equal a level's own value, as one bone does
  // at "Very Low", but then it differs at "Ultra", which has four, so a level that overrode the
  // choice would show.
  run.Pick(kAntiAliasing, 3);
  run.Pick(kVsync, 2);
  run.Pick(kTexture, 1);
  run.Pick(kBlend, 0);
  run.Pick(kAnisotropic, 2);
  run.Pick(kCascades, 2);
  run.Pick(kProjection, 0);
  run.Move(kShadowDistance, 55);

  // What the level alone decides changes all the same, so each level shows.
  struct Case {
    int level;
    float renderScale;
    int shadowMapSize;
    int meshDetail;
  };
  // The levels go down, up and to the middle, so that each pick is a real change and no value can
  // be left over from the level before.
  for (const Case c : {Case{0, 0.5f, 512, 8}, Case{5, 1, 2048, 32}, Case{2, 0.85f, 1024, 16}}) {
    SCOPED_TRACE(c.level);
    run.Pick(kQuality, c.level);
    const lh::GraphicsSettings& g = run.graphics;
    EXPECT_EQ(g.qualityLevel(), c.level);
    EXPECT_EQ(run.prefs.GetInt("QualityLevel"), c.level);
    EXPECT_EQ(g.antiAliasing(), 8);
    EXPECT_EQ(g.vSyncCount(), 2);
    EXPECT_EQ(g.masterTextureLimit(), 1);
    EXPECT_EQ(g.blendWeights(), lh::BlendWeights::OneBone);
    EXPECT_EQ(g.anisotropicFiltering(), lh::AnisotropicFiltering::ForceEnable);
    EXPECT_EQ(g.shadowCascades(), 4);
    EXPECT_EQ(g.shadowProjection(), lh::ShadowProjection::CloseFit);
    EXPECT_FLOAT_EQ(g.shadowDistance(), 55);
    EXPECT_EQ(run.DropdownAt(kAntiAliasing)->Value(), 3);
    EXPECT_EQ(run.DropdownAt(kCascades)->Value(), 2);
    EXPECT_FLOAT_EQ(run.SliderAt(kShadowDistance)->Value(), 55);
    EXPECT_FLOAT_EQ(g.renderScale(), c.renderScale);
    EXPECT_EQ(g.shadowMapSize(), c.shadowMapSize);
    EXPECT_EQ(g.meshDetail(), c.meshDetail);
  }
}

// The game has no skinned meshes, so the bones per vertex act on nothing: the
// row is hidden (its key is still stored and applied, as every key is).
TEST_F(SettingsTest, SkinningRowIsHiddenAndItsKeyStillStored) {
  PanelAssets assets;
  SettingsRun run(assets);
  // The dropdown sits directly below its row, so its parent is the row. The lookup works on a
  // hidden row because it also finds inactive objects.
  const lh::Transform* row = run.DropdownAt(kBlend)->gameObject().transform().Parent();
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->gameObject().ActiveSelf());
  // The filtering row is the counter-check: the menu is closed here, yet this row's own switch is
  // on, so the bones row is off by itself and not because of the menu.
  EXPECT_TRUE(run.DropdownAt(kAnisotropic)->gameObject().transform().Parent()->gameObject().ActiveSelf());
  EXPECT_TRUE(run.prefs.HasKey("blendWeights"));
  run.Pick(kBlend, 2);
  EXPECT_EQ(run.graphics.blendWeights(), lh::BlendWeights::FourBones);
}

TEST_F(SettingsTest, AntiAliasingIndexStoresItsSampleCount) {
  struct Case {
    int index;
    int stored;   // under "AntiAliasing"
    int samples;  // what the platform uses
  };
  // Index 9 is none of the four: nothing is stored and the 8 of the row
  // before stays, also on the platform.
  const Case cases[] = {{0, 0, 0}, {1, 2, 2}, {2, 4, 4}, {3, 8, 8}, {9, 8, 8}, {-1, 8, 8}};
  PanelAssets assets;
  SettingsRun run(assets);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Calls the handler directly so that 9 and -1 reach it without going through the dropdown. All
    // rows share one run, so the last two depend on the row with index 3 coming before them.
    run.settings->AntiAliasing(c.index);
    EXPECT_EQ(Stored(run.prefs, "AntiAliasing"), (std::variant<std::monostate, int, float>(c.stored)));
    EXPECT_EQ(run.graphics.antiAliasing(), c.samples);
  }
}

TEST_F(SettingsTest, ShadowDistanceIsUsedUnroundedAndStoredInWholeMetres) {
  PanelAssets assets;
  {
    SettingsRun run(assets);
    // The fraction is cut off, not rounded: 37.8 is used as it is in this run, stored as the int
    // 37 and not 38, and the next start therefore runs and shows 37.
    run.Move(kShadowDistance, 37.8f);
    EXPECT_FLOAT_EQ(run.graphics.shadowDistance(), 37.8f);
    EXPECT_EQ(Stored(run.prefs, "shadowDistance"), (std::variant<std::monostate, int, float>(37)));
  }
  SettingsRun next(assets);
  EXPECT_FLOAT_EQ(next.graphics.shadowDistance(), 37);
  EXPECT_FLOAT_EQ(next.SliderAt(kShadowDistance)->Value(), 37);
}

TEST_F(SettingsTest, ShadowCascadesIndexStoresHalfTheCascadeCount) {
  struct Case {
    int index;
    int cascades;
  };
  PanelAssets assets;
  SettingsRun run(assets);
  // The start leaves index 1, so the order 2, 0, 1 makes each pick a change; beginning with 1
  // would not show whether the handler ran. Half the count is taken in whole numbers: 4 gives 2, 2
  // gives 1 and 1 gives 0.
  for (const Case c : {Case{2, 4}, Case{0, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.index);
    run.Pick(kCascades, c.index);
    EXPECT_EQ(run.prefs.GetInt("shadowCascades"), c.index);
    EXPECT_EQ(run.graphics.shadowCascades(), c.cascades);
  }
}

// --- volume ------------------------------------------------------------------------

TEST_F(SettingsTest, MuteSilencesStoresAndShowsZeroAndTheSliderBringsSoundBack) {
  PanelAssets assets;
  SettingsRun run(assets);
  run.Move(kVolume, 0.7f);
  ASSERT_FLOAT_EQ(run.audio.masterVolume(), 0.7f);
  run.settings->Mute();
  EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0);
  // Mute stores a float 0 and does not remove the key; an int 0 would be taken as damaged at the
  // next start and replaced by the seed.
  EXPECT_EQ(Stored(run.prefs, "volume"), (std::variant<std::monostate, int, float>(0.0f)));
  EXPECT_FLOAT_EQ(run.SliderAt(kVolume)->Value(), 0);
  // The slider's new 0.6 is what plays, not the 0.7 from before the mute.
  run.Move(kVolume, 0.6f);
  EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0.6f);
  EXPECT_FLOAT_EQ(run.prefs.GetFloat("volume"), 0.6f);
}

// --- opening and closing, tabs -------------------------------------------------------

TEST_F(SettingsTest, ClosingTheMenuSetsTheTimeScaleToOne) {
  struct Case {
    float before;  // the time scale when the menu opens (the placement speed control's)
  };
  PanelAssets assets;
  SettingsRun run(assets);
  // This is the panel's root. What opening and closing switch on and off is the object held by
  // Settings::settingsMenu, checked next.
  lh::GameObject* content = lh::FindByPath(run.w.world, SettingsRun::kPanel);
  ASSERT_NE(content, nullptr);
  ASSERT_NE(Settings::settingsMenu.Get(), nullptr);
  EXPECT_FALSE(Settings::settingsMenu->ActiveSelf());  // hidden after start-up
  for (const Case c : {Case{2.5f}, Case{0.5f}, Case{0}, Case{1}}) {
    SCOPED_TRACE(c.before);
    run.w.world.SetTimeScale(c.before);
    run.settings->openSettingsMenu();
    EXPECT_EQ(run.w.world.time().timeScale, 0);
    EXPECT_TRUE(Settings::settingsMenu->ActiveSelf());
    run.w.Step();
    run.settings->closeSettingsMenu();
    // The scale from before is not given back: 2.5, 0.5 and 0 all end at 1. A caller that needs
    // the old speed has to keep it itself, as the pause menu does.
    EXPECT_EQ(run.w.world.time().timeScale, 1);
    EXPECT_FALSE(Settings::settingsMenu->ActiveSelf());
  }
}

TEST_F(SettingsTest, EachTabShowsItsPanelAndHidesTheOtherThree) {
  PanelAssets assets;
  SettingsRun run(assets);
  Settings& s = *run.settings;
  struct Case {
    const char* tab;
    void (Settings::*handler)();
    int shown;  // 0 general, 1 music, 2 lighting, 3 camera
  };
  const Case cases[] = {
      {"start-up", nullptr, 0},
      {"camera", &Settings::CameraPanelActive, 3},
      {"music", &Settings::MusicPanelActive, 1},
      {"lighting", &Settings::LightningPanelActive, 2},
      {"general", &Settings::GeneralPanelActive, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    // The start-up row has no handler, so it checks the tab that the start itself leaves open.
    if (c.handler) (s.*c.handler)();
    // The order has to match the numbers in Case::shown.
    lh::GameObject* panels[] = {s.GeneralPanel(), s.MusicPanel(), s.LightingPanel(), s.CameraPanel()};
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(panels[i], nullptr) << i;
      // Looks at each panel's own switch because the menu stays closed throughout this test, and
      // in the hierarchy all four panels would count as inactive.
      EXPECT_EQ(panels[i]->ActiveSelf(), i == c.shown) << panels[i]->Name();
    }
  }
}

// --- stored values the menu must not trust --------------------------------------------

TEST_F(SettingsTest, ACameraMoveSpeedOfZeroIsASettingNotAnEmptyStore) {
  PanelAssets assets;
  {
    SettingsRun first(assets, [](lh::Prefs& prefs, lh::GraphicsSettings&) { StoreProgress(prefs); });
    // Zero is also what reading a missing number often gives, so a start that tested the value
    // instead of the key's presence would take this store for a new one and could lose the
    // progress and the volume checked below.
    first.Move(kMoveSpeed, 0);
    first.Move(kVolume, 0.3f);
    ASSERT_EQ(Stored(first.prefs, "camMoveSpeed"), (std::variant<std::monostate, int, float>(0.0f)));
  }
  menus_test::ForgetCameraSpeeds();
  // The clearing above leaves 0, the very value expected below, so another number is needed to see
  // that the start writes it.
  CamController::movespeed = 99;  // the start must set it, not leave it
  SettingsRun next(assets);
  EXPECT_EQ(next.prefs.GetInt("level"), 2);
  EXPECT_EQ(next.prefs.GetInt("level2"), 1);
  EXPECT_EQ(next.prefs.GetInt("defenceLevel"), 4);
  EXPECT_FLOAT_EQ(next.prefs.GetFloat("volume"), 0.3f);
  EXPECT_FLOAT_EQ(CamController::movespeed, 0);
  EXPECT_FLOAT_EQ(next.SliderAt(kMoveSpeed)->Value(), 0);
}

TEST_F(SettingsTest, ADamagedStoredValueFallsBackToItsSeedAlone) {
  // The rows cover a wrong type, a number out of range and one that is not a choice, such as 3
  // samples. A wrong type is not converted: a distance of 37.5 gives the seed 40, not 37, and an
  // int 0 for the volume gives 1 although a float 0 is a valid setting.
  struct Case {
    const char* key;
    Value bad;       // what a damaged or hand-edited file holds
    Value fallback;  // what the start stores and uses instead
  };
  // Seeds: the platform at "High", the panel's sliders.
  const Case cases[] = {
      {"QualityLevel", 2.5f, 3},   {"QualityLevel", 9, 3},
      {"QualityLevel", -1, 3},     {"AntiAliasing", 3, 2},
      {"AntiAliasing", 8.0f, 2},   {"Vsync", 1.0f, 1},
      {"blendWeights", 7, 1},      {"anisotropicFiltering", 0.5f, 1},
      {"shadowProjection", -1, 1}, {"shadowDistance", 37.5f, 40},
      {"shadowDistance", -5, 40},  {"shadowCascades", 1.0f, 1},
      {"ambientLight", 1, 0.5f},   {"volume", 0, 1.0f},
      {"camMoveSpeed", 5, 10.0f},  {"camClampAngle", 45, 80.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.bad.index()));
    menus_test::ForgetCameraSpeeds();
    PanelAssets assets;
    std::vector<std::string> warnings;
    // Added before the run is built, because the warnings come while its constructor starts the
    // game. The sink holds a reference to the local list, so it is removed before the checks, one
    // of which can leave the test early.
    const int sink = lh::Log::AddSink([&](lh::LogLevel level, std::string_view message) {
      if (level == lh::LogLevel::Warning) warnings.emplace_back(message);
    });
    SettingsRun run(assets, [&](lh::Prefs& prefs, lh::GraphicsSettings&) {
      StoreProgress(prefs);
      // The player's own choices beside the damaged key.
      if (std::string(c.key) != "volume") prefs.SetFloat("volume", 0.3f);
      // 0 here and 0.3 for the volume both differ from their seeds, 1 and 1, so a start that reset
      // everything over one bad key would be noticed.
      if (std::string(c.key) != "Vsync") prefs.SetInt("Vsync", 0);
      if (std::holds_alternative<int>(c.bad))
        prefs.SetInt(c.key, std::get<int>(c.bad));
      else
        prefs.SetFloat(c.key, std::get<float>(c.bad));
    });
    lh::Log::RemoveSink(sink);
    if (const int* n = std::get_if<int>(&c.fallback))
      EXPECT_EQ(Stored(run.prefs, c.key), (std::variant<std::monostate, int, float>(*n)));
    else
      EXPECT_EQ(Stored(run.prefs, c.key), (std::variant<std::monostate, int, float>(std::get<float>(c.fallback))));
    // Nothing else is touched: no reset, the player's other choices in force.
    EXPECT_EQ(run.prefs.GetInt("level2"), 1);
    EXPECT_EQ(run.prefs.GetInt("defenceLevel"), 4);
    // When the volume is the damaged key, it holds its fallback of 1, already checked above.
    if (std::string(c.key) != "volume") {
      EXPECT_FLOAT_EQ(run.audio.masterVolume(), 0.3f);
    }
    if (std::string(c.key) != "Vsync") {
      EXPECT_EQ(run.graphics.vSyncCount(), 0);
    }
    // One warning naming the file and the key.
    ASSERT_EQ(warnings.size(), 1u);
    // Most settings keys were simply missing from this store, so the single warning also shows
    // that a missing key is seeded without one.
    EXPECT_NE(warnings[0].find(run.prefs.File().string()), std::string::npos) << warnings[0];
    // The quotes are part of the search, so the key has to be named by itself and not merely
    // appear inside a longer word.
    EXPECT_NE(warnings[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings[0];
  }
  // And what the fallbacks give on the platform.
  PanelAssets assets;
  // Two damaged keys beside a valid one: 3 samples falls back to 2 and the int brightness to 0.5,
  // while the move speed of 4 is kept and does not become the slider's 10.
  SettingsRun run(assets, [](lh::Prefs& prefs, lh::GraphicsSettings&) {
    prefs.SetInt("AntiAliasing", 3);
    prefs.SetFloat("camMoveSpeed", 4.0f);
    prefs.SetInt("ambientLight", 1);
  });
  EXPECT_EQ(run.graphics.antiAliasing(), 2);
  EXPECT_FLOAT_EQ(run.graphics.ambientLight().r, 0.5f);
  EXPECT_FLOAT_EQ(CamController::movespeed, 4);
}

}  // namespace
