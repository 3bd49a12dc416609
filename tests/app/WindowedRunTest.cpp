// The game in a real window (under a virtual X server): the binary draws the
// defence scene and its HUD and writes the last frame as a PNG. Without a
// display the window is refused, unless the off-screen driver is asked for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

const fs::path kBinary = fs::path(LINEHOLD_BINARY_DIR) / "linehold";

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // x from the left, y from the top
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  // Pixels within tolerance of a colour inside a box given in fractions of the image.
  int Count(int r, int g, int b, int tolerance, float x0 = 0, float y0 = 0, float x1 = 1, float y1 = 1) const {
    int n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
      for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
        const unsigned char* p = At(x, y);
        if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) ++n;
      }
    return n;
  }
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

// Runs the windowed binary under xvfb-run; returns its exit status.
int RunWindowed(const std::string& args, const fs::path& log) {
  const std::string command =
      "xvfb-run -a -s '-screen 0 1280x720x24' '" + kBinary.string() + "' " + args + " >'" + log.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  return WEXITSTATUS(raw);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the windowed binary with no display and no video driver chosen, after
// `env` (such as "SDL_VIDEODRIVER=offscreen"); returns its exit status.
int RunWithoutDisplay(const std::string& env, const std::string& args, const fs::path& log) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " '" + kBinary.string() +
                              "' " + args + " >'" + log.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lh_windowed_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string DataDir() const { return "--data-dir '" + (dir_ / "data").string() + "'"; }
  fs::path dir_;
};

class WindowedRun : public ScratchDir {
 protected:
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    ScratchDir::SetUp();
  }
};

using WithoutDisplay = ScratchDir;

// SDL would fall back to its off-screen driver: a game nobody sees, running
// at full speed, that exits 0 even with --screenshot.
TEST_F(WithoutDisplay, TheWindowIsRefusedWithItsCause) {
  const fs::path png = dir_ / "shot.png";
  const int status = RunWithoutDisplay(
      "", "--scene Defence --frames 30 --screenshot '" + png.string() + "' " + DataDir(), dir_ / "log.txt");
  const std::string log = ReadAll(dir_ / "log.txt");
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find("linehold: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set): SDL "
                     "fell back to its \"offscreen\" video driver, which nobody can see; run with --headless, or set "
                     "SDL_VIDEODRIVER=offscreen to draw off screen on purpose\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(WithoutDisplay, TheOffScreenDriverAskedForByNameDraws) {
  const fs::path png = dir_ / "shot.png";
  const int status = RunWithoutDisplay(
      "SDL_VIDEODRIVER=offscreen",
      "--scene Defence --frames 30 --size 320x200 --screenshot '" + png.string() + "' " + DataDir(), dir_ / "log.txt");
  const std::string log = ReadAll(dir_ / "log.txt");
  if (status == 1 && log.find("OpenGL") != std::string::npos) GTEST_SKIP() << "no off-screen OpenGL: " << log;
  ASSERT_EQ(status, 0) << log;
  const Image image = Load(png);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_GT(image.Count(255, 199, 51, 14, 0.2f, 0.0f, 0.45f, 0.2f), 20) << "the level badge of the HUD";
}

TEST_F(WithoutDisplay, AScreenshotWithoutAFrameIsAnError) {
  const fs::path png = dir_ / "shot.png";
  const int status = RunWithoutDisplay("SDL_VIDEODRIVER=offscreen",
                                       "--scene Defence --frames 0 --screenshot '" + png.string() + "' " + DataDir(),
                                       dir_ / "log.txt");
  const std::string log = ReadAll(dir_ / "log.txt");
  if (status == 1 && log.find("OpenGL") != std::string::npos) GTEST_SKIP() << "no off-screen OpenGL: " << log;
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find("linehold: " + png.string() + ": no frame was drawn to take a screenshot of\n"), std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(png));
}

// A drawn frame's statistics split it into the step, drawing and the swap,
// which together stay within the whole frame.
TEST_F(WindowedRun, FrameStatsSplitEachDrawnFrame) {
  const fs::path stats = dir_ / "stats.csv";
  const int status = RunWindowed("--scene Defence --frames 30 " + DataDir() + " --frame-stats '" + stats.string() + "'",
                                 dir_ / "log.txt");
  ASSERT_EQ(status, 0) << ReadAll(dir_ / "log.txt");
  std::istringstream in(ReadAll(stats));
  std::string line;
  std::getline(in, line);  // the header
  int rows = 0;
  double drawing = 0;
  for (; std::getline(in, line); ++rows) {
    SCOPED_TRACE(line);
    long frame = 0;
    double interval = -1, whole = -1, step = -1, draw = -1, swap = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%ld,%lf,%lf,%lf,%lf,%lf", &frame, &interval, &whole, &step, &draw, &swap), 6);
    EXPECT_GE(step, 0);
    EXPECT_GE(swap, 0);
    EXPECT_GE(whole + 0.005, step + draw + swap);
    drawing += draw;
  }
  EXPECT_EQ(rows, 30);
  EXPECT_GT(drawing, 0) << "a window draws its frames, and that takes time";
}

