// The settings panel in a real window (under a virtual X server): anti-aliasing
// and the shadow cascades picked in its dropdowns change the very frames the
// run goes on drawing. Two runs start from the same stored settings (no
// anti-aliasing, one cascade over 150 m) and play the same clicks — open the
// menu, go to the lighting tab, close it — and differ only in the two dropdown
// picks (4x, four cascades); each writes its last frame as a PNG.
//
// The scene: a low camera over a flat lit ground, two black slanted boxes
// against the sky (their edges) and a thin pole 10 m ahead whose shadow falls
// to the right across the picture (the camera is turned so that it does),
// and a small button in the top left corner that opens the menu.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using lh::test::kAssets;
using lh::test::kBinary;
using lh::test::Quote;
using lh::test::ReadFile;

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

std::string In(const std::string& below) { return "SettingsPanel/Settings menu content/" + below; }

// The sun is fixed at (0.35, -1, 0.45): a camera at yaw -52° looks square
// across the shadows, which fall to its right. The pole stands 10 m ahead and
// is 4 m tall, so its shadow is 2.3 m long and 12 cm wide; the boxes hang
// 30 m away, high enough to be seen against the sky only.
constexpr const char* kProbeScene = R"({"objects": [
  {"template": "SettingsPanel"},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, 0], "rotation": [10, -52, 0],
   "components": {"Camera": {"fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 200}}},
  {"name": "Ground", "position": [0, -0.1, 0], "scale": [600, 0.2, 600],
   "components": {"MeshRenderer": {"mesh": "Cube", "sharedMaterial": "Probe ground"}}},
  {"name": "Pole", "position": [-7.88, 2, 6.16], "scale": [0.12, 4, 0.12],
   "components": {"MeshRenderer": {"mesh": "Cube", "sharedMaterial": "Probe pole"}}},
  {"name": "Box A", "position": [-32, 10, 6], "rotation": [20, 30, 25], "scale": [3, 3, 3],
   "components": {"MeshRenderer": {"mesh": "Cube", "sharedMaterial": "Probe black"}}},
  {"name": "Box B", "position": [-27, 10, 12], "rotation": [-15, 10, 35], "scale": [3, 3, 3],
   "components": {"MeshRenderer": {"mesh": "Cube", "sharedMaterial": "Probe black"}}},
  {"name": "Canvas", "components": {
     "RectTransform": {}, "Canvas": {"renderMode": "ScreenSpaceOverlay"},
     "CanvasScaler": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720]}},
   "children": [{"name": "OptionsButton", "components": {
     "RectTransform": {"anchoredPosition": [-560, 320], "sizeDelta": [120, 40]},
     "Image": {"raycastTarget": true},
     "Button": {"onClickCalls": [{"target": "SettingsPanel", "component": "Settings", "method": "openSettingsMenu"}]}}}]}
]})";

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // x from the left, y from the top
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  int X(float fraction) const { return static_cast<int>(fraction * width); }
  int Y(float fraction) const { return static_cast<int>(fraction * height); }
};

Image Load(const fs::path& file) {
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 3);
  if (data) {
    image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
  }
  return image;
}

// Pixels of the sky band around the boxes whose blue lies between the boxes'
// (13) and the sky's (235): only an edge resolved from several samples mixes them.
int MixedEdgePixels(const Image& image) {
  int n = 0;
  for (int y = 0; y < image.Y(0.3f); ++y)
    for (int x = image.X(0.15f); x < image.X(0.45f); ++x) n += image.At(x, y)[2] > 40 && image.At(x, y)[2] < 210;
  return n;
}

struct Shadow {
  int deepest = 0;   // the most green the lit ground loses anywhere near the pole
  int shadowed = 0;  // ground pixels there darker by more than 30
};

// The ground right of the pole's foot, against the lit ground far to the left
// (a flat plane under a fixed sun: one colour wherever the sun reaches it).
// The grey pole itself is left out: the ground is green even in shadow.
Shadow PoleShadow(const Image& image) {
  const int lit = image.At(image.X(0.2f), image.Y(0.85f))[1];
  Shadow s;
  for (int y = image.Y(0.5f); y < image.Y(0.7f); ++y)
    for (int x = image.X(0.45f); x < image.X(0.75f); ++x) {
      const unsigned char* p = image.At(x, y);
      if (p[1] < p[0] + 20) continue;  // the pole
      s.deepest = std::max(s.deepest, lit - p[1]);
      s.shadowed += lit - p[1] > 30;
    }
  return s;
}

class SettingsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    dir = fs::temp_directory_path() / ("lh_settings_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    assets = dir / "assets";
    fs::copy(kAssets, assets, fs::copy_options::recursive);
    json list = json::parse(ReadFile(assets / "scenes.json"));
    list.at("scenes").push_back("Window probe");
    std::ofstream(assets / "scenes.json") << list.dump();
    std::ofstream(assets / "scenes/Window probe.json") << kProbeScene;
    fs::create_directories(assets / "resources/probe");
    std::ofstream(assets / "resources/probe/Probe ground.json")
        << R"({"type": "Material", "color": [0.4, 0.66, 0.3, 1], "shader": "Standard"})";
    std::ofstream(assets / "resources/probe/Probe pole.json")
        << R"({"type": "Material", "color": [0.6, 0.6, 0.6, 1], "shader": "Standard"})";
    std::ofstream(assets / "resources/probe/Probe black.json")
        << R"({"type": "Material", "color": [0.05, 0.05, 0.05, 1], "shader": "Unlit/UnlitAlphaWithFade"})";
  }
  void TearDown() override {
    if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
  }

  // Every stored key, as the menu writes them: no anti-aliasing, one cascade
  // (index 0) over the slider's longest distance, no waiting for the refresh.
  static json StoredSettings() {
    return {{"AntiAliasing", 0},
            {"QualityLevel", 3},
            {"Vsync", 0},
            {"ambientLight", 0.5},
            {"anisotropicFiltering", 1},
            {"blendWeights", 1},
            {"camClampAngle", 80.0},
            {"camMouseSensitivity", 120.0},
            {"camMoveSpeed", 10.0},
            {"camZoomSpeed", 25.0},
            {"shadowCascades", 0},
            {"shadowDistance", 150},
            {"shadowProjection", 1},
            {"textureQuality", 0},
            {"volume", 1.0}};
  }

  struct Outcome {
    int status = -1;
    std::string err;
    json dump;
    Image image;
  };

  Outcome Play(const std::vector<json>& script, const std::string& tag) {
    const fs::path data = dir / (tag + "-data");
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << StoredSettings().dump(2);
    const fs::path input = dir / (tag + ".jsonl");
    {
      std::ofstream in(input);
      for (const json& line : script) in << line.dump() << "\n";
    }
    const fs::path png = dir / (tag + ".png");
    const std::vector<std::string> args = {kBinary.string(),
                                           "--scene",
                                           "Window probe",
                                           "--frames",
                                           "12",
                                           "--size",
                                           "1280x720",
                                           "--input",
                                           input.string(),
                                           "--screenshot",
                                           png.string(),
                                           "--dump-state",
                                           (dir / (tag + ".json")).string(),
                                           "--data-dir",
                                           data.string(),
                                           "--assets",
                                           assets.string()};
    std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' ";
    for (const auto& a : args) command += Quote(a) + " ";
    command += ">/dev/null 2>" + Quote((dir / (tag + ".err")).string());
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(dir / (tag + ".err"));
    const std::string dump = ReadFile(dir / (tag + ".json"));
    r.dump = dump.empty() ? json::object() : json::parse(dump);
    r.image = Load(png);
    return r;
  }

  fs::path dir, assets;
};

TEST_F(SettingsWindow, AntiAliasingAndCascadesPickedInTheMenuChangeTheNextFrames) {
  const std::vector<json> clicks = {
      {{"frame", 2}, {"click", "Canvas/OptionsButton"}},
      {{"frame", 5}, {"click", In("Tabs/LightingTab")}},
      {{"frame", 8}, {"click", In("CloseButton")}},
  };
  std::vector<json> picks = clicks;
  picks.insert(picks.begin() + 1,
               json{{"frame", 4}, {"dropdown", In("General panel/AntiAliasing/Dropdown")}, {"value", 2}});
  picks.insert(picks.begin() + 3,
               json{{"frame", 6}, {"dropdown", In("Lighting panel/ShadowCascades/Dropdown")}, {"value", 2}});

  const Outcome kept = Play(clicks, "kept");
  const Outcome picked = Play(picks, "picked");
  for (const Outcome* r : {&kept, &picked}) {
    ASSERT_EQ(r->status, 0) << r->err;
    ASSERT_EQ(r->image.width, 1280) << r->err;
    ASSERT_EQ(r->image.height, 720);
    // Each run is one process that opens its window once at start and draws
    // into it until it exits: the screenshot is that window's back buffer at
    // the last frame, so whatever the picks changed reached it without a
    // restart of the game or a new window. The frame count shows the run went
    // on to the end after them.
    EXPECT_EQ(r->dump.at("frame"), 12);
    EXPECT_EQ(r->dump.at("timeScale"), 1) << "the menu is closed again";
  }
  EXPECT_EQ(kept.dump.at("graphics").at("antiAliasing"), 0);
  EXPECT_EQ(kept.dump.at("graphics").at("shadowCascades"), 1);
  EXPECT_EQ(picked.dump.at("graphics").at("antiAliasing"), 4);
  EXPECT_EQ(picked.dump.at("graphics").at("shadowCascades"), 4);
  EXPECT_EQ(picked.dump.at("prefs").at("AntiAliasing"), 4);
  EXPECT_EQ(picked.dump.at("prefs").at("shadowCascades"), 2);

  // Edges: with one sample a pixel is box or sky; resolved from four, the
  // pixels the boxes' slanted edges cross take colours in between.
  const int hardEdges = MixedEdgePixels(kept.image), softEdges = MixedEdgePixels(picked.image);
  EXPECT_EQ(hardEdges, 0) << "no anti-aliasing";
  EXPECT_GT(softEdges, 150) << "the edges of two boxes, some 600 pixels long, are mixed";

  // Shadow detail: one map over 150 m is too coarse for a 12 cm pole 10 m
  // ahead; with four, the nearest cascade covers 20 m and draws it whole
  // (a full shadow takes the sun's share of the light, well over a third of
  // the lit ground's green).
  const Shadow coarse = PoleShadow(kept.image), sharp = PoleShadow(picked.image);
  EXPECT_GT(sharp.deepest, 80) << "a full shadow";
  EXPECT_GT(sharp.shadowed, 60) << "the pole's shadow, some 150 pixels long";
  EXPECT_LT(coarse.deepest, sharp.deepest / 2) << "one map loses the thin shadow or blurs it away";
  EXPECT_LT(coarse.shadowed, sharp.shadowed / 4);
  RecordProperty("mixedEdgePixels", std::to_string(hardEdges) + " -> " + std::to_string(softEdges));
  RecordProperty("poleShadow", std::to_string(coarse.deepest) + "/" + std::to_string(coarse.shadowed) + " -> " +
                                   std::to_string(sharp.deepest) + "/" + std::to_string(sharp.shadowed));
}

}  // namespace
