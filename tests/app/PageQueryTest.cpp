// The page's questions to the running game, asked of real scenes: where a
// button or a ground point is in CSS pixels (checked by tapping there as a
// finger would and watching the game react), what a component holds, what is
// stored, and the answers to requests that make no sense.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Modes.h"
#include "app/Options.h"
#include "app/PageQuery.h"
#include "app/Systems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Taps a test queues for the next frame, in drawable pixels as SDL reports
// them. The finger also moves and presses the mouse, as in the harness's
// scripts, so code that reads the pointer sees it.
class QueuedTaps : public lh::InputBackend {
 public:
  void Poll(int, lh::InputFrame& out) override {
    out = std::move(next_);
    next_ = lh::InputFrame{};
  }
  // A quick tap: down and up in one frame, as a finger's tap often arrives.
  void Tap(Vec2 drawable) {
    next_.touches.push_back({0, lh::TouchPhase::Began, drawable});
    next_.touches.push_back({0, lh::TouchPhase::Ended, drawable});
    next_.mousePosition = drawable;
    next_.mouseButtons.push_back({0, true});
    next_.mouseButtons.push_back({0, false});
  }

 private:
  lh::InputFrame next_;
};

// One scene of the game's own assets played with the binary's wiring, on a
// screen of a phone's drawable size, with its stored settings in a scratch folder.
class PlayedScene {
 public:
  PlayedScene(const std::string& scene, int width, int height, const fs::path& dataDir)
      : assets(fs::path(LINEHOLD_SOURCE_DIR) / "assets", types), world(1) {
    app::RegisterAllTypes(types);
    app::AddContentChecks(assets);
    app::Options options;
    options.headless = true;
    options.dataDir = dataDir.string();
    world.SetScreenSize(width, height);
    assets.Attach(world);
    systems = std::make_unique<app::Systems>(world, assets, options, &touches);
    assets.LoadSceneNow(world, scene);
  }
  ~PlayedScene() {
    systems.reset();
    world.RemoveSystem(&assets);
  }

  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
  }
  json Ask(const json& request, float ratio) { return app::AnswerQuery(world, request.dump(), ratio); }
  // A CSS point of the canvas back to drawable pixels, as the browser and SDL turn a touch.
  Vec2 Drawable(const json& css, float ratio) const {
    return Vec2(css[0].get<float>() * ratio, static_cast<float>(world.screen().height) - css[1].get<float>() * ratio);
  }

  lh::TypeRegistry types;
  lh::AssetDatabase assets;
  lh::World world;
  QueuedTaps touches;
  std::unique_ptr<app::Systems> systems;
};

class PageQuery : public ::testing::Test {
 protected:
  void SetUp() override { dir = lh::test::FreshTestFolder("lh_page_query"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  fs::path dir;
};

struct Screen {
  int width, height;
  float ratio;
};
const Screen kScreens[] = {{1170, 2532, 3}, {2532, 1170, 3}, {720, 1280, 2}, {1280, 720, 1}};

std::string Name(const Screen& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + " at " + std::to_string(s.ratio);
}

TEST_F(PageQuery, ATapAtAButtonsCentreInCssPixelsPressesIt) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(Name(s));
    PlayedScene menu("Menu", s.width, s.height, dir / "data");
    menu.Step(5);
    const json campaign = menu.Ask({{"query", "object"}, {"path", "Canvas/StartPanel/Campaign"}}, s.ratio);
    ASSERT_EQ(campaign.at("found"), true) << campaign;
    EXPECT_EQ(campaign.at("interactable"), true);
    EXPECT_EQ(campaign.at("reachable"), true);
    const json& rect = campaign.at("rect");
    const json& center = campaign.at("center");
    EXPECT_GT(rect.at("width").get<float>(), 0);
    EXPECT_NEAR(center[0].get<float>(), rect.at("left").get<float>() + rect.at("width").get<float>() / 2, 0.01);
    EXPECT_NEAR(center[1].get<float>(), rect.at("top").get<float>() + rect.at("height").get<float>() / 2, 0.01);
    EXPECT_LE(rect.at("left").get<float>() + rect.at("width").get<float>(), s.width / s.ratio + 0.01)
        << "inside the canvas in CSS pixels";
    EXPECT_LE(rect.at("top").get<float>() + rect.at("height").get<float>(), s.height / s.ratio + 0.01);

    EXPECT_EQ(menu.Ask({{"query", "object"}, {"path", "Canvas/LevelSelection/Title"}}, s.ratio).at("found"), false);
    menu.touches.Tap(menu.Drawable(center, s.ratio));
    menu.Step(10);
    const json title = menu.Ask({{"query", "object"}, {"path", "Canvas/LevelSelection/Title"}}, s.ratio);
    ASSERT_EQ(title.at("found"), true) << "the tap opened the level screen";
    EXPECT_EQ(title.at("text"), "Meadow");
    EXPECT_EQ(title.at("interactable"), nullptr) << "a title takes no clicks";
    const json covered = menu.Ask({{"query", "object"}, {"path", "Canvas/StartPanel/Campaign"}}, s.ratio);
    EXPECT_EQ(covered.value("reachable", true), false) << "the level screen lies over the start panel: " << covered;
  }
}

