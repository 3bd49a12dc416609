// The placement levels' shared "Level data" file among the game's real
// templates, scenes and resources, checked the way --check-assets checks it and
// loaded the way a placement scene loads it. Every problem is one message that
// names its file; the loader takes the file or throws an AssetError naming it;
// and what the check refuses, the loader refuses too: a level that the check
// turns away must never reach a game (a formation sized in the millions, a
// budget that overflows).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "GameAssets.h"
#include "app/Modes.h"
#include "engine/assets/AssetDatabase.h"
#include "placement/battle/LevelData.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lh::fuzz::SilenceLog();
  static const fs::path dir = lh::fuzz::CopyOfGameAssets("leveldata");
  const fs::path file = dir / "resources" / "placement" / "Level data.json";
  lh::fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));

  bool checkRefused = false;
  {
    lh::AssetDatabase assets(dir, lh::fuzz::GameTypes());
    app::AddContentChecks(assets);
    const std::string name = assets.DisplayName(file);
    for (const std::string& problem : assets.CheckAll()) {
      lh::fuzz::Explain(problem);
      lh::fuzz::Require(problem.starts_with("assets/"), "a problem names the file it is about");
      if (problem.starts_with(name)) checkRefused = true;
    }
  }
  lh::AssetDatabase assets(dir, lh::fuzz::GameTypes());
  app::AddContentChecks(assets);
  bool loaded = false;
  try {
    loaded = assets.LoadResource<LevelData>(LevelData::kResourceName) != nullptr;
  } catch (const lh::AssetError& e) {
    lh::fuzz::Explain(e.what());
    lh::fuzz::Require(std::string_view(e.what()).starts_with("assets/"), "a refused level data names its file");
  }
  lh::fuzz::Require(!(checkRefused && loaded), "the loader takes a level data the check refuses");
  return 0;
}
