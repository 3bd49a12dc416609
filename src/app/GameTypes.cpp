#include "app/GameTypes.h"

namespace lh {

// The game's types are not registered here yet: until the game provides its
// own RegisterGameTypes, scenes can use the engine's and the app's types only.
void RegisterGameTypes(TypeRegistry&) {}

}  // namespace lh
