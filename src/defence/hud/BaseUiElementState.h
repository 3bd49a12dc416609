#pragma once

#include "engine/core/TypeInfo.h"

namespace Game {

// The values of a HUD widget's integer animation parameter "State": what its
// animation controller plays next.
enum class BaseUiElementState {
  DISAPPEAR_WITHOUT_ANIMATION = 0,  // hidden at once
  SHOW = 1,                         // appear animation, ends visible
  HIDE = 2,                         // disappear animation, ends hidden
  APPEAR_WITHOUT_ANIMATION = 3,     // visible at once
};

}  // namespace Game

template <>
struct lh::EnumTraits<Game::BaseUiElementState> {
  static constexpr lh::EnumEntry entries[] = {
      {"DISAPPEAR_WITHOUT_ANIMATION", 0}, {"SHOW", 1}, {"HIDE", 2}, {"APPEAR_WITHOUT_ANIMATION", 3}};
};
