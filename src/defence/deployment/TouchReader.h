#pragma once

#include <optional>

#include "engine/input/Input.h"

namespace lh {
class World;
}

namespace Game::Scripts {

// The pointer defence mode reads: the first touch, or on a desktop without
// touches the left mouse button as a touch (finger -1): pressed = began,
// held = moved, released = ended. None when neither is down this frame.
// Input never gives a button or finger two changes in one frame, so a quick
// tap or click reads Began and then, the frame after, Ended.
std::optional<lh::Touch> FirstTouch(lh::World& world);

// True while at least one finger (or the left mouse button) is on the screen.
bool AnyTouch(lh::World& world);

}  // namespace Game::Scripts
