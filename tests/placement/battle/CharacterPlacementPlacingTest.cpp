/*
 * Drives placing and erasing of troops through simulated pointer, mouse and key input, and through
 * direct calls on CharacterPlacement. The fixture opens a scene and waits for the demo character;
 * tests then point, step a frame and compare coins, the list of placed units and the colour of the
 * indicator tile. Coins and units move together: placing takes the troop's price and erasing gives
 * it back, so a wrong count usually shows in both. Input is read per frame, so a change of
 * pointer, button or key counts only after a step. The last tests build scenes with faulty values
 * and compare the errors logged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/MathExpect.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "placement/battle/PlacementSceneKit.h"
#include "placement/units/Unit.h"

namespace {

using placement_test::PlacementScene;
using placement_test::SceneOptions;

// A desktop scene whose troop buttons are made and whose demo character is up.
class CharacterPlacementPlacing : public ::testing::Test {
 protected:
  // Has to run before anything else in a test, since the scene does not exist until then. The 1.05
  // s take it past the 1 s mark at which the demo character appears. A failed ASSERT in here
  // returns from Open only, not from the test that called it.
  void Open(const SceneOptions& options = {}) {
    s = std::make_unique<PlacementScene>(options);
    s->StepSeconds(1.05);
    ASSERT_NE(placer().CurrentDemoCharacter(), nullptr);
  }
  CharacterPlacement& placer() { return *s->placer; }

  // One left click over a world point: pressed for a frame, released the next.
  void ClickAt(Vec3 p, int button = 0) {
    // The pointer moves before the press so that the pressed frame already sees the new spot. The
    // second step lets the release register, otherwise the next click would look like one long
    // hold.
    s->PointAt(p);
    s->MouseButton(button, true);
    s->Step();
    s->MouseButton(button, false);
    s->Step();
  }
  // Works only while a demo character is up, because the tile is then its child. During erasing
  // the current demo object is the tile itself, so Find would give null here.
  Color TileColour() {
    lh::Transform* tile = placer().CurrentDemoCharacter()->transform().Find("Indicator(Clone)");
    return tile->gameObject().GetComponent<lh::MeshRenderer>()->DrawnMaterial()->color;
  }

  std::unique_ptr<PlacementScene> s;
};

// Each Knight costs 30: 100, 70, 40, 10, and 10 cannot pay for a fourth. The spots lie 3 apart,
// well beyond checkRange, so coins are the only reason for the refusal. Erasing the middle one
// gives 10 + 30 = 40 and must keep the other two in their order.
TEST_F(CharacterPlacementPlacing, ThreeKnightsOutOfAHundredCoinsLeaveTenAndAFourthIsRefused) {
  Open();
  const Vec3 spots[] = {{6, 0, 0}, {9, 0, 0}, {12, 0, 0}, {15, 0, 0}};
  const int coinsAfter[] = {70, 40, 10, 10};
  const std::size_t placedAfter[] = {1, 2, 3, 3};
  lh::Text* coins = s->FindPath("Canvas/Buttons/Coins")->GetComponent<lh::Text>();
  EXPECT_EQ(coins->GetText(), "100");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ClickAt(spots[i]);
    EXPECT_EQ(placer().Coins(), coinsAfter[i]);
    EXPECT_EQ(coins->GetText(), std::to_string(coinsAfter[i]));
    EXPECT_EQ(placer().PlacedUnits().size(), placedAfter[i]);
  }
  EXPECT_EQ(TileColour(), Color(1, 0, 0, 1)) << "too few coins: the tile shows invalidPosition";

  // With erasing on, the same left click that placed a troop now removes one.
  placer().erasingMode();
  ClickAt(spots[1]);
  EXPECT_EQ(placer().Coins(), 40) << "erasing refunds the price";
  ASSERT_EQ(placer().PlacedUnits().size(), 2u);
  EXPECT_TRUE(VecNear(placer().PlacedUnits()[0]->transform().Position(), spots[0]));
  EXPECT_TRUE(VecNear(placer().PlacedUnits()[1]->transform().Position(), spots[2]));
}

// With the camera 20 up and a placeRange of 21, the reach on the ground is about sqrt(441 - 400) =
// 6.4 from (10, 4). The edge spot (16, 0, 4) is 6 away and passes. (4, 0, -2) is about 8.5 away, a
// straight distance of 21.7, and fails unless it comes from a grid cell.
TEST_F(CharacterPlacementPlacing, ThePlacementTestRefusesInItsOrder) {
  SceneOptions grid;
  grid.grid = true;
  grid.placeRange = 21;  // the camera stands 20 above the ground at (10, 4)
  Open(grid);
  placer().placeUnit(Vec3(7, 0, 1), true);
  ASSERT_EQ(placer().PlacedUnits().size(), 1u);
  struct Case {
    const char* what;
    Vec3 position;
    bool gridCell;
    bool can;
  };
  // Each refusal is set up to have one cause. The occupied spot and the one outside the field pass
  // true for gridCell, which takes the camera distance out of the question. The troop to collide
  // with stands at (7, 0, 1).
  const Case cases[] = {
      {"free cell", {9, 0, 1}, false, true},
      {"next to a troop: occupied", {7.5f, 0, 1.5f}, true, false},
      {"1.5 away is free (closer than checkRange is occupied)", {8.5f, 0, 1}, false, true},
      {"outside the field", {17, 0, 1}, true, false},
      {"on the field's edge", {16, 0, 4}, false, true},
      {"too far from the camera in the 3D view", {4, 0, -2}, false, false},
      {"the same spot from a grid cell skips the distance", {4, 0, -2}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placer().canPlace(c.position, c.gridCell), c.can);
  }
}

// Passing true skips the camera distance but not the price. Two Bowmen leave 100 - 90 = 10, too
// little for a third and also for the cheaper Knight.
TEST_F(CharacterPlacementPlacing, NoPlaceWithoutTheCoinsEvenOnAFreeGridCell) {
  Open();
  placer().selectTroop(1);  // 45 coins
  placer().placeUnit(Vec3(6, 0, 0), true);
  placer().placeUnit(Vec3(9, 0, 0), true);
  EXPECT_EQ(placer().Coins(), 10);
  EXPECT_FALSE(placer().canPlace(Vec3(12, 0, 0), true));
  placer().selectTroop(0);
  EXPECT_FALSE(placer().canPlace(Vec3(12, 0, 0), true)) << "a Knight costs 30";
}

TEST_F(CharacterPlacementPlacing, TheIndicatorShowsWhetherThePointedSpotTakesATroop) {
  Open();
  placer().placeUnit(Vec3(9, 0, 0), false);
  // Colour and placing are separate expectations because they differ at x = 0, where the tile is
  // green and the click still places nothing.
  struct Case {
    const char* what;
    Vec3 pointed;
    bool valid;
    bool placedOnClick;
  };
  const Case cases[] = {
      {"free ground", {6, 0, 0}, true, true},
      {"at x = 0: the colour by the other rules, but no troop", {0, 0, 4}, true, false},
      {"the enemy's side", {-4, 0, 4}, false, false},
      {"next to a troop", {9.5f, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counted afresh for each row, since the free-ground row adds a troop that stays for the later
    // ones.
    const std::size_t before = placer().PlacedUnits().size();
    s->PointAt(c.pointed);
    s->Step();
    // The colour is read before the click: once a troop stands there, the same spot counts as
    // occupied and the tile would turn red.
    EXPECT_EQ(TileColour(), c.valid ? Color(0, 1, 0, 1) : Color(1, 0, 0, 1));
    ClickAt(c.pointed);
    EXPECT_EQ(placer().PlacedUnits().size(), before + (c.placedOnClick ? 1 : 0));
  }
}

TEST_F(CharacterPlacementPlacing, HoldingTheButtonWhileMovingLaysATrailCheckRangeApart) {
  Open();
  s->MouseButton(0, true);
  // Steps of 0.5 are exact in float, so the loop really reaches 8. A troop lands at 5; 5.5 and 6
  // are closer than 1.5 to it, 6.5 is free again, and so on to 8. Three Knights use 90 of the 100
  // coins, so a longer path would not add a fourth.
  for (float x = 5; x <= 8; x += 0.5f) {
    s->PointAt(Vec3(x, 0, 2));
    s->Step();
  }
  s->MouseButton(0, false);
  s->Step();
  ASSERT_EQ(placer().PlacedUnits().size(), 3u);
  EXPECT_TRUE(VecNear(placer().PlacedUnits()[0]->transform().Position(), Vec3(5, 0, 2)));
  EXPECT_TRUE(VecNear(placer().PlacedUnits()[1]->transform().Position(), Vec3(6.5f, 0, 2)));
  EXPECT_TRUE(VecNear(placer().PlacedUnits()[2]->transform().Position(), Vec3(8, 0, 2)));
}

TEST_F(CharacterPlacementPlacing, ThreeRightClicksOfFortyFiveTurnTheDemoAndTheNextTroopToFortyFive) {
  Open();
  // Each right click turns by 15 degrees, so three give 45. The angles read from the transforms
  // get a small tolerance, while Rotation() is compared exactly.
  for (int i = 0; i < 3; ++i) ClickAt(Vec3(6, 0, 0), 1);
  EXPECT_EQ(placer().Rotation(), 45);
  EXPECT_NEAR(placer().CurrentDemoCharacter()->transform().EulerAngles().y, 45, 1e-3f);
  EXPECT_TRUE(placer().PlacedUnits().empty()) << "right clicks place nothing";
  ClickAt(Vec3(6, 0, 0));
  ASSERT_EQ(placer().PlacedUnits().size(), 1u);
  EXPECT_NEAR(placer().PlacedUnits()[0]->transform().EulerAngles().y, 45, 1e-3f);
}

TEST_F(CharacterPlacementPlacing, TheDemoCharacterIsATranslucentDormantCopyNothingCountsOrErases) {
  Open();
  lh::GameObject* demo = placer().CurrentDemoCharacter();
  EXPECT_EQ(demo->Name(), "demo");
  // Without the troop's tag the demo stays out of tag searches, which is why looking for "Knight"
  // further down finds nothing although a Knight's copy is on screen.
  EXPECT_EQ(demo->Tag(), "Untagged");
  EXPECT_FALSE(demo->GetComponent<lh::Collider>()->Enabled()) << "dormant";
  EXPECT_FALSE(demo->GetComponent<lh::Animator>()->GetBool("Start"));
  EXPECT_FALSE(demo->GetComponent<Unit>()->Enabled()) << "it does not fight";
  EXPECT_TRUE(demo->GetComponent<Unit>()->spread) << "the asset's spreadUnits";
  const lh::Material* body = demo->GetComponent<lh::MeshRenderer>()->DrawnMaterial();
  EXPECT_EQ(body->shader, "Unlit/UnlitAlphaWithFade");
  // The mean of 0.3, 0.6 and 0.9 is 0.6, and times 0.6 that makes an expected alpha of 0.36.
  EXPECT_NEAR(body->color.a, (0.3f + 0.6f + 0.9f) / 3 * 0.6f, 1e-5f);
  lh::Transform* tile = demo->transform().Find("Indicator(Clone)");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->LocalScale(), Vec3(2, 0.1f, 2));
  EXPECT_EQ(tile->ChildCount(), 1) << "the placing tile keeps its first child";
  EXPECT_TRUE(s->Tagged("Knight").empty());

  s->PointAt(Vec3(6, 0, 0));
  s->Step();
  EXPECT_TRUE(VecNear(demo->transform().Position(), Vec3(6, 0, 0))) << "it follows the pointer";
  // The demo now stands exactly on the queried spot, so both the range query and the erase call
  // have to pass over it.
  EXPECT_EQ(placer().unitsInRange(Vec3(6, 0, 0)), nullptr);
  placer().eraseUnit(Vec3(6, 0, 0), false, false);
  EXPECT_EQ(placer().CurrentDemoCharacter(), demo);

  s->PointAt(Vec3(50, 0, 4));  // past the ground's edge
  s->Step();
  // Hidden, not destroyed: the same object is active again as soon as the pointer is back on the
  // ground.
  EXPECT_FALSE(demo->ActiveSelf()) << "hidden off the battleground";
  s->PointAt(Vec3(6, 0, 0));
  s->Step();
  EXPECT_TRUE(demo->ActiveSelf());
}

TEST_F(CharacterPlacementPlacing, TheEraseButtonSwapsTheDemoForTheEraseTileAndBack) {
  Open();
  placer().placeUnit(Vec3(6, 0, 0), false);
  lh::Image* erase = s->FindPath("Canvas/Buttons/Erase")->GetComponent<lh::Image>();
  EXPECT_EQ(placer().EraseStartColor(), Color(0.8f, 0.8f, 0.8f, 1));

  placer().erasingMode();
  EXPECT_TRUE(placer().Erasing());
  lh::GameObject* tile = placer().CurrentDemoCharacter();
  // While erasing, a bare tile takes the place of the demo character, so the object itself has the
  // indicator's name instead of holding it as a child.
  EXPECT_EQ(tile->Name(), "Indicator(Clone)");
  EXPECT_EQ(tile->transform().ChildCount(), 0) << "the erase tile has no first child";
  EXPECT_EQ(tile->GetComponent<lh::MeshRenderer>()->DrawnMaterial()->color, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(erase->color, Color(0.9f, 0.1f, 0.1f, 1));

  // About 0.57 from the troop at (6, 0, 0): erasing takes a unit near the pointer, not just one
  // exactly under it.
  s->PointAt(Vec3(6.4f, 0, 0.4f));
  s->Step();
  EXPECT_EQ(placer().PlacedUnits().size(), 1u) << "erasing needs the button held";
  s->MouseButton(0, true);
  s->Step();
  s->MouseButton(0, false);
  s->Step();
  EXPECT_TRUE(placer().PlacedUnits().empty());
  EXPECT_EQ(placer().Coins(), 100);

  placer().erasingMode();
  EXPECT_FALSE(placer().Erasing());
  EXPECT_EQ(placer().CurrentDemoCharacter()->Name(), "demo");
  EXPECT_EQ(erase->color, Color(0.8f, 0.8f, 0.8f, 1));
}

// Unlike the erase button, the key needs no mouse button: the troop goes in the very frame in
// which X goes down. The second step shows that holding still does not reach the other troop, 3
// away. Both refunds bring 40 back to 100.
TEST_F(CharacterPlacementPlacing, HoldingXErasesUnderThePointerUntilReleased) {
  Open();
  placer().placeUnit(Vec3(6, 0, 0), false);
  placer().placeUnit(Vec3(9, 0, 0), false);
  s->PointAt(Vec3(6, 0, 0));
  s->Key("x", true);
  s->Step();
  EXPECT_TRUE(placer().Erasing());
  EXPECT_TRUE(placer().ErasingUsingKey());
  EXPECT_EQ(placer().PlacedUnits().size(), 1u) << "no mouse button needed";
  s->Step();
  EXPECT_EQ(placer().PlacedUnits().size(), 1u);
  s->PointAt(Vec3(9, 0, 0));
  s->Step();
  EXPECT_TRUE(placer().PlacedUnits().empty());
  EXPECT_EQ(placer().Coins(), 100);

  s->Key("x", false);
  s->Step();
  EXPECT_FALSE(placer().Erasing());
  EXPECT_FALSE(placer().ErasingUsingKey());
  EXPECT_EQ(placer().CurrentDemoCharacter()->Name(), "demo") << "the selected troop's demo returns";
}

// Erasing begun with the button belongs to the button. ErasingUsingKey stays false, so letting go
// of X must not end the mode or bring the demo character back.
TEST_F(CharacterPlacementPlacing, XDoesNothingWhileTheEraseButtonHasErasingOn) {
  Open();
  placer().erasingMode();
  s->Key("x", true);
  s->Step();
  s->Key("x", false);
  s->Step();
  EXPECT_TRUE(placer().Erasing());
  EXPECT_FALSE(placer().ErasingUsingKey());
  EXPECT_EQ(placer().CurrentDemoCharacter()->Name(), "Indicator(Clone)");
}

// The troop stands 0.5 from the origin, within erasing distance of the zero vector that stands for
// "no ground hit". If that vector were taken as a real spot, holding X off the field would remove
// the troop and refund its 30 coins.
TEST_F(CharacterPlacementPlacing, ErasingOffTheBattlegroundLeavesATroopAtTheOriginStanding) {
  Open();
  placer().placeUnit(Vec3(0.5f, 0, 0), false);
  ASSERT_EQ(placer().PlacedUnits().size(), 1u);
  s->PointAt(Vec3(50, 0, 4));  // no battleground under the pointer: the zero vector
  s->Key("x", true);
  s->Step(3);
  EXPECT_EQ(placer().PlacedUnits().size(), 1u);
  EXPECT_EQ(placer().Coins(), 70);
}

// Only a unit whose name shows it to be a copy can be erased. "(Clone)" alone is 7 characters, so
// "Statue" is too short even to hold the suffix and also covers the short-name case. The rename
// leaves the tag alone, so the unit is still found under "Knight".
TEST_F(CharacterPlacementPlacing, EnemiesAndUnitsThatAreNoCopiesAreNeverErased) {
  Open();
  std::vector<lh::GameObject*> enemies = s->Tagged("Enemy");
  ASSERT_EQ(enemies.size(), 1u);
  placer().eraseUnit(enemies[0]->transform().Position(), false, false);
  placer().placeUnit(Vec3(12, 0, 6), false);
  lh::GameObject* plain = placer().PlacedUnits().at(0).Get();
  plain->SetName("Statue");  // 6 characters: no copy of a template
  placer().eraseUnit(Vec3(12, 0, 6), false, false);
  s->Step();
  EXPECT_EQ(s->Tagged("Enemy").size(), 1u);
  EXPECT_EQ(s->Tagged("Knight").size(), 1u);
  EXPECT_EQ(placer().PlacedUnits().size(), 1u);
  EXPECT_EQ(placer().Coins(), 70);
}

// The name decides the troop, and one that matches none falls back to index 0. "Wanderer(Clone)"
// keeps the suffix, so it can still be erased, but it refunds 30: 10 + 30 = 40, where a Bowman
// would have given 55.
TEST_F(CharacterPlacementPlacing, AUnitOfNoKnownTroopRefundsTheFirstTroopsPrice) {
  Open();
  placer().selectTroop(1);
  placer().placeUnit(Vec3(6, 0, 0), false);
  placer().placeUnit(Vec3(12, 0, 6), false);
  EXPECT_EQ(placer().Coins(), 10);
  lh::GameObject* stranger = placer().PlacedUnits().at(1).Get();
  EXPECT_EQ(placer().unitIndex(*stranger), 1);
  stranger->SetName("Wanderer(Clone)");
  EXPECT_EQ(placer().unitIndex(*stranger), 0);
  placer().eraseUnit(Vec3(12, 0, 6), false, false);
  EXPECT_EQ(placer().Coins(), 40) << "a Knight's 30, not the Bowman's 45";
}

TEST_F(CharacterPlacementPlacing, ClearErasesEveryPlacedTroopAndShakesTheCamera) {
  Open();
  lh::Animator* camera = s->AnimatorAt("Main Camera");
  placer().clear();
  EXPECT_TRUE(camera->GetBool("shake")) << "an empty list only shakes the camera";
  EXPECT_EQ(placer().Coins(), 100);
  // Reset so that the second clear has to set the trigger again; otherwise the last check would
  // pass on the first shake.
  camera->ResetTrigger("shake");

  placer().placeUnit(Vec3(6, 0, 0), false);
  placer().selectTroop(1);
  placer().placeUnit(Vec3(9, 0, 0), false);
  // 100 - 30 - 45 = 25. The refund goes by each unit's own troop, not by the selected one: the
  // Bowman is selected when clear runs, yet exactly 100 comes back.
  EXPECT_EQ(placer().Coins(), 25);
  placer().clear();
  s->Step();
  EXPECT_TRUE(placer().PlacedUnits().empty());
  EXPECT_TRUE(s->Tagged("Knight").empty());
  EXPECT_EQ(placer().Coins(), 100) << "every coin back";
  EXPECT_TRUE(camera->GetBool("shake"));
}

TEST_F(CharacterPlacementPlacing, APanelUnderThePointerKeepsThe3DViewFromPlacingAndErasing) {
  SceneOptions grid;
  grid.grid = true;
  Open(grid);
  // Placed before the panel exists, so that there is a troop behind it to try to erase.
  placer().placeUnit(Vec3(9, 0, 3), true);  // cell 14, near the middle of the screen
  // A screen-space panel over the middle of the screen, where the camera looks at (10, 0, 4).
  lh::GameObject* canvas = s->world().CreateObject("Overlay");
  canvas->AddComponent<lh::RectTransform>();
  canvas->AddComponent<lh::Canvas>();
  lh::GameObject* panel = s->world().CreateObject("Panel", &canvas->transform());
  auto* rect = panel->AddComponent<lh::RectTransform>();
  // Anchors and pivot all at the centre keep the panel in the middle at any screen size and make
  // sizeDelta its full size. Both (11, 0, 5) and (9, 0, 3) are then covered by it.
  rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f, 0.5f);
  rect->sizeDelta = Vec2(200, 200);
  panel->AddComponent<lh::Image>();

  ClickAt(Vec3(11, 0, 5));
  EXPECT_EQ(placer().PlacedUnits().size(), 1u) << "no placing through the panel";
  EXPECT_FALSE(placer().CurrentDemoCharacter()->ActiveSelf()) << "the demo character hides";
  EXPECT_FALSE(placer().canPlace(Vec3(11, 0, 5), false));
  EXPECT_TRUE(placer().canPlace(Vec3(11, 0, 5), true)) << "grid-view clicks do not ask";
  placer().eraseUnit(Vec3(9, 0, 3), false, false);
  EXPECT_EQ(placer().PlacedUnits().size(), 1u);
  // Pressing the cell of a standing troop erases it, although erasing mode was not switched on.
  placer().GridCellAt(14)->GetComponent<lh::Button>()->Press();
  EXPECT_TRUE(placer().PlacedUnits().empty()) << "a grid-view click erases through it";

  // The same click now succeeds, which shows that the panel alone had blocked it.
  panel->SetActive(false);
  ClickAt(Vec3(11, 0, 5));
  ASSERT_EQ(placer().PlacedUnits().size(), 1u);
  EXPECT_TRUE(VecNear(placer().PlacedUnits()[0]->transform().Position(), Vec3(11, 0, 5)));
}

TEST_F(CharacterPlacementPlacing, SnappingKeyPutsFreePlacementOnCellCentres) {
  Open();
  // The key stays down through both frames of the click. Snapping goes to the centre of the cell,
  // not to the nearest whole number: x = 6.3 becomes 7, where rounding would give 6.
  s->Key("left shift", true);
  ClickAt(Vec3(6.3f, 0, 0.6f));
  ASSERT_EQ(placer().PlacedUnits().size(), 1u);
  EXPECT_TRUE(VecNear(placer().PlacedUnits()[0]->transform().Position(), Vec3(7, 0, 1)));
}

// Before the battle, letting go of X brings the demo character back, so that path is tried here
// too. Neither the key nor a click on free ground may change anything: one troop and 70 coins
// remain.
TEST_F(CharacterPlacementPlacing, ThePointerInputStaysClosedOnceTheBattleHasStarted) {
  Open();
  placer().placeUnit(Vec3(6, 0, 0), false);
  placer().startBattle();
  EXPECT_EQ(placer().CurrentDemoCharacter(), nullptr) << "the demo character goes with the input";
  s->PointAt(Vec3(12, 0, 6));
  s->Key("x", true);
  s->Step();
  s->Key("x", false);
  s->Step();
  EXPECT_EQ(placer().CurrentDemoCharacter(), nullptr) << "no demo character comes back";
  ClickAt(Vec3(12, 0, 6));
  EXPECT_EQ(placer().PlacedUnits().size(), 1u);
  EXPECT_EQ(placer().Coins(), 70);
}

}  // namespace

namespace {

// Collects the Error messages logged while run executes and ignores other levels. Each message is
// copied into a string, as a string_view may not outlive the call. The sink refers to the local
// vector, so it has to be removed before the function returns.
std::vector<std::string> ErrorsWhile(const std::function<void()>& run) {
  std::vector<std::string> errors;
  const int token = lh::Log::AddSink([&](lh::LogLevel level, std::string_view m) {
    if (level == lh::LogLevel::Error) errors.emplace_back(m);
  });
  run();
  lh::Log::RemoveSink(token);
  return errors;
}

TEST(CharacterPlacementSceneValues, ATileThatWouldCatchThePointerRayIsNamedAndLosesItsCollider) {
  SceneOptions broken;
  broken.indicatorCollider = true;
  // Declared outside the lambda so that the scene lives on after the log has been captured and can
  // still be clicked in.
  std::unique_ptr<PlacementScene> s;
  const std::vector<std::string> errors = ErrorsWhile([&] {
    s = std::make_unique<PlacementScene>(broken);
    s->StepSeconds(1.05);
  });
  // Comparing the whole list also demands that the error is reported once and that nothing else is
  // logged during building and start-up.
  EXPECT_EQ(errors,
            (std::vector<std::string>{"CharacterPlacement on Placement: the indicator \"Indicator\" carries a "
                                      "collider; its tiles would catch the pointer ray, so theirs are removed"}));
  lh::Transform* tile = s->placer->CurrentDemoCharacter()->transform().Find("Indicator(Clone)");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->gameObject().GetComponent<lh::Collider>(), nullptr);
  // The tile follows the pointer, so with a collider left on it the ray would end there. Two
  // troops on the ground show that it gets through.
  for (Vec3 p : {Vec3(6, 0, 0), Vec3(9, 0, 0)}) {
    s->PointAt(p);
    s->MouseButton(0, true);
    s->Step();
    s->MouseButton(0, false);
    s->Step();
  }
  EXPECT_EQ(s->placer->PlacedUnits().size(), 2u) << "the pointer reaches the ground through the tile";
}

TEST(CharacterPlacementSceneValues, AnEmptyTroopListIsNamedAndNothingCanBePlaced) {
  SceneOptions broken;
  broken.noTroops = true;
  std::unique_ptr<PlacementScene> s;
  const std::vector<std::string> errors = ErrorsWhile([&] {
    s = std::make_unique<PlacementScene>(broken);
    s->StepSeconds(1.05);
  });
  EXPECT_EQ(errors,
            (std::vector<std::string>{"CharacterPlacement on Placement: troops is empty; no troop can be placed"}));
  CharacterPlacement& c = *s->placer;
  EXPECT_EQ(c.CurrentDemoCharacter(), nullptr);
  // Passing true leaves out the camera distance and the panel check, so the empty list is what
  // refuses here.
  EXPECT_FALSE(c.canPlace(Vec3(6, 0, 0), true));
  c.selectTroop(0);
  // On and off again: leaving erasing normally brings the selected troop's demo character back,
  // and here there is none to copy.
  c.erasingMode();
  c.erasingMode();
  EXPECT_EQ(c.CurrentDemoCharacter(), nullptr);
  EXPECT_EQ(c.Coins(), 100);
  // With no troop on the field the battle is lost at once, so a single step is enough to reach the
  // defeat panel.
  c.startBattle();
  s->Step();
  EXPECT_TRUE(s->AnimatorAt("Canvas/EndPanel")->GetBool("defeat")) << "the battle still runs to its end";
}

}  // namespace
