// A whole assets folder in one input, checked the way --check-assets checks
// it: every file loads or is reported, every mode's content rules run, and
// every problem is one message that names the file it is about.
//
// The input is a list of files, each a relative path and its contents, each
// ended by a NUL byte (the last contents may run to the end of the input):
//
//   scenes.json\0{"scenes":["Menu"]}\0scenes/Menu.json\0{"objects":[]}\0
//
// Paths that would leave the folder ("..", absolute paths), and entries past
// the limits below, are skipped, so every input stays a small folder inside
// the scratch folder. pack_assets.py turns a real folder into an input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "GameAssets.h"
#include "app/Modes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TypeRegistry.h"

namespace {
namespace fs = std::filesystem;

constexpr std::size_t kMaxFiles = 256;      // the game's own folder has about 130
constexpr std::size_t kMaxPathBytes = 200;  // well inside every file system's limit
constexpr int kMaxDepth = 8;

// A path the unpacker may write: relative, every part a plain name.
bool SafePath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes || path.front() == '/') return false;
  int depth = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (++depth > kMaxDepth) return false;
    start = end + 1;
  }
  return true;
}

void Unpack(std::string_view input, const fs::path& dir) {
  std::size_t files = 0;
  std::size_t pos = 0;
  while (pos < input.size() && files < kMaxFiles) {
    const std::size_t pathEnd = input.find('\0', pos);
    if (pathEnd == std::string_view::npos) return;  // a path with no contents
    const std::string_view path = input.substr(pos, pathEnd - pos);
    std::size_t contentsEnd = input.find('\0', pathEnd + 1);
    if (contentsEnd == std::string_view::npos) contentsEnd = input.size();
    const std::string_view contents = input.substr(pathEnd + 1, contentsEnd - pathEnd - 1);
    pos = contentsEnd + 1;
    if (!SafePath(path)) continue;
    const fs::path file = dir / fs::path(std::string(path));
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // A path whose folder is already a file (or the other way round) is
    // skipped: the folder holds what came first.
    if (ec || fs::is_directory(file, ec)) continue;
    lh::fuzz::WriteFile(file, contents);
    ++files;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lh::fuzz::SilenceLog();
  const fs::path dir = lh::fuzz::ScratchRoot() / "assets";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  Unpack(std::string_view(reinterpret_cast<const char*>(data), size), dir);

  lh::AssetDatabase assets(dir, lh::fuzz::GameTypes());
  app::AddContentChecks(assets);
  const std::vector<std::string> problems = assets.CheckAll();
  for (const std::string& problem : problems) {
    lh::fuzz::Explain(problem);
    lh::fuzz::Require(problem.starts_with("assets"), "every problem names the file it is about");
  }
  return 0;
}
