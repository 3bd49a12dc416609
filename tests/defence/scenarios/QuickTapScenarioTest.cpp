// The "Next level" button pressed the way players press it: a quick tap or
// mouse click whose press and release arrive within one frame, at the button's
// place on the screen, through the same pointer path as a real finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

const fs::path kWinScript = kSource / "tests/scenarios/defence_level1_win.jsonl";

std::vector<json> ReadScript(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

using QuickTap = DefenceScenario;

TEST_F(QuickTap, OneFrameTapOrClickOnNextLevelLoadsLevelTwo) {
  Outcome won = PlayFile(kWinScript, 700, "won");
  const auto lastVictory = LastHud(won.hud, "Victory");
  ASSERT_TRUE(lastVictory.has_value());
  const int press = *lastVictory + 30;

  // The button's centre on the screen. The canvas is drawn at its reference
  // resolution, so canvas units are pixels from the button's anchor point.
  const json& rect = Component(won.dump, "Canvas/NextLevelButton", "RectTransform")["fields"];
  ASSERT_EQ(rect["anchorMin"], rect["anchorMax"]);
  ASSERT_EQ(rect["pivot"], json::array({0.5, 0.5}));
  const json& scaler = Component(won.dump, "Canvas", "CanvasScaler")["fields"];
  const json& screen = won.dump["screen"];
  ASSERT_EQ(scaler["referenceResolution"], json::array({screen["width"], screen["height"]}));
  const double x =
      screen["width"].get<double>() * rect["anchorMin"][0].get<double>() + rect["anchoredPosition"][0].get<double>();
  const double y =
      screen["height"].get<double>() * rect["anchorMin"][1].get<double>() + rect["anchoredPosition"][1].get<double>();

  struct Case {
    const char* name;
    std::vector<json> lines;  // all in the frame of the press
  };
  const std::vector<Case> cases = {
      {"tap",
       {{{"frame", press}, {"touch", "began"}, {"x", x}, {"y", y}},
        {{"frame", press}, {"touch", "ended"}, {"x", x}, {"y", y}}}},
      {"click",
       {{{"frame", press}, {"mouse", {{"x", x}, {"y", y}}}},
        {{"frame", press}, {"mouse_button", 0}, {"down", true}},
        {{"frame", press}, {"mouse_button", 0}, {"down", false}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<json> script = ReadScript(kWinScript);
    Append(script, c.lines);
    Outcome r = Play(script, press + 200, c.name);
    EXPECT_EQ(Collapse(StateNames(r.hud)),
              (std::vector<std::string>{"PlaceHumans", "StartBattle", "Victory", "PlaceHumans"}));
    // The press goes down in its frame and the release, held back one frame,
    // is the click.
    const auto clicked = FirstHud(r.hud, "PlaceHumans", 1);
    ASSERT_TRUE(clicked.has_value()) << "the button was never clicked";
    EXPECT_EQ(*clicked, press + 1);
    EXPECT_NEAR(LastHud(r.hud, "PlaceHumans").value_or(0), *clicked + 120, 2) << "the load two seconds later";
    const auto labels = Texts(r.trace, "Canvas/LevelProgress/CurrentLevel/Label");
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back().second, "2");
    const json& manager = Component(r.dump, "LevelManager", "LevelManager")["state"];
    EXPECT_EQ(manager["CurrentLevel"], "Level2(Clone)");
    EXPECT_EQ(manager["visibleLevel"], 2);
    EXPECT_EQ(Component(r.dump, "Level2(Clone)", "Level")["state"]["Phase"], "TACTIC");
    EXPECT_TRUE(ObjectsAt(r.dump, kSoldiers, true).empty()) << "the tap drew nothing on the new level";
  }
}

}  // namespace
