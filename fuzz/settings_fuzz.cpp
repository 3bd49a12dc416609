// The stored settings file: whatever bytes are on disk, loading never fails.
// A file the store takes is left as it is and reads back, after a write of
// its own, as exactly the values it loaded; a file it refuses, whole or for
// some of its keys, is kept aside byte for byte, never lost, and every key the
// salvage scan can read of it is in the store and already back on disk.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "FuzzSupport.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SettingsSalvage.h"

namespace {
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Floats by their bits: the store promises bit-exact round trips, -0 included.
bool SameEntries(const std::vector<std::pair<std::string, lh::Prefs::Value>>& x,
                 const std::vector<std::pair<std::string, lh::Prefs::Value>>& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].first != y[i].first || x[i].second.index() != y[i].second.index()) return false;
    if (const int* v = std::get_if<int>(&x[i].second)) {
      if (*v != std::get<int>(y[i].second)) return false;
    } else if (std::bit_cast<std::uint32_t>(std::get<float>(x[i].second)) !=
               std::bit_cast<std::uint32_t>(std::get<float>(y[i].second))) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lh::fuzz::SilenceLog();
  const fs::path dir = lh::fuzz::ScratchRoot() / "settings";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.json";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lh::fuzz::WriteFile(file, bytes);

  lh::Prefs loaded(file);
  lh::fuzz::Require(loaded.IsPersistent(), "a file in a writable folder leaves the store persistent");
  const bool refused = fs::exists(dir / "prefs.json.damaged");
  if (!refused) {
    lh::fuzz::Require(ReadAll(file) == bytes, "a file taken as it is is left as it is");
  } else {
    lh::fuzz::Require(ReadAll(dir / "prefs.json.damaged") == bytes, "a refused file is kept aside byte for byte");
    const lh::SalvagedSettings salvaged = lh::SalvageSettings(bytes);
    const std::vector<std::pair<std::string, lh::Prefs::Value>> readable(salvaged.kept.begin(), salvaged.kept.end());
    lh::fuzz::Require(SameEntries(loaded.Entries(), readable),
                      "every key the salvage reads of a refused file is kept, and nothing else");
    if (!readable.empty()) {
      lh::fuzz::Require(fs::exists(file), "the kept keys are back on disk before the first save");
      lh::fuzz::Require(SameEntries(lh::Prefs(file).Entries(), readable), "the kept keys are back on disk whole");
    }
  }

  // One change makes the store write everything it holds; the next load must
  // see exactly that.
  loaded.SetInt("fuzz.written", 1);
  loaded.Flush();
  lh::fuzz::Require(loaded.IsPersistent(), "the write succeeds");
  lh::fuzz::Require(!fs::exists(dir / "prefs.json.tmp"), "a finished write leaves no temporary file");
  lh::Prefs reread(file);
  lh::fuzz::Require(fs::exists(file), "the store's own file is never refused");
  lh::fuzz::Require(fs::exists(dir / "prefs.json.damaged") == refused && !fs::exists(dir / "prefs.json.damaged-2"),
                    "the store's own file is never set aside");
  lh::fuzz::Require(SameEntries(loaded.Entries(), reread.Entries()),
                    "what the store writes reads back as the same values");
  return 0;
}
