#pragma once

namespace lh {

// Shared by the World's source files (World.cpp, WorldDestroy.cpp, WorldRoutines.cpp).

// Slack for comparing times built up from float frame steps: a step or deadline
// that lands within this is due now, not a frame later.
inline constexpr double kFixedStepEpsilon = 1e-9;

}  // namespace lh
