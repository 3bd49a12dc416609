#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/MathUtil.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace lh {

class AnimationSystem;

// What the animator plays on a layer (there is one layer, 0).
struct AnimatorStateInfo {
  // Passes of the clip played so far: whole cycles plus the fraction of the
  // current one (2.25 = a quarter into the third pass). It keeps growing past
  // 1 for a clip that does not loop, which then holds its last pose.
  float normalizedTime = 0;
  float length = 0;  // seconds of one pass of the state's clip (0 without a clip)
  float speed = 1;   // the state's speed times the animator's
  int shortNameHash = 0;
  bool loop = false;
  std::string name;  // empty when nothing plays (no controller or no states)

  bool IsName(std::string_view stateName) const { return !name.empty() && stateName == name; }
  // Where the current pass stands: the fraction of normalizedTime, from 0 at
  // the start of a pass toward 1 at its end (2.97 gives 0.97).
  float CyclePosition() const { return normalizedTime - std::floor(normalizedTime); }
};

// One parameter the animator holds (shown in the state dump).
struct AnimatorParameterValue {
  std::string name;
  int id = 0;  // Animator::StringToHash(name)
  AnimatorParameterType type = AnimatorParameterType::Float;
  float value = 0;  // ints exact up to +-2^24; bools and triggers 0 or 1

  static void Describe(TypeBuilder<AnimatorParameterValue>& t) {
    t.Name("AnimatorParameterValue");
    t.State<&AnimatorParameterValue::name>("name");
    t.State<&AnimatorParameterValue::type>("type");
    t.State<&AnimatorParameterValue::value>("value");
    t.Computed<&AnimatorParameterValue::TypedValue>("value");  // the dump shows it in its own kind
  }

  // The value in its own kind: an int for Int, true / false for Bool and
  // Trigger, else the float.
  std::variant<float, int, bool> TypedValue() const;
};

// Plays an animator controller on its object: holds the parameters, moves
// between states by the controller's transitions, and (through the
// AnimationSystem, after every Update, on game time) advances the playing
// clip, writes its curves into the object and the objects below it, and calls
// the clip's events on the object's components.
//
// Without an AnimationSystem in the world the animator only holds its
// parameters. Setting a parameter the controller does not declare adds it
// with the setter's type (a warning is logged when a controller is set), so
// game code can always read back what it wrote. Every Set* and trigger call is
// traced as an "animator" event (path, parameter, value), changed or not.
// Switching the component or its object off pauses it; it keeps its state
// and parameters and goes on from there when switched on again.
class Animator : public Component {
 public:
  ResourceRef<AnimatorController> controller;
  float speed = 1;  // multiplies every state's speed; 0 freezes

  Animator();
  ~Animator() override;

  // FNV-1a (32-bit) of the name, as an int: the id of a parameter or state.
  static int StringToHash(std::string_view name);

  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  // A trigger stays set until a transition that tests it fires (which clears it) or ResetTrigger.
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  bool HasParameter(int id) const;

  // Starts the named state from its beginning at once, without a fade.
  // Returns false (and changes nothing) when the controller has no such state.
  bool Play(std::string_view stateName, float normalizedTime = 0);
  // Fades into the named state over `duration` seconds.
  bool CrossFade(std::string_view stateName, float duration);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  // The state being faded into; empty name when no transition is running.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;

  const std::vector<AnimatorParameterValue>& parameters() const { return params_; }

  // Advances by dt game seconds (times speed): transitions, curves, events.
  // The AnimationSystem calls it; tests may too.
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Animator>& t);

 private:
  struct Playing {
    int state = -1;         // index into the controller's states; -1 none
    double time = 0;        // seconds into the state, state speed applied
    bool fromStart = true;  // events at time 0 still due
  };
  // Defined in the module's internal headers: AnimatorPose.h (curves and pose), AnimatorEvents.h.
  struct Binding;
  struct ClipBindings;
  struct PendingEvent;
  struct Sampled;

  void EnsureBound() const;
  void Bind();
  AnimatorParameterValue* FindParam(int id);
  const AnimatorParameterValue* FindParam(int id) const;
  void SetValue(int id, std::string_view name, AnimatorParameterType type, float value, const TraceValue& traced);
  float GetValue(int id, AnimatorParameterType type) const;
  void TraceSet(int id, std::string_view name, const TraceValue& traced) const;
  static std::string NameOf(int id);

  const AnimationClip* ClipOf(int state) const;
  float StateSpeed(int state) const;
  AnimatorStateInfo InfoOf(const Playing& p) const;
  void Step(Playing& p, float dt);
  void QueueEvents(const AnimationClip& clip, double prev, double now, bool fromStart);
  bool ConditionsHold(const AnimatorTransition& tr) const;
  bool ExitTimeReached(const AnimatorTransition& tr, const Playing& p, double prevTime) const;
  bool TryTransitions(double prevTime);
  void StartTransition(int to, float duration);
  void ApplyPose();
  void FireEvents();
  ClipBindings& BindingsFor(const AnimationClip& clip);
  void Sample(const Playing& p, float weight);
  void Warn(const std::string& key, const std::string& message);
  void UpdateMirrors();

  mutable const AnimatorController* bound_ = nullptr;
  mutable bool bindPending_ = true;
  std::vector<AnimatorParameterValue> params_;
  Playing current_;
  Playing next_;
  bool inTransition_ = false;
  float fadeDuration_ = 0;
  float fadeElapsed_ = 0;
  std::vector<ClipBindings> bindings_;  // one per clip played
  std::vector<PendingEvent> pendingEvents_;
  std::vector<Sampled> sampled_;
  std::vector<Component*> receivers_;
  std::vector<std::string> warned_;  // missing receivers and targets already logged

  // Dump mirrors of the playing state.
  std::string stateName_;
  float normalizedTime_ = 0;

  friend class AnimationSystem;
  bool registered_ = false;
};

}  // namespace lh
