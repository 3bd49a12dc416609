/*
 * Hands over the queued frame, then clears what the move left.
 */
#include "engine/input/ManualInput.h"

#include <utility>

namespace lh {

void ManualInput::Poll(int /*frame*/, InputFrame& out) {
  out = std::move(next_);
  next_.Clear();
}

}  // namespace lh
