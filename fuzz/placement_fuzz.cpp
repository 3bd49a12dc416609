// A placement level played with whatever "Level data" the input is: the game's
// real assets with that file, the first level's scene (Meadow) loaded as the
// menu would load it, seven troops placed on the grid the way the level-one
// winning script places them, Start pressed and the battle stepped for ten game
// seconds. A file the loader refuses is an AssetError naming the file; game code
// may refuse what it finds with an exception (the harness reports those as
// errors in a frame); nothing may crash, overflow (the sanitizer build aborts on
// it) or hang (libFuzzer's timeout), however large the numbers in the file.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "FuzzSupport.h"
#include "GameAssets.h"
#include "app/Modes.h"
#include "app/Options.h"
#include "app/Systems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"

namespace {
namespace fs = std::filesystem;

// Seven taps on the grid and the start button (tests/scenarios/placement_level1_win.jsonl).
constexpr std::string_view kScript = R"({"frame":20,"touch":"began","world":[3,0,-3]}
{"frame":20,"touch":"ended","world":[3,0,-3]}
{"frame":22,"touch":"began","world":[3,0,-1]}
{"frame":22,"touch":"ended","world":[3,0,-1]}
{"frame":24,"touch":"began","world":[3,0,1]}
{"frame":24,"touch":"ended","world":[3,0,1]}
{"frame":26,"touch":"began","world":[3,0,3]}
{"frame":26,"touch":"ended","world":[3,0,3]}
{"frame":28,"touch":"began","world":[5,0,-1]}
{"frame":28,"touch":"ended","world":[5,0,-1]}
{"frame":30,"touch":"began","world":[5,0,1]}
{"frame":30,"touch":"ended","world":[5,0,1]}
{"frame":32,"touch":"began","world":[5,0,3]}
{"frame":32,"touch":"ended","world":[5,0,3]}
{"frame":40,"click":"Canvas/Buttons/StartButton"}
)";
constexpr int kFrames = 40 + 10 * 30;  // ten game seconds of battle at 1/30 s a frame
constexpr float kFrameTime = 1.0f / 30.0f;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lh::fuzz::SilenceLog();
  static const fs::path dir = lh::fuzz::CopyOfGameAssets("placement");
  lh::fuzz::WriteFile(dir / "resources" / "placement" / "Level data.json",
                      std::string_view(reinterpret_cast<const char*>(data), size));
  // A fresh data folder: level one, nothing won, whatever the last input did.
  const fs::path dataDir = lh::fuzz::ScratchRoot() / "placement" / "data";
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir);

  lh::AssetDatabase assets(dir, lh::fuzz::GameTypes());
  app::AddContentChecks(assets);
  app::Options options;
  options.headless = true;
  options.dt = kFrameTime;
  options.dataDir = dataDir.string();
  lh::ScriptedInput script(kScript, "placement fuzz script");
  {
    lh::World world(options.seed);
    world.SetScreenSize(options.width, options.height);
    assets.Attach(world);
    {
      app::Systems systems(world, assets, options, &script);
      script.SetProjector([&systems](Vec3 p) { return systems.Project(p); });
      script.SetUiActionHandler([&systems](const lh::UiAction& a) { systems.HandleUiAction(a); });
      bool loaded = false;
      try {
        assets.LoadSceneNow(world, "Meadow");
        loaded = true;
      } catch (const lh::AssetError& e) {
        lh::fuzz::Explain(e.what());
        lh::fuzz::Require(std::string_view(e.what()).starts_with("assets/"), "a refused level names a file");
      }
      try {
        int frame = 0;
        for (; loaded && frame < kFrames && !systems.QuitRequested(); ++frame) world.Step(options.dt);
        lh::fuzz::Explain("frames " + std::to_string(frame) + " objects " + std::to_string(world.ObjectCount()));
      } catch (const std::exception& e) {
        // Refused by game code in a frame: reported by the harness, not a fault.
        lh::fuzz::Explain(e.what());
      }
      script.SetProjector(nullptr);
      script.SetUiActionHandler(nullptr);
    }
    world.RemoveSystem(&assets);
  }
  return 0;
}
