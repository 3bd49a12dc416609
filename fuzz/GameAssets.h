#pragma once

// What the targets that run the game's own content share: the registry of
// every game and engine type, and a copy of the game's assets folder in the
// process's scratch folder, made once, for a target to change one file of.

#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "app/Modes.h"
#include "engine/core/TypeRegistry.h"

namespace lh::fuzz {

inline const TypeRegistry& GameTypes() {
  static TypeRegistry types;
  static const bool registered = (app::RegisterAllTypes(types), true);
  (void)registered;
  return types;
}

// ScratchRoot()/<name>/assets: the whole of the game's assets, copied on the
// first call of this process.
inline std::filesystem::path CopyOfGameAssets(const std::string& name) {
  const std::filesystem::path dir = ScratchRoot() / name / "assets";
  if (!std::filesystem::exists(dir)) {
    std::filesystem::create_directories(dir.parent_path());
    std::filesystem::copy(LINEHOLD_SOURCE_ASSETS, dir, std::filesystem::copy_options::recursive);
  }
  return dir;
}

}  // namespace lh::fuzz
