#include "defence/units/TargetSeeker.h"

namespace Game::Scripts {

void TargetSeeker::Describe(lh::TypeBuilder<TargetSeeker>& t) { t.Name("TargetSeeker"); }

}  // namespace Game::Scripts
