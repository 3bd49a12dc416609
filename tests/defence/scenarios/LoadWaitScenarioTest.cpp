// The wait between a next-level or restart press and the new level: a fade
// covers the old level and the HUD's new prompt, and lifts when the level
// comes. The HUD states themselves are unchanged by it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

const char* kFade = "Canvas/LevelFade";

std::vector<json> ReadScript(const fs::path& file) {
  std::vector<json> script;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) script.push_back(json::parse(line));
  return script;
}

struct Press {
  std::string what;
  fs::path script;       // plays level 1 to its end
  int scriptFrames;      // long enough for the end
  std::string endState;  // the HUD state the button belongs to
  std::string button;
  int levelAfter;  // the level number shown after the load
};

class LoadWait : public DefenceScenario {};

TEST_F(LoadWait, FadeCoversTheWaitFromThePressToTheNewLevel) {
  const std::vector<Press> presses = {
      {"next level after a victory", kSource / "tests/scenarios/defence_level1_win.jsonl", 700, "Victory",
       "Canvas/NextLevelButton", 2},
      {"restart after a defeat", kSource / "tests/scenarios/defence_level1_defeat.jsonl", 1100, "Loose",
       "Canvas/RestartButton", 1},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    // Each run its own tag, so its own data folder: the game stores the level
    // reached, and every run here starts at level 1.
    const std::string tag = p.button.substr(7) + "_";
    const Outcome ended = PlayFile(p.script, p.scriptFrames, tag + "ended");
    const auto end = LastHud(ended.hud, p.endState);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(AnimatorValues(ended.trace, kFade).empty()) << "no fade during play";
    const int press = *end + 30;
    std::vector<json> script = ReadScript(p.script);
    script.push_back(Click(press, p.button));

    // Halfway through the two seconds: the fade is up and catches the pointer.
    const Outcome mid = Play(script, press + 60, tag + "mid");
    const json& group = Component(mid.dump, kFade, "CanvasGroup").at("fields");
    EXPECT_EQ(group.at("alpha"), 1.0) << "the old level and the new prompt are covered";
    EXPECT_EQ(group.at("blocksRaycasts"), true);
    EXPECT_EQ(FirstHud(mid.hud, "PlaceHumans", 1), press) << "the HUD state still changes at the press";

    // After the load: the fade went down in the frame the new level came, and is gone.
    const Outcome after = Play(script, press + 200, tag + "after");
    const auto fade = AnimatorValues(after.trace, kFade);
    ASSERT_EQ(fade.size(), 2u);
    EXPECT_EQ(fade[0], std::make_pair(press, 1)) << "fades in at the press";
    // The new level's first run gives the camera its level-load cue (0).
    int firstRun = -1;
    for (const auto& [frame, value] : AnimatorValues(after.trace, "LevelCamera"))
      if (frame > press && value == 0) firstRun = frame;
    ASSERT_GT(firstRun, press);
    EXPECT_EQ(Component(after.dump, "LevelManager", "LevelManager").at("state").at("visibleLevel"), p.levelAfter);
    EXPECT_EQ(fade[1].second, 2);
    EXPECT_GE(fade[1].first, press + 110) << "not before the load";
    EXPECT_LE(fade[1].first, firstRun) << "lifts no later than the new level's first run";
    EXPECT_EQ(Component(after.dump, kFade, "CanvasGroup").at("fields").at("alpha"), 0.0);
    EXPECT_EQ(Component(after.dump, kFade, "CanvasGroup").at("fields").at("blocksRaycasts"), false);
  }
}

}  // namespace
