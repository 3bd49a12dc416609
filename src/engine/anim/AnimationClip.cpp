/*
 * Evaluates keyed curves and puts a clip's keys and events in time order. Sample searches by
 * halving, so unsorted keys need Prepare first.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace lh {

// Keys 0 at 0 s and 1 at 0.5 s, sampled at 0.125 s, give 0.125 / 0.5 = 0.25.
float AnimationCurve::Sample(float time, int channel) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().Channel(channel);
  if (time >= keys.back().time) return keys.back().Channel(channel);
  // The first key after time; there is one before it, since time is inside the keys.
  auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
  const AnimationKey& b = *next;
  const AnimationKey& a = *(next - 1);
  if (interpolation == CurveInterpolation::Constant) return a.Channel(channel);
  const float span = b.time - a.time;
  if (span <= 0) return b.Channel(channel);
  return LerpUnclamped(a.Channel(channel), b.Channel(channel), (time - a.time) / span);
}

void AnimationClip::Prepare() {
  // Later calls stop here, so keys or events added after the first call are not sorted in.
  if (prepared_) return;
  prepared_ = true;
  for (AnimationCurve& c : curves)
    std::stable_sort(c.keys.begin(), c.keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

}  // namespace lh
