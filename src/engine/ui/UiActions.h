#pragma once

#include <optional>
#include <string>

#include "engine/input/ScriptedInput.h"

namespace lh {

class World;

// Does a scripted widget action the way a player could: the active object at
// action.path (FindByPath) must carry a Button to click, a Dropdown to pick
// option `value` of, or a Slider to set to `value` (the slider clamps it),
// and the widget must be interactable (enabled, its own flag, no canvas group
// above saying otherwise). Returns why the action was refused, naming the
// path ("no active, interactable button at \"Canvas/X\""), or nothing once it
// is done. A refused action changes nothing.
std::optional<std::string> ApplyUiAction(World& world, const UiAction& action);

}  // namespace lh
