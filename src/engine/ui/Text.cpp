/*
 * Stores a label's string first, then traces it if the object belongs to a world that is tracing.
 */
#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace lh {

void Text::SetText(const std::string& value) {
  if (value == text) return;
  text = value;
  if (World* world = gameObject().GetWorld(); world && world->Tracing())
    world->Trace("text", {{"path", gameObject().Path()}, {"text", text}});
}

}  // namespace lh
