// Clip events: which ones a step passed (every pass of a looping clip), and
// calling them on the animated object's components.

#include "engine/anim/AnimatorEvents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {

namespace {

std::string Seconds(float s) {
  std::string text = std::to_string(s);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

// Queues the events of `clip` between seconds `prev` and `now` of the playing
// state; an event at `prev` itself counts when the state has just started.
void Animator::QueueEvents(const AnimationClip& clip, double prev, double now, bool fromStart) {
  const_cast<AnimationClip&>(clip).Prepare();
  const double length = clip.PlayLength();
  auto passes = [&](double at) { return (at > prev || (fromStart && at >= prev)) && at <= now; };
  if (!clip.loop) {
    for (std::size_t i = 0; i < clip.events.size(); ++i) {
      const double at = std::clamp(static_cast<double>(clip.events[i].time), 0.0, length);
      if (clip.events[i].time <= clip.PlayLength() && passes(at)) pendingEvents_.push_back({&clip, i});
    }
    return;
  }
  constexpr double kMaxCycles = 64;  // a tiny looping clip on a long frame fires at most this many passes
  double first = std::floor(prev / length);
  const double last = std::floor(now / length);
  first = std::max(first, last - kMaxCycles);
  for (double cycle = first; cycle <= last; cycle += 1) {
    for (std::size_t i = 0; i < clip.events.size(); ++i) {
      const double t = std::clamp(static_cast<double>(clip.events[i].time), 0.0, length);
      if (passes(cycle * length + t)) pendingEvents_.push_back({&clip, i});
    }
  }
}

void Animator::FireEvents() {
  if (pendingEvents_.empty()) return;
  std::vector<PendingEvent> due;
  due.swap(pendingEvents_);
  const Ref<Animator> self(this);
  for (const PendingEvent& e : due) {
    const AnimationEvent& event = e.clip->events[e.index];
    receivers_.clear();
    for (const auto& c : gameObject().Components()) receivers_.push_back(c.get());
    std::vector<Ref<Component>> targets(receivers_.begin(), receivers_.end());
    bool received = false;
    for (const Ref<Component>& target : targets) {
      Component* c = target.Get();
      if (!c) continue;
      const MethodInfo* method = c->Type().FindMethod(event.function);
      if (!method) continue;
      received = true;
      MethodValue arg;
      switch (method->arg) {
        case MethodArg::None:
          break;
        case MethodArg::Int:
          arg = event.intParameter;
          break;
        case MethodArg::Float:
          arg = event.floatParameter;
          break;
        case MethodArg::Bool:
          arg = event.boolParameter;
          break;
        case MethodArg::String:
          arg = event.stringParameter;
          break;
      }
      method->invoke(static_cast<void*>(c), arg);
      if (!self) return;  // the handler took the animator away
    }
    if (!received)
      Warn("event:" + event.function, "no component has a method \"" + event.function + "\" for the event at " +
                                          Seconds(event.time) + " s of clip \"" + e.clip->Name() + "\"");
  }
  if (pendingEvents_.empty()) {  // keep the buffer for the next frame
    due.clear();
    pendingEvents_.swap(due);
  }
}

}  // namespace lh
