// Placement levels played through the linehold binary as a player plays
// them: the grid view opened, troops chosen on the left panel and put on
// grid cells, the battle started; the end panel, the stored progress and the
// next level read from the trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kBinary = fs::path(LINEHOLD_BINARY_DIR) / "linehold";
const fs::path kAssets = fs::path(LINEHOLD_SOURCE_DIR) / "assets";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The troop buttons of the placement scenes, in button order, and the troop
// that answers each enemy type like for like.
const std::vector<std::string> kTroops = {"Swordsman", "Shield bearer", "Spearman", "Hammer knight", "Bowman"};
const std::map<std::string, std::string> kAnswer = {{"Raider", "Swordsman"},
                                                    {"Bulwark", "Shield bearer"},
                                                    {"Pikeman", "Spearman"},
                                                    {"Brute", "Hammer knight"},
                                                    {"Raider archer", "Bowman"}};

int Button(const std::string& troop) {
  return static_cast<int>(std::find(kTroops.begin(), kTroops.end(), troop) - kTroops.begin());
}

// Front to back: sturdy troops in the row nearest the enemy, archers last.
int Rank(const std::string& troop) {
  if (troop == "Shield bearer" || troop == "Hammer knight") return 0;
  if (troop == "Bowman") return 2;
  return 1;
}

constexpr int kPlaceFrom = 90;  // the troop buttons (0.6 s) and the grid view are up by then

// The clicks that place `army` on grid cells 0, 1, 2, ... (the front row first),
// choosing each troop on its button, and then start the battle. `startFrame`
// receives the frame of the start click.
std::vector<json> PlacementScript(std::vector<std::string> army, int& startFrame) {
  std::stable_sort(army.begin(), army.end(), [](const auto& a, const auto& b) { return Rank(a) < Rank(b); });
  std::vector<json> lines = {{{"frame", 60}, {"click", "Canvas/Buttons/GridButton"}}};
  int frame = kPlaceFrom, selected = 0;
  for (size_t cell = 0; cell < army.size(); ++cell) {
    if (Button(army[cell]) != selected) {
      selected = Button(army[cell]);
      lines.push_back({{"frame", frame++}, {"click", "Canvas/LeftPanel/Characters/" + std::to_string(selected)}});
    }
    lines.push_back({{"frame", frame++}, {"click", "Canvas/GridView/Cells/" + std::to_string(cell)}});
  }
  startFrame = frame + 5;
  lines.push_back({{"frame", startFrame}, {"click", "Canvas/Buttons/StartButton"}});
  return lines;
}

struct Outcome {
  int status = -1;
  std::string err;
  std::vector<json> trace;
  json dump;
};

class PlacementBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fs::temp_directory_path() / ("lh_placement_battle_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  Outcome Play(const std::string& scene, int level, const std::vector<json>& script, int frames, const std::string& tag) {
    const fs::path data = dir / (tag + ".data");
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << json{{"level", level}}.dump();
    std::ofstream in(dir / (tag + ".jsonl"));
    for (const json& line : script) in << line.dump() << "\n";
    in.close();
    const std::vector<std::string> args = {
        kBinary.string(), "--headless", "--scene",      scene, "--frames", std::to_string(frames),
        "--input",        (dir / (tag + ".jsonl")).string(), "--trace", (dir / (tag + ".trace")).string(),
        "--dump-state",   (dir / (tag + ".json")).string(),  "--data-dir", data.string(),
        "--assets",       kAssets.string()};
    std::string command;
    for (const std::string& a : args) command += Quote(a) + " ";
    command += ">/dev/null 2>" + Quote((dir / (tag + ".err")).string());
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(dir / (tag + ".err"));
    std::istringstream lines(ReadFile(dir / (tag + ".trace")));
    for (std::string line; std::getline(lines, line);) r.trace.push_back(json::parse(line));
    const std::string dump = ReadFile(dir / (tag + ".json"));
    r.dump = dump.empty() ? json::object() : json::parse(dump);
    return r;
  }

  fs::path dir;
};

