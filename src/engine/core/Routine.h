#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "common/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/RecycledMemory.h"
#include "engine/core/Time.h"

// Timed routines: gameplay sequences written as C++20 coroutines.
//
//   lh::Routine Unit::Die() {
//     deathEffect->Play();
//     co_await lh::WaitSeconds(deathEffect->duration);   // game seconds
//     OnDeath(this);
//   }
//   ...
//   StartRoutine(Die());   // runs up to the first wait at once
//
// A routine belongs to the component that starts it and is resumed by the
// world on the main thread; when that component is destroyed the routine ends
// where it waits, without its remaining steps. A routine may co_await another
// routine, which then runs as a nested step.
//
// Control passes between a nested routine and its parent through the world's
// scheduler, never from one coroutine straight into the other (that needs
// tail calls, which WebAssembly builds lack): starting or finishing a nested
// step suspends the current coroutine with RoutineState::handoff set, and
// World::Resume resumes the new leaf at once. Nothing else runs in between,
// so a parent goes on in the same frame as its child's last step, before any
// other routine.

namespace lh {

using RoutineId = std::uint64_t;

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds };

// The world's record of one running routine. Kept for reuse when the routine
// ends; more routines at once than ever before take recycled memory.
struct RoutineState {
  static void* operator new(std::size_t size) { return AllocateRecycled(size); }
  static void operator delete(void* block, std::size_t size) noexcept { FreeRecycled(block, size); }

  RoutineId id = 0;
  ObjectHandle owner;                    // the component that started it
  const Time* time = nullptr;            // the world's clocks
  std::uint64_t* waitCounter = nullptr;  // the world's count of waits begun
  coroutine_handle<> root;          // owns the whole chain of frames
  coroutine_handle<> leaf;          // the innermost coroutine, where it waits
  WaitKind wait = WaitKind::None;
  double until = 0;            // GameSeconds: Time::time; RealSeconds: realtimeSinceStartup
  std::int64_t waitFrame = 0;  // frame in which the wait began
  std::uint64_t waitSeq = 0;   // order in which waits began, across all routines
  bool handoff = false;        // leaf changed without a wait (a nested step began or ended): resume it now
  bool done = false;
  bool running = false;    // being resumed right now
  bool cancelled = false;  // stop asked while running; freed once it suspends
};

class Routine {
 public:
  struct promise_type;
  // Main thread only, like everything that runs routines.
  static void* AllocateFrame(std::size_t size);
  static void FreeFrame(void* frame, std::size_t size) noexcept;
  using Handle = coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle h) noexcept {
      promise_type& p = h.promise();
      if (!p.state) return;
      if (p.continuation) {  // a nested step ended: its parent goes on next
        p.state->leaf = p.continuation;
        p.state->handoff = true;
      } else {
        p.state->done = true;
      }
    }
    void await_resume() noexcept {}
  };

  struct promise_type {
    // Coroutine frames come from a free list per frame size, so a unit's death
    // sequence or a spawner's wave loop started mid-battle does not reach the heap.
    static void* operator new(std::size_t size) { return AllocateFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeFrame(frame, size); }

    RoutineState* state = nullptr;
    coroutine_handle<> continuation;  // the routine awaiting this one, if nested
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Hands the coroutine over (to the world's scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

  struct NestedAwaiter;
  // Awaiting a routine runs it as a nested step of the awaiting one.
  NestedAwaiter operator co_await() &&;

 private:
  friend struct NestedAwaiter;
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

struct Routine::NestedAwaiter {
  Routine child;
  bool await_ready() { return !child.handle_ || child.handle_.done(); }
  void await_suspend(Handle parent) {
    RoutineState* state = parent.promise().state;
    child.handle_.promise().continuation = parent;
    child.handle_.promise().state = state;
    state->leaf = child.handle_;
    state->handoff = true;  // World::Resume runs the child before returning
  }
  void await_resume() {
    if (child.handle_ && child.handle_.promise().exception) std::rethrow_exception(child.handle_.promise().exception);
  }
};

inline Routine::NestedAwaiter Routine::operator co_await() && { return NestedAwaiter{std::move(*this)}; }

namespace detail {

struct WaitAwaiter {
  WaitKind kind;
  double seconds;

  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->leaf = h;
    s->wait = kind;
    s->waitFrame = s->time->frameCount;
    s->waitSeq = ++*s->waitCounter;
    if (kind == WaitKind::GameSeconds) s->until = s->time->time + seconds;
    if (kind == WaitKind::RealSeconds) s->until = s->time->realtimeSinceStartup + seconds;
  }
  void await_resume() const {}
};

}  // namespace detail

// Resumes in the next frame, after Update.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes at the end of this frame, after rendering.
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
// Resumes after this many game seconds (they stop while the time scale is 0),
// in the first frame after Update whose clock has reached it, never in the
// frame the wait began.
inline detail::WaitAwaiter WaitSeconds(double seconds) { return {WaitKind::GameSeconds, seconds}; }
// The same in real seconds, which the time scale does not affect.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) { return {WaitKind::RealSeconds, seconds}; }

}  // namespace lh
