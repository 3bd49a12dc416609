// The game in a real window (under a virtual X server): the binary draws the
// scene and its UI and writes the last frame as a PNG.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

const fs::path kBinary = fs::path(LINEHOLD_BINARY_DIR) / "linehold";
const fs::path kSource = LINEHOLD_SOURCE_DIR;

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned char At(int x, int y, int c) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]; }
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

TEST(WindowedRun, ScreenshotShowsTheSceneAndItsHud) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir = fs::temp_directory_path() / ("lh_windowed_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path png = dir / "shot.png";
  ASSERT_EQ(RunWindowed("--scene Demo --frames 10 --size 640x360 --screenshot '" + png.string() + "'", dir / "log.txt"),
            0);
  const Image image = Load(png);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 360);

  // Not one flat colour: the background plus widgets covering real areas.
  std::map<int, int> colours;
  int white = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int r = image.At(x, y, 0), g = image.At(x, y, 1), b = image.At(x, y, 2);
      ++colours[(r / 16) * 256 + (g / 16) * 16 + b / 16];
      if (r > 235 && g > 235 && b > 235) ++white;  // the HUD's white text
    }
  int large = 0;
  for (const auto& [colour, count] : colours)
    if (count > image.width * image.height / 200) ++large;
  EXPECT_GE(large, 3) << "expected the background and at least two widget colours";
  EXPECT_GT(white, 200) << "expected the HUD's text";
  fs::remove_all(dir);
}

}  // namespace
