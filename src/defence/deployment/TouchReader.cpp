/*
 * Reduces real touches and the left mouse button to one optional touch, so that callers handle a
 * single pointer.
 */
#include "defence/deployment/TouchReader.h"

#include "engine/core/World.h"

namespace Game::Scripts {

std::optional<lh::Touch> FirstTouch(lh::World& world) {
  lh::Input* input = lh::Input::Find(world);
  if (!input) return std::nullopt;
  if (input->touchCount() > 0) return input->GetTouch(0);
  lh::Touch mouse;
  mouse.fingerId = -1;
  mouse.position = input->mousePosition();
  // The press is tested before the held state, so a frame that reports both reads as Began, not
  // Moved.
  if (input->GetMouseButtonDown(0))
    mouse.phase = lh::TouchPhase::Began;
  else if (input->GetMouseButtonUp(0))
    mouse.phase = lh::TouchPhase::Ended;
  else if (input->GetMouseButton(0))
    mouse.phase = lh::TouchPhase::Moved;
  else
    return std::nullopt;
  return mouse;
}

bool AnyTouch(lh::World& world) { return FirstTouch(world).has_value(); }

}  // namespace Game::Scripts
