// The binary's asset check on a copy of the game's assets with the defence
// content broken the ways a level designer would break it: each problem is
// one located line, the status is 1, and the game refuses to start on a
// scene the check rejects.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kBinary = fs::path(LINEHOLD_BINARY_DIR) / "linehold";
const fs::path kSource = LINEHOLD_SOURCE_DIR;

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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CheckAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("lh_check_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(kSource / "assets", dir / "assets", fs::copy_options::recursive);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };
  Result Run(const std::string& args) {
    const std::string command = Quote(kBinary.string()) + " --assets " + Quote((dir / "assets").string()) + " " + args +
                                " >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir / "out.txt");
    r.err = ReadFile(dir / "err.txt");
    return r;
  }

  json ReadJson(const std::string& file) { return json::parse(ReadFile(dir / "assets" / file)); }
  void WriteJson(const std::string& file, const json& doc) { std::ofstream(dir / "assets" / file) << doc.dump(2); }

  // Sets the defence scene's spawn point spacing; returns the JSON pointer of the value.
  std::string SetSpawnPointDistance(double spacing) {
    json scene = ReadJson("scenes/Defence.json");
    json& objects = scene.at("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i].contains("components") || !objects[i]["components"].contains("PlayerSoldierSpawnManager"))
        continue;
      json& components = objects[i]["components"];
      components["PlayerSoldierSpawnManager"]["spawnPointDistance"] = spacing;
      WriteJson("scenes/Defence.json", scene);
      return "/objects/" + std::to_string(i) + "/components/PlayerSoldierSpawnManager/spawnPointDistance";
    }
    ADD_FAILURE() << "no PlayerSoldierSpawnManager in the defence scene";
    return {};
  }

  fs::path dir;
};

TEST_F(CheckAssets, RejectsDefenceContentThatCanNeverBeWonOrPlaced) {
  // Level 2's only spawner switched off; a level with no spawner; waves of no enemy.
  json level2 = ReadJson("templates/levels/Level2.json");
  level2["children"][0]["active"] = false;
  WriteJson("templates/levels/Level2.json", level2);
  WriteJson("templates/levels/Empty.json", json::parse(R"({"components": {"Level": {"maxAvailableSoldiers": 3}}})"));
  json level3 = ReadJson("templates/levels/Level3.json");
  for (json& child : level3["children"])
    if (child.contains("components") && child["components"].contains("EnemySpawner"))
      child["components"]["EnemySpawner"]["waves"] = json::array();
  WriteJson("templates/levels/Level3.json", level3);
  const std::string spacing = SetSpawnPointDistance(0);

  const Result r = Run("--check-assets");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{
                "assets/scenes/Defence.json: " + spacing + ": expected a number greater than 0",
                "assets/templates/levels/Empty.json: /components/Level: the level has no enemy spawner; it can never "
                "be won",
                "assets/templates/levels/Level2.json: /children/0/active: every enemy spawner of the level is "
                "switched off; it can never be won",
                "assets/templates/levels/Level3.json: /children/0/components/EnemySpawner/waves: no wave of the "
                "level's spawners holds an enemy; it can never be won",
                "4 problems in the assets"}));
}

// The spacing is checked where the scene is loaded, too: the game stops with
// the check's message instead of playing with a spacing it made up.
TEST_F(CheckAssets, GameRefusesASceneWithoutSpawnPointSpacing) {
  const std::string spacing = SetSpawnPointDistance(-0.5);
  const Result r = Run("--headless --scene Defence --frames 1 --data-dir " + Quote((dir / "data").string()));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "linehold: assets/scenes/Defence.json: " + spacing + ": expected a number greater than 0\n");
}

}  // namespace
