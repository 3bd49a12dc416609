// Playing the defence scene through the linehold binary: scripted strokes and
// clicks in, the trace and the state dump out, and readers for what a player
// would see in them (HUD states, camera framings, units in the dump).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/BinaryRun.h"

namespace scenario {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::FindComponent;
using lh::test::FindObject;
using lh::test::kBinary;
using lh::test::kSource;
using lh::test::Quote;
using lh::test::ReadFile;

// A point on the ground, x and z in metres.
struct Ground {
  double x = 0, z = 0;
};

// One finger drawing along a polyline at 0.25 m a frame, as a player's quick
// stroke: "began" at the first point, "moved" through the rest, "ended" one
// frame after the last. `end` receives the frame of the "ended" line.
inline std::vector<json> Stroke(const std::vector<Ground>& points, int startFrame, int* end = nullptr) {
  std::vector<Ground> samples;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Ground a = points[i], b = points[i + 1];
    const double length = std::hypot(b.x - a.x, b.z - a.z);
    const int steps = std::max(1, static_cast<int>(std::lround(length / 0.25)));
    for (int s = 0; s < steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      samples.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t});
    }
  }
  samples.push_back(points.back());
  auto world = [](const Ground& g) {
    auto r = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    return json::array({r(g.x), 0, r(g.z)});
  };
  std::vector<json> lines;
  int frame = startFrame;
  for (size_t i = 0; i < samples.size(); ++i)
    lines.push_back({{"frame", frame++}, {"touch", i == 0 ? "began" : "moved"}, {"world", world(samples[i])}});
  lines.push_back({{"frame", frame}, {"touch", "ended"}, {"world", world(samples.back())}});
  if (end) *end = frame;
  return lines;
}

inline json Click(int frame, const std::string& button) { return {{"frame", frame}, {"click", button}}; }

// A straight stroke along x at depth z.
inline std::vector<Ground> Line(double x0, double x1, double z) { return {{x0, z}, {x1, z}}; }

// An arc of radius r around `centre`, from angle a0 to a1 (degrees; 90 points
// to the enemies' side, +z).
inline std::vector<Ground> Arc(Ground centre, double r, double a0, double a1) {
  const int n = std::max(2, static_cast<int>(std::abs(a1 - a0) / 10.0) + 1);
  std::vector<Ground> pts;
  for (int i = 0; i < n; ++i) {
    const double a = (a0 + (a1 - a0) * i / (n - 1)) * M_PI / 180.0;
    pts.push_back({centre.x + r * std::cos(a), centre.z + r * std::sin(a)});
  }
  return pts;
}

// Rows back and forth over a block: x0..x1, from z0 one metre back per row.
inline std::vector<Ground> Snake(double x0, double x1, double z0, int rows) {
  std::vector<Ground> pts;
  for (int r = 0; r < rows; ++r) {
    const double z = z0 - r;
    if (r % 2 == 0) {
      pts.push_back({x0, z});
      pts.push_back({x1, z});
    } else {
      pts.push_back({x1, z});
      pts.push_back({x0, z});
    }
  }
  return pts;
}

