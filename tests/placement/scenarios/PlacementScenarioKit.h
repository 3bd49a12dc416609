// Playing the placement scenes through the linehold binary: a run with a
// stored "level", scripted clicks and pointer taps in, the trace and the state
// dump out, and readers for what a player would see in them (the end panel,
// the stored progress, the scenes loaded, the troops in the dump). The generic
// readers (objects and components of a dump, texts and animator values of a
// trace) are the defence kit's.
#pragma once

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

#include "defence/scenarios/ScenarioKit.h"
#include "menus/Settings.h"

namespace placement_scenario {

namespace fs = std::filesystem;
using json = nlohmann::json;
using scenario::kBinary;
using scenario::Quote;
using scenario::ReadFile;

inline const fs::path kAssets = scenario::kSource / "assets";

// The troop buttons of the placement scenes, in button order, and the troop
// that answers each enemy type like for like.
inline const std::vector<std::string> kTroops = {"Swordsman", "Shield bearer", "Spearman", "Hammer knight", "Bowman"};
inline const std::map<std::string, std::string> kAnswer = {{"Raider", "Swordsman"},
                                                           {"Bulwark", "Shield bearer"},
                                                           {"Pikeman", "Spearman"},
                                                           {"Brute", "Hammer knight"},
                                                           {"Raider archer", "Bowman"}};

inline int Button(const std::string& troop) {
  return static_cast<int>(std::find(kTroops.begin(), kTroops.end(), troop) - kTroops.begin());
}

// Front to back: sturdy troops in the row nearest the enemy, archers last.
inline int Rank(const std::string& troop) {
  if (troop == "Shield bearer" || troop == "Hammer knight") return 0;
  if (troop == "Bowman") return 2;
  return 1;
}

inline constexpr int kPlaceFrom = 90;  // the troop buttons (0.6 s) and the grid view are up by then

// The clicks that place `army` on grid cells 0, 1, 2, ... (the front row first),
// choosing each troop on its button, and then start the battle. `startFrame`
// receives the frame of the start click.
inline std::vector<json> PlacementScript(std::vector<std::string> army, int& startFrame) {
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

// A quick tap of the first finger on a ground point: pressed in `frame`, let go
// in the next (which also presses and releases the left mouse button there).
inline std::vector<json> Tap(int frame, double x, double z) {
  const json at = json::array({x, 0, z});
  return {{{"frame", frame}, {"touch", "began"}, {"world", at}}, {{"frame", frame}, {"touch", "ended"}, {"world", at}}};
}

struct Outcome {
  int status = -1;
  std::string err;
  std::vector<json> trace;
  json dump;
};

// A scratch folder per test, removed afterwards unless the test failed.
class PlacementScenario : public ::testing::Test {
 protected:
  void SetUp() override { dir = lh::test::FreshTestFolder("lh_placement"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Plays `scene` (the game's first scene when empty) for `frames` frames with
  // `script`, the stored "level" set to `level` first (none stored when it is
  // negative: a new player). Each run keeps its stored settings in a folder of
  // its own, `tag`.data, or plays on from those of the run tagged `dataTag`;
  // `assets` may be a test's copy of the game's assets.
  Outcome Play(const std::string& scene, int level, const std::vector<json>& script, int frames, const std::string& tag,
               const fs::path& assets = kAssets, const std::string& dataTag = "") {
    std::ofstream in(dir / (tag + ".jsonl"));
    for (const json& line : script) in << line.dump() << "\n";
    in.close();
    return PlayFile(scene, level, dir / (tag + ".jsonl"), frames, tag, assets, dataTag);
  }

  Outcome PlayFile(const std::string& scene, int level, const fs::path& script, int frames, const std::string& tag,
                   const fs::path& assets = kAssets, const std::string& dataTag = "") {
    const fs::path data = dir / ((dataTag.empty() ? tag : dataTag) + ".data");
    fs::create_directories(data);
    if (level >= 0) std::ofstream(data / "prefs.json") << json{{"level", level}}.dump();
    std::vector<std::string> args = {kBinary.string(), "--headless", "--frames", std::to_string(frames),
                                     "--input",        script.string(), "--trace", (dir / (tag + ".trace")).string(),
                                     "--dump-state",   (dir / (tag + ".json")).string(),  "--data-dir", data.string(),
                                     "--assets",       assets.string()};
    if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
    std::string command;
    for (const std::string& a : args) command += Quote(a) + " ";
    for (const std::string& a : extraArgs) command += Quote(a) + " ";
    command += ">/dev/null 2>" + Quote((dir / (tag + ".err")).string());
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(dir / (tag + ".err"));
    std::istringstream lines(ReadFile(dir / (tag + ".trace")));
    for (std::string line; std::getline(lines, line);) r.trace.push_back(json::parse(line));
    const std::string dump = ReadFile(dir / (tag + ".json"));
    r.dump = dump.empty() ? json::object({{"objects", json::array()}}) : json::parse(dump);
    return r;
  }

  fs::path dir;
  std::vector<std::string> extraArgs;  // more flags for every run (--size, --touch)
};

// The end panel's triggers, in order.
inline std::vector<std::string> EndTriggers(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "animator" && e.value("path", "") == "Canvas/EndPanel") out.push_back(e.at("parameter"));
  return out;
}

// The settings menu's own keys, which its panel in every placement scene
// seeds at a new player's first start.
inline bool IsSettingsKey(const std::string& key) {
  const auto& keys = Settings::Keys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Every stored value of the play itself the run wrote (the settings menu's
// keys left out), in order: key=value.
inline std::vector<std::string> PrefsWrites(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "prefs" && !IsSettingsKey(e.at("key")))
      out.push_back(e.at("key").get<std::string>() + "=" + e.at("value").dump());
  return out;
}

// The dump's stored values, the settings menu's keys left out.
inline json StoredProgress(const json& dump) {
  json out = json::object();
  for (const auto& [key, value] : dump.at("prefs").items())
    if (!IsSettingsKey(key)) out[key] = value;
  return out;
}

inline std::vector<std::string> ScenesLoaded(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "scene_loaded") out.push_back(e.at("scene"));
  return out;
}

// Refused clicks (a button that was not there or not pressable) are logged.
inline std::vector<std::string> Logs(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& e : r.trace)
    if (e.at("event") == "log") out.push_back(e.dump());
  return out;
}

inline json Levels() { return json::parse(ReadFile(kAssets / "resources/placement/Level data.json")).at("levels"); }

// The troops in the dump (tag "Knight"; the demo character is untagged).
inline std::vector<const json*> Troops(const json& dump) {
  std::vector<const json*> out;
  for (const json& o : dump.at("objects"))
    if (o.at("tag") == "Knight") out.push_back(&o);
  return out;
}

// The placement controller's runtime state.
inline json Placement(const json& dump) {
  for (const json& o : dump.at("objects"))
    if (const json* c = scenario::FindComponent(o, "CharacterPlacement")) return c->at("state");
  ADD_FAILURE() << "no CharacterPlacement in the dump";
  return json::object();
}

}  // namespace placement_scenario