// A tap on a cell the answer finds clear of the UI buys a troop there; a tap
// where the answer names a widget over the ground buys nothing.
TEST_F(PageQuery, ATapAtAGroundPointsAnswerPutsATroopOnThatCell) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(Name(s));
    PlayedScene meadow("Meadow", s.width, s.height, dir / "data");
    meadow.Step(50);  // the troop buttons and the demo character are in
    const json placer = {{"query", "object"}, {"path", "Placement"}, {"component", "CharacterPlacement"}};
    const auto coins = [&] { return meadow.Ask(placer, s.ratio).at("component").at("state").at("coins"); };
    ASSERT_EQ(coins(), 60);

    std::optional<json> clear, covered;
    // The cells the win script places on, free of props.
    for (const auto& [x, z] : std::vector<std::pair<int, int>>{{3, -3}, {3, -1}, {3, 1}, {3, 3}, {5, -1}, {5, 1}}) {
      const json cell = meadow.Ask({{"query", "point"}, {"world", {x, 0, z}}}, s.ratio);
      ASSERT_TRUE(cell.at("point").is_array()) << cell;
      if (cell.at("onScreen") != true) continue;  // a narrow screen crops the field's sides
      if (cell.at("underUi").is_null() && !clear) clear = cell;
      if (!cell.at("underUi").is_null() && !covered) covered = cell;
    }
    ASSERT_TRUE(clear) << "some cell is clear of the UI";
    meadow.touches.Tap(meadow.Drawable(clear->at("point"), s.ratio));
    meadow.Step(3);
    EXPECT_EQ(coins(), 50) << "one swordsman bought at " << *clear;
    EXPECT_EQ(meadow.Ask({{"query", "object"}, {"path", "Swordsman(Clone)"}}, s.ratio).at("found"), true);
    if (covered) {
      meadow.touches.Tap(meadow.Drawable(covered->at("point"), s.ratio));
      meadow.Step(3);
      EXPECT_EQ(coins(), 50) << "the tap went to " << covered->at("underUi");
    }
  }
}

TEST_F(PageQuery, TheSceneAndTheStoredProgressAreAnswered) {
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data/prefs.json") << R"({"level": 1, "level1": 1, "defenceLevel": 3})";
  PlayedScene menu("Menu", 1170, 2532, dir / "data");
  menu.Step(4);
  const json scene = menu.Ask({{"query", "scene"}}, 3);
  EXPECT_EQ(scene.at("scene"), "Menu");
  EXPECT_EQ(scene.at("frame"), 4);
  EXPECT_EQ(scene.at("screen"), json({{"width", 1170}, {"height", 2532}}));
  EXPECT_EQ(scene.at("pixelRatio"), 3);
  EXPECT_EQ(menu.Ask({{"query", "scene"}, {"pixelRatio", 2.5}}, 3).at("pixelRatio"), 2.5) << "the page's ratio wins";
  const json prefs = menu.Ask({{"query", "prefs"}}, 3).at("prefs");
  EXPECT_EQ(prefs.at("defenceLevel"), 3);
  EXPECT_EQ(prefs.at("level"), 1);
  EXPECT_EQ(prefs.at("level1"), 1);
  EXPECT_EQ(prefs.at("QualityLevel"), 3) << "the settings the menu stores at its start";
}

TEST_F(PageQuery, RequestsThatMakeNoSenseAreAnsweredWithWhy) {
  PlayedScene menu("Menu", 1280, 720, dir / "data");
  menu.Step(1);
  struct Case {
    std::string request, error;
  };
  const std::vector<Case> cases = {
      {"", "the request is not a JSON object"},
      {"{\"query\":", "the request is not a JSON object"},
      {"[1, 2]", "the request is not a JSON object"},
      {"{}", "the request has no \"query\" string"},
      {"{\"query\": 3}", "the request has no \"query\" string"},
      {"{\"query\": \"click\"}", "no query \"click\" (scene, object, point, prefs)"},
      {"{\"query\": \"object\"}", "\"object\" needs a \"path\" string"},
      {"{\"query\": \"object\", \"path\": \"Canvas\", \"component\": 1}", "\"component\" must be a type name"},
      {"{\"query\": \"point\", \"world\": [1, 2]}", "\"point\" needs \"world\": [x, y, z]"},
      {"{\"query\": \"point\", \"world\": [1, \"a\", 2]}", "\"point\" needs \"world\": [x, y, z]"},
      {"{\"query\": \"scene\", \"pixelRatio\": 0}", "\"pixelRatio\" must be a positive number"},
      {"{\"query\": \"scene\", \"pixelRatio\": \"3\"}", "\"pixelRatio\" must be a positive number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(app::AnswerQuery(menu.world, c.request, 1), json({{"error", c.error}}));
  }
  EXPECT_EQ(menu.Ask({{"query", "object"}, {"path", "Canvas/NoSuchThing"}}, 1), json({{"found", false}}));
  EXPECT_EQ(menu.Ask({{"query", "object"}, {"path", "Canvas"}, {"component", "LevelManager"}}, 1).at("component"),
            nullptr);
}

TEST_F(PageQuery, ThePagesEntryReadsTheRunningGameOnly) {
  {
    PlayedScene menu("Menu", 1280, 720, dir / "data");
    menu.Step(2);
    const json answer = json::parse(linehold_query(R"({"query":"scene"})"));
    EXPECT_EQ(answer.at("scene"), "Menu");
    EXPECT_EQ(answer.at("pixelRatio"), 1) << "off the web the device ratio is 1";
    EXPECT_EQ(json::parse(linehold_query(nullptr)), json({{"error", "the request is not a JSON object"}}));
  }
  EXPECT_EQ(json::parse(linehold_query(R"({"query":"scene"})")), json({{"error", "no game is running"}}))
      << "the game's systems are gone";
}

}  // namespace