// The end panel's triggers, in order.
std::vector<std::string> EndTriggers(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "animator" && e.value("path", "") == "Canvas/EndPanel") out.push_back(e.at("parameter"));
  return out;
}

// Every stored setting the run wrote, in order: key=value.
std::vector<std::string> PrefsWrites(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "prefs") out.push_back(e.at("key").get<std::string>() + "=" + e.at("value").dump());
  return out;
}

std::vector<std::string> ScenesLoaded(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "scene_loaded") out.push_back(e.at("scene"));
  return out;
}

// Refused clicks (a button that was not there or not pressable) are logged.
std::vector<std::string> Logs(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "log") out.push_back(e.dump());
  return out;
}

json Levels() { return json::parse(ReadFile(kAssets / "resources/placement/Level data.json")).at("levels"); }

// Each level with one troop of the same kind for every enemy and swordsmen
// for the coins left: the battle is won, the next level is stored and
// unlocked, and the next-level button opens the next level's scene (the end
// screen after the last).
TEST_F(PlacementBattle, AnArmyBoughtWithinTheBudgetWinsAndOpensTheNextLevel) {
  const json levels = Levels();
  const std::map<std::string, int> price = {
      {"Swordsman", 10}, {"Shield bearer", 12}, {"Spearman", 12}, {"Hammer knight", 25}, {"Bowman", 12}};
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string scene = levels[i].at("scene");
    SCOPED_TRACE("level " + std::to_string(i + 1) + " in " + scene);
    std::vector<std::string> army;
    int coins = levels[i].at("playerCoins");
    for (const json& slot : levels[i].at("units"))
      if (!slot.is_null()) army.push_back(kAnswer.at(slot.get<std::string>()));
    for (const std::string& t : army) coins -= price.at(t);
    ASSERT_GE(coins, 0);
    for (; coins >= 10; coins -= 10) army.push_back("Swordsman");
    ASSERT_LE(army.size(), 64u) << "the army fits the grid";
    int start = 0;
    std::vector<json> script = PlacementScript(army, start);
    const int next = start + 60 * 60;  // every battle is decided within a minute
    script.push_back({{"frame", next}, {"click", "Canvas/EndPanel/Victory/NextButton"}});
    const Outcome r = Play(scene, static_cast<int>(i), script, next + 60, "level" + std::to_string(i));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{}) << "every click was taken";
    EXPECT_EQ(EndTriggers(r), std::vector<std::string>{"victory"});
    const std::string after = std::to_string(i + 1);
    EXPECT_EQ(PrefsWrites(r), (std::vector<std::string>{"level" + after + "=1", "level=" + after}));
    const std::string nextScene = i + 1 < levels.size() ? levels[i + 1].at("scene").get<std::string>() : "End screen";
    EXPECT_EQ(ScenesLoaded(r), (std::vector<std::string>{scene, nextScene}));
  }
}

// A single swordsman against each level's army is beaten; nothing is stored
// and the restart button plays the same level again.
TEST_F(PlacementBattle, ASingleSwordsmanLosesAndTheLevelRestarts) {
  const json levels = Levels();
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string scene = levels[i].at("scene");
    SCOPED_TRACE("level " + std::to_string(i + 1) + " in " + scene);
    int start = 0;
    std::vector<json> script = PlacementScript({"Swordsman"}, start);
    const int restart = start + 60 * 40;
    script.push_back({{"frame", restart}, {"click", "Canvas/EndPanel/Defeat/RestartButton"}});
    const Outcome r = Play(scene, static_cast<int>(i), script, restart + 30, "level" + std::to_string(i));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{});
    EXPECT_EQ(EndTriggers(r), std::vector<std::string>{"defeat"});
    EXPECT_EQ(PrefsWrites(r), std::vector<std::string>{});
    EXPECT_EQ(ScenesLoaded(r), (std::vector<std::string>{scene, scene}));
  }
}

}  // namespace