inline void Append(std::vector<json>& to, const std::vector<json>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The ten widgets the HUD state manager sets, in the order it visits them.
inline const std::vector<std::string> kHudWidgets = {"Canvas/BackgroundPanel",  "Canvas/LevelProgress",
                                                     "Canvas/VictoryBanner",    "Canvas/LevelFailedBanner",
                                                     "Canvas/PlaceHumansLabel", "Canvas/ProtectTheKingLabel",
                                                     "Canvas/StartBattleImage", "Canvas/AvailableSoldiersToSpawn",
                                                     "Canvas/RestartButton",    "Canvas/NextLevelButton"};

struct HudChange {
  int frame;
  std::string state;  // PlaceHumans, StartBattle, Victory, Loose, or "unknown"
};

// The HUD states as the trace shows them: every call of the state manager sets
// "State" of all ten widgets in its fixed order, 1 (show) or 2 (hide), in one
// frame. The shown set names the state.
inline std::vector<HudChange> HudStates(const std::vector<json>& trace) {
  std::vector<HudChange> out;
  for (size_t i = 0; i + kHudWidgets.size() <= trace.size(); ++i) {
    bool run = true;
    std::string shown;
    for (size_t w = 0; w < kHudWidgets.size() && run; ++w) {
      const json& e = trace[i + w];
      run = e.at("event") == "animator" && e.value("path", "") == kHudWidgets[w] &&
            e.value("parameter", "") == "State" && e.at("frame") == trace[i].at("frame") &&
            (e.at("value") == 1 || e.at("value") == 2);
      if (run && e.at("value") == 1) shown += kHudWidgets[w].substr(7) + ",";
    }
    if (!run) continue;
    std::string state = "unknown:" + shown;
    if (shown == "LevelProgress,PlaceHumansLabel,AvailableSoldiersToSpawn,") state = "PlaceHumans";
    if (shown == "LevelProgress,ProtectTheKingLabel,StartBattleImage,") state = "StartBattle";
    if (shown == "BackgroundPanel,VictoryBanner,NextLevelButton,") state = "Victory";
    if (shown == "BackgroundPanel,LevelFailedBanner,RestartButton,") state = "Loose";
    out.push_back({trace[i].at("frame").get<int>(), state});
    i += kHudWidgets.size() - 1;
  }
  return out;
}

// Every value an animator parameter of the object at `path` was set to, with its frame.
inline std::vector<std::pair<int, int>> AnimatorValues(const std::vector<json>& trace, const std::string& path,
                                                       const std::string& parameter = "State") {
  std::vector<std::pair<int, int>> out;
  for (const json& e : trace)
    if (e.at("event") == "animator" && e.value("path", "") == path && e.value("parameter", "") == parameter)
      out.push_back({e.at("frame").get<int>(), e.at("value").get<int>()});
  return out;
}

// Consecutive repeats folded: what a watcher sees change.
template <typename T>
std::vector<T> Collapse(const std::vector<T>& values) {
  std::vector<T> out;
  for (const T& v : values)
    if (out.empty() || !(out.back() == v)) out.push_back(v);
  return out;
}

inline std::vector<std::string> StateNames(const std::vector<HudChange>& changes) {
  std::vector<std::string> names;
  for (const HudChange& c : changes) names.push_back(c.state);
  return names;
}

inline std::vector<int> Values(const std::vector<std::pair<int, int>>& set) {
  std::vector<int> v;
  for (const auto& p : set) v.push_back(p.second);
  return v;
}

// First and last frame the HUD entered `state`; nullopt when it never did.
inline std::optional<int> FirstHud(const std::vector<HudChange>& changes, const std::string& state, int after = -1) {
  for (const HudChange& c : changes)
    if (c.state == state && c.frame > after) return c.frame;
  return std::nullopt;
}
inline std::optional<int> LastHud(const std::vector<HudChange>& changes, const std::string& state) {
  std::optional<int> last;
  for (const HudChange& c : changes)
    if (c.state == state) last = c.frame;
  return last;
}

// The texts a UI text showed, in order.
inline std::vector<std::pair<int, std::string>> Texts(const std::vector<json>& trace, const std::string& path) {
  std::vector<std::pair<int, std::string>> out;
  for (const json& e : trace)
    if (e.at("event") == "text" && e.value("path", "") == path)
      out.push_back({e.at("frame").get<int>(), e.at("text").get<std::string>()});
  return out;
}

// The component `type` of the object at `path`; fails the test when missing.
inline const json& Component(const json& dump, const std::string& path, const std::string& type) {
  static const json kNull;
  const json* o = FindObject(dump, path);
  if (!o) {
    ADD_FAILURE() << "no object " << path;
    return kNull;
  }
  const json* c = FindComponent(*o, type);
  if (!c) {
    ADD_FAILURE() << "no " << type << " on " << path;
    return kNull;
  }
  return *c;
}

// Every object whose path is exactly `path` (pooled units share one path).
inline std::vector<const json*> ObjectsAt(const json& dump, const std::string& path, bool activeOnly) {
  std::vector<const json*> out;
  for (const json& o : dump.at("objects"))
    if (o.at("path") == path && (!activeOnly || o.at("activeSelf").get<bool>())) out.push_back(&o);
  return out;
}

inline const char* kSoldiers = "PlayerSoldierSpawnManager/soldiersParent/Soldier(Clone)";

struct Outcome {
  int status = -1;
  std::string err;
  std::vector<json> trace;
  json dump;
  std::vector<HudChange> hud;
  fs::path traceFile, dumpFile;
};

// A scratch folder per test, removed afterwards unless the test failed.
class DefenceScenario : public ::testing::Test {
 protected:
  void SetUp() override { dir = lh::test::FreshTestFolder("lh_scenario"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // A copy of the game's assets whose defence scene plays only `levels`, in order.
  fs::path AssetsWithLevels(const std::vector<std::string>& levels) {
    std::string name = "assets";
    for (const auto& l : levels) name += "_" + l;
    const fs::path copy = dir / name;
    if (fs::exists(copy)) return copy;
    fs::copy(kSource / "assets", copy, fs::copy_options::recursive);
    const fs::path scene = copy / "scenes" / "Defence.json";
    json doc = json::parse(ReadFile(scene));
    int replaced = 0;
    for (json& object : doc.at("objects")) {
      if (!object.contains("components") || !object["components"].contains("LevelManager")) continue;
      object["components"]["LevelManager"]["levels"] = levels;
      ++replaced;
    }
    EXPECT_EQ(replaced, 1) << "one LevelManager in " << scene;
    std::ofstream(scene) << doc.dump(2);
    return copy;
  }

  // Plays the defence scene for `frames` frames with `script`. Each run keeps
  // its stored settings in a folder of its own (`tag`.data), so what one run
  // stores (the level reached) does not change where the next one starts;
  // give `data` to play on with a player's stored settings.
  Outcome Play(const std::vector<json>& script, int frames, const std::string& tag,
               const fs::path& assets = kSource / "assets", const fs::path& data = {}) {
    std::ofstream in(dir / (tag + ".jsonl"));
    for (const json& line : script) in << line.dump() << "\n";
    in.close();
    return PlayFile(dir / (tag + ".jsonl"), frames, tag, assets, data);
  }

  Outcome PlayFile(const fs::path& script, int frames, const std::string& tag,
                   const fs::path& assets = kSource / "assets", const fs::path& data = {}) {
    Outcome r;
    r.traceFile = dir / (tag + ".trace");
    r.dumpFile = dir / (tag + ".json");
    const std::vector<std::string> args = {kBinary.string(), "--headless",
                                           "--scene",        "Defence",
                                           "--frames",       std::to_string(frames),
                                           "--input",        script.string(),
                                           "--trace",        r.traceFile.string(),
                                           "--dump-state",   r.dumpFile.string(),
                                           "--data-dir",     (data.empty() ? dir / (tag + ".data") : data).string(),
                                           "--assets",       assets.string()};
    std::string command;
    for (const auto& a : args) command += Quote(a) + " ";
    if (!screenSize.empty()) command += "--size " + Quote(screenSize) + " ";
    if (!frameTime.empty()) command += "--dt " + Quote(frameTime) + " ";
    for (const std::string& a : extraArgs) command += Quote(a) + " ";
    command += ">/dev/null 2>" + Quote((dir / (tag + ".err")).string());
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(dir / (tag + ".err"));
    std::istringstream lines(ReadFile(r.traceFile));
    for (std::string line; std::getline(lines, line);) r.trace.push_back(json::parse(line));
    const std::string dump = ReadFile(r.dumpFile);
    r.dump = dump.empty() ? json::object({{"objects", json::array()}}) : json::parse(dump);
    r.hud = HudStates(r.trace);
    EXPECT_EQ(r.status, 0) << tag << ": " << r.err;
    return r;
  }

  fs::path dir;
  std::string screenSize;  // "WxH" for --size; empty: the binary's default
  std::string frameTime;   // seconds for --dt; empty: the binary's default (1/60)
  std::vector<std::string> extraArgs;  // more options for the binary (--density 3, --touch)
};

// A level template's own values, read from its file.
struct LevelInfo {
  int allowance = 0;
  Ground king;
  bool tutorial = false;
};

inline LevelInfo ReadLevel(const std::string& name) {
  const json doc = json::parse(ReadFile(kSource / "assets/templates/levels" / (name + ".json")));
  const json& level = doc.at("components").at("Level");
  LevelInfo info;
  info.allowance = level.at("maxAvailableSoldiers").get<int>();
  const json king = level.value("startKingPosition", json::array({-0.8, 0, -3.05}));
  info.king = {king[0].get<double>(), king[2].get<double>()};
  info.tutorial = level.value("shouldShowTacticsTutorial", false);
  return info;
}

// Where a level template's spawners stand (their gates), in file order.
inline std::vector<Ground> ReadGates(const std::string& name) {
  const json doc = json::parse(ReadFile(kSource / "assets/templates/levels" / (name + ".json")));
  std::vector<Ground> gates;
  for (const json& child : doc.value("children", json::array()))
    if (child.contains("components") && child["components"].contains("EnemySpawner")) {
      const json& p = child.at("position");
      gates.push_back({p[0].get<double>(), p[2].get<double>()});
    }
  return gates;
}

// An arc around the king opening away from the enemies, `span` degrees wide,
// just long enough for the level's allowance (spawn points every 0.5 m).
inline std::vector<Ground> GuardArc(const LevelInfo& level, double span) {
  const double length = (level.allowance - 1) * 0.5 + 1.0;
  const double r = length / (span * M_PI / 180.0);
  return Arc(level.king, r, 90 - span / 2, 90 + span / 2);
}

}  // namespace scenario
