// The input script (--input): any text either parses or is refused with a
// ScriptError that names the file and line; a parsed script then plays to its
// end without faults, whatever the projector and the UI make of its lines.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lh::fuzz::SilenceLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<lh::ScriptedInput> script;
  try {
    script.emplace(text, "fuzz.jsonl");
  } catch (const lh::ScriptError& e) {
    lh::fuzz::Explain(e.what());
    lh::fuzz::Require(std::string_view(e.what()).starts_with("fuzz.jsonl:"), "a script error names the file");
    return 0;
  }

  // Every other world point is out of sight, so both paths of a "world" line run.
  int projections = 0;
  script->SetProjector([&projections](Vec3 p) -> std::optional<Vec2> {
    if (++projections % 2 == 0) return std::nullopt;
    return Vec2{p.x, p.z};
  });
  script->SetUiActionHandler([](const lh::UiAction& action) {
    lh::fuzz::Require(!action.where.empty(), "a widget action names its line");
  });

  // Frame by frame over the first frames (where presses and releases split
  // across frames), then straight to the last frame: a script that starts
  // at frame two billion must not cost two billion polls.
  const int last = script->LastFrame();
  int frame = 1;
  for (; frame <= last && frame <= 64; ++frame) {
    lh::InputFrame out;
    script->Poll(frame, out);
  }
  if (frame <= last) {
    lh::InputFrame out;
    script->Poll(last, out);
  }
  lh::fuzz::Require(script->Finished(), "every line is applied by the script's last frame");
  if (last < INT_MAX) {
    lh::InputFrame out;
    script->Poll(last + 1, out);  // the releases of a press-and-release on the last frame
  }
  return 0;
}
