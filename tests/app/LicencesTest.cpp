// Every third-party library the binary is linked with or compiles in, and the
// font it draws with, is named in the game's Credits panel and has its
// licence text in licences/ (installed beside the binary, packed into the web
// build): a library added to the build without its licence fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::kSource;
using lh::test::ReadFile;

struct Shipped {
  std::string credit;   // as the Credits panel names it
  std::string licence;  // its text in licences/
};

// What each library file of the link line, and each header-only library the
// sources include, is.
const std::vector<std::pair<std::regex, Shipped>> kKnown = {
    {std::regex("libSDL2[-.]"), {"SDL2", "SDL2.txt"}},
    {std::regex("libimgui\\."), {"Dear ImGui", "Dear-ImGui.txt"}},
    {std::regex("libstb\\."), {"stb", "stb.txt"}},
    {std::regex("lib(BulletDynamics|BulletCollision|LinearMath)\\."), {"Bullet Physics", "Bullet.txt"}},
    {std::regex("lib(Recast|Detour|DetourCrowd)\\."), {"Recast & Detour", "Recast-Detour.txt"}},
    {std::regex("#include <nlohmann/"), {"nlohmann/json", "nlohmann-json.txt"}},
    {std::regex("#include <CLI/"), {"CLI11", "CLI11.txt"}},
    {std::regex("DejaVu"), {"DejaVu Sans", "DejaVu-fonts.txt"}},
};

// The system's own libraries the binary loads from the player's machine.
const std::regex kSystem("lib(GL|GLX|OpenGL|EGL|m|dl|pthread)\\.");

// The Credits panel's texts, from the scene file.
std::string CreditsText() {
  const json menu = json::parse(ReadFile(kSource / "assets/scenes/Menu.json"));
  std::string text;
  const std::function<void(const json&, bool)> walk = [&](const json& o, bool inCredits) {
    const bool credits = inCredits || o.value("name", "") == "Credits";
    if (credits && o.contains("components") && o["components"].contains("Text"))
      text += o["components"]["Text"].value("text", "") + "\n";
    for (const json& c : o.value("children", json::array())) walk(c, credits);
  };
  for (const json& o : menu.at("objects")) walk(o, false);
  return text;
}

TEST(Licences, EveryLibraryAndFontTheGameShipsIsCreditedWithItsLicenceText) {
  const std::string ninja = ReadFile(fs::path(LINEHOLD_BINARY_DIR) / "build.ninja");
  if (ninja.empty()) GTEST_SKIP() << "not a Ninja build: the link line is not readable";
  // the binary's link line: its LINK_LIBRARIES
  const std::size_t rule = ninja.find("\nbuild linehold:");
  ASSERT_NE(rule, std::string::npos);
  const std::size_t at = ninja.find("LINK_LIBRARIES = ", rule);
  ASSERT_NE(at, std::string::npos);
  const std::string link = ninja.substr(at, ninja.find('\n', at) - at);

  std::vector<std::string> used;  // what the game uses: link-line files, then includes, then the font
  const std::regex file("(/[^ ]*/)?(lib[A-Za-z0-9_+-]+\\.(so|a)[.0-9]*)");
  for (auto it = std::sregex_iterator(link.begin(), link.end(), file); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2];
    if (name.rfind("liblh_", 0) != 0) used.push_back(name);
  }
  std::string sources;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "src"))
    if (entry.is_regular_file()) sources += ReadFile(entry.path());
  for (const char* header : {"#include <nlohmann/", "#include <CLI/"})
    if (sources.find(header) != std::string::npos) used.push_back(header);
  ASSERT_NE(sources.find("DejaVuSans-Bold.ttf"), std::string::npos) << "the UI font is no longer DejaVu";
  used.push_back("DejaVu");

  const std::string credits = CreditsText();
  const std::string readme = ReadFile(kSource / "licences/README.md");
  std::set<std::string> seen;
  for (const std::string& u : used) {
    SCOPED_TRACE(u);
    if (std::regex_search(u, kSystem)) continue;
    const Shipped* known = nullptr;
    for (const auto& [pattern, shipped] : kKnown)
      if (std::regex_search(u, pattern)) known = &shipped;
    if (!known) {
      ADD_FAILURE() << "a library with no licence entry: add its text to licences/, a row to licences/README.md "
                       "and its name to the Credits panel";
      continue;
    }
    if (!seen.insert(known->credit).second) continue;
    EXPECT_NE(credits.find(known->credit), std::string::npos) << "the Credits panel does not name it";
    EXPECT_NE(readme.find(known->licence), std::string::npos) << "licences/README.md does not list it";
    EXPECT_GT(ReadFile(kSource / "licences" / known->licence).size(), 500u) << "no licence text";
  }
  EXPECT_GE(seen.size(), 7u) << "the link line was not read";
  EXPECT_NE(credits.find("licences folder"), std::string::npos);
}

}  // namespace
