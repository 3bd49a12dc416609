#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"

// Animation clips: curves that key values of the animated object (and of the
// objects below it) over time, and events that call a component's method at
// a moment of the clip. A clip is a resource file:
//
//   {"type": "AnimationClip", "length": 0.5, "loop": false,
//    "curves": [{"path": "", "component": "CanvasGroup", "property": "alpha",
//                "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]},
//               {"path": "Banner", "component": "Transform", "property": "localScale",
//                "keys": [{"time": 0, "value": 0.5}, {"time": 0.5, "values": [1, 1, 1]}]}],
//    "events": [{"time": 0.5, "function": "OnShowAnimationEnd"}]}

namespace lh {

// How a curve moves from one key to the next.
enum class CurveInterpolation {
  Linear,    // straight line between neighbouring keys
  Constant,  // holds a key's value until the next key's time (a step)
};

template <>
struct EnumTraits<CurveInterpolation> {
  static constexpr EnumEntry entries[] = {{"Linear", 0}, {"Constant", 1}};
};

// One key of a curve: at `time` seconds into the clip the property has this value.
struct AnimationKey {
  float time = 0;             // seconds from the clip's start
  float value = 0;            // every channel's value unless `values` gives it
  std::vector<float> values;  // one number per channel (Vec2: x y, Vec3: x y z, Color: r g b a); a missing
                              // channel takes `value`

  float Channel(int channel) const {
    const auto c = static_cast<std::size_t>(channel);
    return c < values.size() ? values[c] : value;
  }

  static void Describe(TypeBuilder<AnimationKey>& t) {
    t.Name("AnimationKey");
    t.Field<&AnimationKey::time>("time");
    t.Field<&AnimationKey::value>("value");
    t.Field<&AnimationKey::values>("values");
  }
};

// Keys one property of the animated object or of an object below it.
//
// `property` names a reflected field of the component (float, int, bool,
// Vec2, Vec3 or Color), optionally followed by one channel: "alpha",
// "anchoredPosition", "anchoredPosition.y", "color.a". Channels are x y
// (Vec2), x y z (Vec3) and r g b a (Color). Int fields get the rounded value,
// bool fields true from 0.5 up. The pseudo-component "Transform" has the
// properties "localPosition", "localRotation" (Euler degrees; also spelt
// "localEulerAngles") and "localScale", and their channels .x .y .z.
struct AnimationCurve {
  std::string path;       // object below the animated one, "Banner/Label"; "" is the animated object itself
  std::string component;  // reflected type name of a component on that object, or "Transform"
  std::string property;   // see above
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  std::vector<AnimationKey> keys;  // sorted by time before first use

  // The curve's value of one channel at `time` seconds; before the first key
  // it holds the first key's value, after the last the last one's. No keys: 0.
  float Sample(float time, int channel) const;

  static void Describe(TypeBuilder<AnimationCurve>& t) {
    t.Name("AnimationCurve");
    t.Field<&AnimationCurve::path>("path");
    t.Field<&AnimationCurve::component>("component");
    t.Field<&AnimationCurve::property>("property");
    t.Field<&AnimationCurve::interpolation>("interpolation");
    t.Field<&AnimationCurve::keys>("keys");
  }
};

// At `time` seconds into the clip, calls the method named `function` on every
// component of the animated object whose type declares it (TypeBuilder::Method).
// The method receives the parameter that matches its argument type.
struct AnimationEvent {
  float time = 0;               // seconds from the clip's start
  std::string function;         // reflected method name
  int intParameter = 0;         // passed to a method taking an int
  float floatParameter = 0;     // ... a float
  bool boolParameter = false;   // ... a bool
  std::string stringParameter;  // ... a string

  static void Describe(TypeBuilder<AnimationEvent>& t) {
    t.Name("AnimationEvent");
    t.Field<&AnimationEvent::time>("time");
    t.Field<&AnimationEvent::function>("function");
    t.Field<&AnimationEvent::intParameter>("intParameter");
    t.Field<&AnimationEvent::floatParameter>("floatParameter");
    t.Field<&AnimationEvent::boolParameter>("boolParameter");
    t.Field<&AnimationEvent::stringParameter>("stringParameter");
  }
};

// Curves and events over `length` seconds, played once or looped.
class AnimationClip : public Resource {
 public:
  float length = 0;  // seconds of one pass; <= 0 plays as an empty pass of 1 second
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time before first use

  // The length the animator counts cycles with (always > 0).
  float PlayLength() const { return length > 0 ? length : 1.0f; }

  // Sorts keys and events by time (stable, so equal times keep their order);
  // done once, by the first animator that plays the clip.
  void Prepare();
  bool Prepared() const { return prepared_; }

  static void Describe(TypeBuilder<AnimationClip>& t) {
    t.Name("AnimationClip");
    t.Field<&AnimationClip::length>("length", kSeconds);
    t.Field<&AnimationClip::loop>("loop");
    t.Field<&AnimationClip::curves>("curves");
    t.Field<&AnimationClip::events>("events");
  }

 private:
  bool prepared_ = false;
};

}  // namespace lh
