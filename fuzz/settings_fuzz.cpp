// The stored settings file: whatever bytes are on disk, loading never fails.
// A file the store takes reads back, after a write of its own, as exactly the
// values it loaded; a file it refuses, whole or for some of its keys, is kept
// aside byte for byte, never lost (the keys it could read stay in the store).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "FuzzSupport.h"
#include "engine/prefs/Prefs.h"

namespace {
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Floats by their bits: the store promises bit-exact round trips, -0 included.
bool SameEntries(const lh::Prefs& a, const lh::Prefs& b) {
  const auto x = a.Entries();
  const auto y = b.Entries();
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
  if (fs::exists(file)) {
    lh::fuzz::Require(!fs::exists(dir / "prefs.json.damaged"), "a file taken as it is is not also kept aside");
  } else {
    lh::fuzz::Require(ReadAll(dir / "prefs.json.damaged") == bytes, "a refused file is kept aside byte for byte");
  }

  // One change makes the store write everything it holds; the next load must
  // see exactly that.
  loaded.SetInt("fuzz.written", 1);
  loaded.Flush();
  lh::fuzz::Require(loaded.IsPersistent(), "the write succeeds");
  lh::fuzz::Require(!fs::exists(dir / "prefs.json.tmp"), "a finished write leaves no temporary file");
  lh::Prefs reread(file);
  lh::fuzz::Require(fs::exists(file), "the store's own file is never refused");
  lh::fuzz::Require(SameEntries(loaded, reread), "what the store writes reads back as the same values");
  return 0;
}
