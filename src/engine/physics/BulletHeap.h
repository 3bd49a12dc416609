#pragma once

namespace lh {

// Internal to the physics module. Sends every allocation of the physics
// engine (shapes, bodies, broadphase proxies and tree nodes, contact
// manifolds, its growing arrays) to the engine's recycled blocks, so bodies
// made and dropped in a battle (arrows, units woken from a pool) reuse the
// memory of earlier ones. Called by the first physics world before anything
// of the physics engine is made; later calls do nothing.
void UseRecycledMemoryForBullet();

}  // namespace lh