// A window's start-up splits the shell's opening into the window, the
// renderer's shaders, the UI and the sound, and the first frame into its
// step, drawing and swap; the stages follow on without gaps.
TEST_F(WindowedRun, StartupStatsSplitTheWindowAndTheFirstFrame) {
  const fs::path stats = dir_ / "startup.csv";
  const int status =
      RunWindowed("--frames 2 " + DataDir() + " --startup-stats '" + stats.string() + "'", dir_ / "log.txt");
  ASSERT_EQ(status, 0) << ReadAll(dir_ / "log.txt");
  std::istringstream in(ReadAll(stats));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "stage,at_ms,took_ms");
  std::vector<std::string> stages;
  double previousAt = 0, drawing = 0;
  while (std::getline(in, line)) {
    SCOPED_TRACE(line);
    char stage[64] = {};
    double at = -1, took = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%63[^,],%lf,%lf", stage, &at, &took), 3);
    stages.emplace_back(stage);
    EXPECT_GE(took, 0);
    EXPECT_NEAR(at, previousAt + took, 0.002);
    previousAt = at;
    if (stages.back() == "first_draw") drawing = took;
  }
  const std::vector<std::string> expected = {"before_start", "assets_indexed", "game_made",    "window_opened",
                                             "shaders_compiled", "ui_ready",   "audio_opened", "scene_loaded",
                                             "first_step",   "first_draw",     "first_swap"};
  EXPECT_EQ(stages, expected);
  EXPECT_GT(drawing, 0) << "the first frame is drawn, and that takes time";
}

// Level 1 with its stroke half drawn (it starts at frame 60): the field, the
// king, the soldiers appearing on the line, the line itself and the HUD.
TEST_F(WindowedRun, DefenceScreenshotShowsTheFieldTheStrokeAndTheHud) {
  const fs::path script = dir_ / "stroke.jsonl";
  {
    std::ofstream out(script);
    out << R"({"frame":60,"touch":"began","world":[-2.05,0,1.45]})"
        << "\n";
    for (int i = 1; i <= 10; ++i)
      out << R"({"frame":)" << 60 + i << R"(,"touch":"moved","world":[)" << -2.05 + 0.25 * i << R"(,0,1.45]})"
          << "\n";
  }
  const fs::path png = dir_ / "shot.png";
  const int status =
      RunWindowed("--scene Defence --frames 70 --input '" + script.string() + "' --screenshot '" + png.string() +
                      "' --data-dir '" + (dir_ / "data").string() + "'",  // level 1, whatever the player reached
                  dir_ / "log.txt");
  ASSERT_EQ(status, 0) << ReadAll(dir_ / "log.txt");
  const Image image = Load(png);
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);

  // Not one flat colour: sky, two grass tones, shadows and figures each cover real areas.
  std::map<int, int> colours;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    ++colours[(image.rgb[i] / 16) * 256 + (image.rgb[i + 1] / 16) * 16 + image.rgb[i + 2] / 16];
  int large = 0;
  for (const auto& [colour, count] : colours)
    if (count > image.width * image.height / 200) ++large;
  EXPECT_GE(large, 4) << "expected the sky, the grass tiles and shadows";

  // The HUD: the gold badge of the current level at the top left of the bar,
  // the counter's blue soldier icon at the bottom centre, its white number.
  EXPECT_GT(image.Count(255, 199, 51, 14, 0.25f, 0.0f, 0.4f, 0.15f), 400) << "level badge";
  EXPECT_GT(image.Count(77, 140, 255, 14, 0.38f, 0.8f, 0.5f, 1.0f), 300) << "counter icon";
  EXPECT_GT(image.Count(255, 255, 255, 10, 0.5f, 0.8f, 0.62f, 1.0f), 150) << "counter number";
  // The stroke being drawn: a white ribbon on the grass in front of the king
  // (the camera frames all of level 1 between the HUD's bands, so the ribbon
  // is a short one just below the middle), away from the HUD's white text.
  EXPECT_GT(image.Count(255, 255, 255, 24, 0.44f, 0.52f, 0.56f, 0.62f), 120) << "the drawn line";
}

}  // namespace
