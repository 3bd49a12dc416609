#pragma once

#include "engine/core/TypeInfo.h"

namespace lh {

// Where text sits in its rectangle, and where a layout group puts its cells.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

template <>
struct EnumTraits<TextAnchor> {
  static constexpr EnumEntry entries[] = {
      {"UpperLeft", 0},   {"UpperCenter", 1}, {"UpperRight", 2},  {"MiddleLeft", 3}, {"MiddleCenter", 4},
      {"MiddleRight", 5}, {"LowerLeft", 6},   {"LowerCenter", 7}, {"LowerRight", 8},
  };
};

}  // namespace lh
