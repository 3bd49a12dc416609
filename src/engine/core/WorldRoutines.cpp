// World members that run routines: started by components, resumed each frame once their wait is over.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "engine/core/World.h"
#include "engine/core/WorldInternal.h"

namespace lh {

// Runs the routine up to its first wait before returning. An empty routine gives 0. Release hands
// the coroutine frame to the state, and FreeRoutine later destroys it.
RoutineId World::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  std::unique_ptr<RoutineState> state;
  if (spareRoutineStates_.empty()) {
    state = std::make_unique<RoutineState>();
  } else {
    state = std::move(spareRoutineStates_.back());
    spareRoutineStates_.pop_back();
  }
  state->id = nextRoutineId_++;
  state->owner = owner.Handle();
  state->time = &time_;
  state->waitCounter = &waitCounter_;
  state->root = h;
  state->leaf = h;
  h.promise().state = state.get();
  RoutineState* raw = state.get();
  routines_.push_back(std::move(state));
  Resume(*raw);
  // raw still points at a live object when the routine has already finished, since FreeRoutine
  // moves the state to the spare list; its fields are reset by then.
  return raw->id;
}

void World::Resume(RoutineState& r) {
  // While this is set, stopping only marks the routine as cancelled: a coroutine's frame may be
  // destroyed only while it is suspended.
  r.running = true;
  r.wait = WaitKind::None;
  // A nested step that begins or ends hands over to the next coroutine of the
  // chain; run it before anything else, as one resumption.
  do {
    r.handoff = false;
    r.leaf.resume();
  } while (r.handoff);
  r.running = false;
  auto root = Routine::Handle::from_address(r.root.address());
  // Copied out first because the promise lies in the frame that FreeRoutine destroys; rethrown
  // last, once the bookkeeping is done.
  std::exception_ptr error = r.done ? root.promise().exception : nullptr;
  if (r.done || r.cancelled) {
    for (std::size_t i = 0; i < routines_.size(); ++i)
      if (routines_[i].get() == &r) FreeRoutine(i);
  }
  if (error) std::rethrow_exception(error);
}

// Empties the slot but leaves it in the list, so a loop further up the call stack keeps its place.
// Loops over routines_ must therefore skip null entries.
void World::FreeRoutine(std::size_t index) {
  std::unique_ptr<RoutineState> state = std::move(routines_[index]);
  state->root.destroy();
  *state = RoutineState();
  spareRoutineStates_.push_back(std::move(state));
}

void World::ResumeRoutines(bool endOfFrame) {
  // An end-of-frame wait numbered above this limit stays for a later pass, and count leaves out
  // routines started during this one.
  const std::uint64_t seqLimit = waitCounter_;
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineState* r = routines_[i].get();
    if (!r || r->running || r->done) continue;
    bool due = false;
    switch (r->wait) {
      case WaitKind::EndOfFrame:
        due = endOfFrame && r->waitSeq <= seqLimit;
        break;
      case WaitKind::NextFrame:
        // With waitFrame 10 the routine is due from frame 11. The timed waits below share this
        // test, so a wait of zero seconds still lasts until the next frame.
        due = !endOfFrame && r->waitFrame < time_.frameCount;
        break;
      case WaitKind::GameSeconds:
        due = !endOfFrame && r->waitFrame < time_.frameCount && time_.time + kFixedStepEpsilon >= r->until;
        break;
      case WaitKind::RealSeconds:
        due = !endOfFrame && r->waitFrame < time_.frameCount &&
              time_.realtimeSinceStartup + kFixedStepEpsilon >= r->until;
        break;
      case WaitKind::None:
        break;
    }
    if (due) Resume(*r);
  }
}

void World::StopRoutine(RoutineId id) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState* r = routines_[i].get();
    if (!r || r->id != id) continue;
    if (r->running)
      r->cancelled = true;
    else
      FreeRoutine(i);
    return;
  }
}

void World::StopRoutinesOf(const Component& owner) {
  const ObjectHandle h = owner.Handle();
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState* r = routines_[i].get();
    // No early return as in StopRoutine: one component may own several routines.
    if (!r || r->owner != h) continue;
    if (r->running)
      r->cancelled = true;
    else
      FreeRoutine(i);
  }
}

std::size_t World::RoutineCount() const {
  std::size_t n = 0;
  for (const auto& r : routines_)
    if (r && !r->done && !r->cancelled) ++n;
  return n;
}

}  // namespace lh
