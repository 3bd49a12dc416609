#include "engine/core/Routine.h"

#include "engine/core/RecycledMemory.h"

namespace lh {

// Frames are recycled by size with the engine's other short-lived blocks, so a
// routine started mid-battle (a death sequence, an arrow's shot) reuses the
// frame of one that ended.
void* Routine::AllocateFrame(std::size_t size) { return AllocateRecycled(size); }

void Routine::FreeFrame(void* frame, std::size_t size) noexcept { FreeRecycled(frame, size); }

}  // namespace lh
