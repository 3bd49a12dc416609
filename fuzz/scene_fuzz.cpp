// One scene file among the game's real templates and resources: it is either
// refused with an AssetError before the world is touched, or it loads into a
// world with every engine system of a headless run and plays a few frames.
// Game code may refuse what it finds with an exception (the harness reports
// those as errors in a frame); it must not crash, leak or hang.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "FuzzSupport.h"
#include "GameAssets.h"
#include "app/Modes.h"
#include "app/Options.h"
#include "app/Systems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace {
namespace fs = std::filesystem;

constexpr int kFrames = 5;

// A copy of the game's templates and resources with a one-scene list, made
// once per process; only the scene file changes from input to input.
const fs::path& AssetsDir() {
  static const fs::path dir = [] {
    const fs::path d = lh::fuzz::ScratchRoot() / "scene" / "assets";
    const fs::path source = LINEHOLD_SOURCE_ASSETS;
    fs::create_directories(d / "scenes");
    fs::copy(source / "templates", d / "templates", fs::copy_options::recursive);
    fs::copy(source / "resources", d / "resources", fs::copy_options::recursive);
    lh::fuzz::WriteFile(d / "scenes.json", R"({"scenes": ["Fuzz"]})");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lh::fuzz::SilenceLog();
  const fs::path& dir = AssetsDir();
  lh::fuzz::WriteFile(dir / "scenes" / "Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
  // A fresh data folder, so stored progress from one input never steers the next.
  const fs::path dataDir = lh::fuzz::ScratchRoot() / "scene" / "data";
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir);

  lh::AssetDatabase assets(dir, lh::fuzz::GameTypes());
  app::Options options;
  options.headless = true;
  options.dataDir = dataDir.string();
  {
    lh::World world(options.seed);
    world.SetScreenSize(options.width, options.height);
    assets.Attach(world);
    {
      app::Systems systems(world, assets, options, nullptr);
      bool loaded = false;
      try {
        assets.LoadSceneNow(world, "Fuzz");
        loaded = true;
      } catch (const lh::AssetError& e) {
        // The scene, or a template it uses with bad overrides.
        lh::fuzz::Explain(e.what());
        lh::fuzz::Require(std::string_view(e.what()).starts_with("assets/"), "a refused scene names a file");
      }
      try {
        for (int frame = 0; loaded && frame < kFrames && !systems.QuitRequested(); ++frame) world.Step(options.dt);
      } catch (const std::exception& e) {
        // Refused by game code in a frame: reported by the harness, not a fault.
        lh::fuzz::Explain(e.what());
      }
    }
    world.RemoveSystem(&assets);
  }
  return 0;
}
