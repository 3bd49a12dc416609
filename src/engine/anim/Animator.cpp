/*
 * Runs a state machine of clips on one object: it holds parameters, moves the playing state's time
 * on, takes transitions whose conditions hold and has the pose written. Parameter and state calls
 * go through EnsureBound, so a swapped controller is picked up at the next use. Advance is the
 * frame's path: step the time, test transitions, apply the pose, refresh the mirrors, fire the
 * events. Parameter values of every type are stored as float and found by the hash of their name.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorEvents.h"
#include "engine/anim/AnimatorPose.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace lh {

namespace {

// The 32-bit FNV-1a constants; the ids depend on both, so changing either changes the ids.
constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

// Names of the ids handed out, so that a parameter set by id can be traced by name.
std::unordered_map<int, std::string>& HashNames() {
  // One table for the whole program, so an id hashed anywhere can be named by any animator.
  static std::unordered_map<int, std::string> names;
  return names;
}

// The name a controller file uses for the type.
const char* TypeName(AnimatorParameterType t) {
  for (const EnumEntry& e : EnumTraits<AnimatorParameterType>::entries)
    if (e.value == static_cast<int>(t)) return e.name;
  return "?";
}

// Both types store 0 or 1, so SetValue and GetValue accept either one for the other.
bool IsFlag(AnimatorParameterType t) { return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger; }

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;  // the system drops it by its handle

// FNV-1a: each byte is xored in, then the hash is multiplied with unsigned wrap-around. The same
// name gives the same id in every run, so ids can be computed once and kept.
int Animator::StringToHash(std::string_view name) {
  std::uint32_t h = kFnvOffset;
  for (char c : name) {
    // Where char is signed, a byte above 127 would otherwise extend its sign into the upper bits
    // and change the id.
    h ^= static_cast<unsigned char>(c);
    h *= kFnvPrime;
  }
  const int id = static_cast<int>(h);
  // The string is built only when the id is new, so hashing a known name again does not copy it.
  HashNames().try_emplace(id, name);
  return id;
}

std::string Animator::NameOf(int id) {
  const auto& names = HashNames();
  if (auto it = names.find(id); it != names.end()) return it->second;
  // An id that did not come from StringToHash has no name, so its number is shown instead.
  return "#" + std::to_string(id);
}

// --- parameters ---------------------------------------------------------------

void Animator::EnsureBound() const {
  // The const getters may be the first use after a controller change, so they bind through the
  // cast. Controllers are compared by address: editing one in place does not rebind by itself.
  if (bindPending_ || bound_ != controller.Get()) const_cast<Animator*>(this)->Bind();
}

// Starts playback over in the default state and drops any fade and the clip bindings. Parameters
// already held stay, so values set before the controller arrived survive.
void Animator::Bind() {
  bindPending_ = false;
  bound_ = controller.Get();
  bindings_.clear();
  inTransition_ = false;
  current_ = Playing{};
  next_ = Playing{};
  if (!bound_) {
    UpdateMirrors();
    return;
  }
  // Shared by all animators, so a controller used by many units reports its problems at its first
  // bind only.
  static std::set<const AnimatorController*> reported;
  if (reported.insert(bound_).second)
    for (const std::string& problem : bound_->Problems())
      Log::Error("animator controller \"" + bound_->Name() + "\": " + problem);

  for (const AnimatorParameter& declared : bound_->parameters) {
    const int id = StringToHash(declared.name);
    if (AnimatorParameterValue* held = FindParam(id)) {
      held->type = declared.type;  // a value set before the controller came keeps its value
      continue;
    }
    float value = 0;
    switch (declared.type) {
      case AnimatorParameterType::Int:
        // Keeps an int parameter whole even if the file gives a fraction: 1.6 becomes 2.
        value = std::round(declared.defaultValue);
        break;
      case AnimatorParameterType::Float:
        value = declared.defaultValue;
        break;
      case AnimatorParameterType::Bool:
        value = declared.defaultValue != 0 ? 1.0f : 0.0f;
        break;
      case AnimatorParameterType::Trigger:
        // A trigger starts unset whatever default is declared, so no transition fires on it at
        // binding.
        value = 0;
        break;
    }
    params_.push_back(AnimatorParameterValue{declared.name, id, declared.type, value});
  }
  current_.state = bound_->DefaultStateIndex();
  // Without a usable default the first state plays; a controller with no states leaves the index
  // negative, and Advance then does nothing.
  if (current_.state < 0 && !bound_->states.empty()) current_.state = 0;
  // A pose blends two clips at most: room for the two largest, so sampling never allocates.
  std::size_t largest = 0, second = 0;
  for (int i = 0; i < static_cast<int>(bound_->states.size()); ++i) {
    const AnimationClip* clip = ClipOf(i);
    const std::size_t n = clip ? clip->curves.size() : 0;
    // Clips of 3, 7 and 5 curves leave largest at 7 and second at 5, so room for 12 is reserved.
    // States sharing a clip count separately, since one may fade into the other.
    if (n > largest) {
      second = largest;
      largest = n;
    } else if (n > second) {
      second = n;
    }
  }
  sampled_.reserve(largest + second);
  // Room for every state's clip bindings now, while the unit is made (a pool's
  // enemies are made before the battle): the targets are looked up, and any
  // problem reported, at the clip's first play, as the hierarchy is then, but
  // that first play (a pooled unit's first death) allocates nothing.
  bindings_.reserve(bound_->states.size());
  for (int i = 0; i < static_cast<int>(bound_->states.size()); ++i) {
    const AnimationClip* clip = ClipOf(i);
    if (!clip || clip->curves.empty()) continue;
    bool listed = false;
    // States that share a clip share one entry, so the list is reserved once per clip.
    for (const ClipBindings& b : bindings_) listed = listed || b.clip == clip;
    if (listed) continue;
    ClipBindings& room = bindings_.emplace_back();
    room.clip = clip;
    room.list.reserve(clip->curves.size());
  }
  UpdateMirrors();
}

// Do not hold the result across a push_back to params_, which may move the values.
AnimatorParameterValue* Animator::FindParam(int id) {
  for (AnimatorParameterValue& p : params_)
    if (p.id == id) return &p;
  return nullptr;
}

const AnimatorParameterValue* Animator::FindParam(int id) const {
  for (const AnimatorParameterValue& p : params_)
    if (p.id == id) return &p;
  return nullptr;
}

bool Animator::HasParameter(int id) const {
  EnsureBound();
  return FindParam(id) != nullptr;
}

// Logs once per key on this animator, so a bad call repeated every frame does not flood the log.
// The keys start with the kind of problem, so one kind does not silence another for the same name.
void Animator::Warn(const std::string& key, const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning("animator on " + gameObject().Path() + ": " + message);
}

void Animator::TraceSet(int id, std::string_view name, const TraceValue& traced) const {
  if (!InWorld()) return;
  const World& w = world();
  // Tested before the path and name are built, so a set with tracing off makes no strings here.
  if (!w.Tracing()) return;
  const std::string parameter = name.empty() ? NameOf(id) : std::string(name);
  w.Trace("animator", {{"path", gameObject().Path()}, {"parameter", parameter}, {"value", traced}});
}

void Animator::SetValue(int id, std::string_view name, AnimatorParameterType type, float value,
                        const TraceValue& traced) {
  // Traced before the checks, so a set that is refused below still shows in the trace.
  TraceSet(id, name, traced);
  EnsureBound();
  AnimatorParameterValue* p = FindParam(id);
  if (!p) {
    const std::string paramName = name.empty() ? NameOf(id) : std::string(name);
    // Before a controller is bound the value is stored silently, and Bind gives it the declared
    // type later. With one bound, an unknown name is warned about but still stored, with the
    // setter's type.
    if (bound_)
      Warn("param:" + paramName, "controller \"" + bound_->Name() + "\" has no parameter \"" + paramName + "\"");
    params_.push_back(AnimatorParameterValue{paramName, id, type, value});
    return;
  }
  const bool compatible = p->type == type || (IsFlag(p->type) && IsFlag(type));
  // A mismatch leaves the old value alone; Int and Float do not stand in for each other.
  if (!compatible) {
    Warn("type:" + p->name, "parameter \"" + p->name + "\" is " + TypeName(p->type) + ", not " + TypeName(type));
    return;
  }
  p->value = value;
}

// An unknown parameter or one of another type reads as 0 without a warning, unlike the setters.
float Animator::GetValue(int id, AnimatorParameterType type) const {
  EnsureBound();
  const AnimatorParameterValue* p = FindParam(id);
  if (!p) return 0;
  if (p->type != type && !(IsFlag(p->type) && IsFlag(type))) return 0;
  return p->value;
}

void Animator::SetInteger(std::string_view name, int value) {
  // The value goes in twice: as float for storage, and in its own type for the trace. The
  // overloads taking an id pass an empty name, which is looked up only when a message or trace
  // needs it.
  SetValue(StringToHash(name), name, AnimatorParameterType::Int, static_cast<float>(value), value);
}
void Animator::SetInteger(int id, int value) {
  SetValue(id, {}, AnimatorParameterType::Int, static_cast<float>(value), value);
}
int Animator::GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
int Animator::GetInteger(int id) const {
  return static_cast<int>(std::lround(GetValue(id, AnimatorParameterType::Int)));
}

void Animator::SetFloat(std::string_view name, float value) {
  SetValue(StringToHash(name), name, AnimatorParameterType::Float, value, static_cast<double>(value));
}
void Animator::SetFloat(int id, float value) {
  SetValue(id, {}, AnimatorParameterType::Float, value, static_cast<double>(value));
}
float Animator::GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
float Animator::GetFloat(int id) const { return GetValue(id, AnimatorParameterType::Float); }

void Animator::SetBool(std::string_view name, bool value) {
  SetValue(StringToHash(name), name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f, value);
}
void Animator::SetBool(int id, bool value) {
  SetValue(id, {}, AnimatorParameterType::Bool, value ? 1.0f : 0.0f, value);
}
bool Animator::GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
bool Animator::GetBool(int id) const { return GetValue(id, AnimatorParameterType::Bool) != 0; }

void Animator::SetTrigger(std::string_view name) {
  // Stays set until a transition that tests it is taken or it is set back, so a trigger set during
  // a fade waits for the fade to end.
  SetValue(StringToHash(name), name, AnimatorParameterType::Trigger, 1.0f, true);
}
void Animator::SetTrigger(int id) { SetValue(id, {}, AnimatorParameterType::Trigger, 1.0f, true); }
void Animator::ResetTrigger(std::string_view name) {
  SetValue(StringToHash(name), name, AnimatorParameterType::Trigger, 0.0f, false);
}
void Animator::ResetTrigger(int id) { SetValue(id, {}, AnimatorParameterType::Trigger, 0.0f, false); }

// --- states -------------------------------------------------------------------

const AnimationClip* Animator::ClipOf(int state) const {
  // Null for an index out of range as well as for a state without a clip; callers then count a
  // pass as 1 second.
  if (!bound_ || state < 0 || state >= static_cast<int>(bound_->states.size())) return nullptr;
  return bound_->states[static_cast<std::size_t>(state)].clip.Get();
}

float Animator::StateSpeed(int state) const {
  // Speed 0 makes Step leave the time of an invalid state where it is.
  if (!bound_ || state < 0 || state >= static_cast<int>(bound_->states.size())) return 0;
  return bound_->states[static_cast<std::size_t>(state)].speed;
}

AnimatorStateInfo Animator::InfoOf(const Playing& p) const {
  AnimatorStateInfo info;
  if (!bound_ || p.state < 0 || p.state >= static_cast<int>(bound_->states.size())) return info;
  const AnimatorState& s = bound_->states[static_cast<std::size_t>(p.state)];
  const AnimationClip* clip = s.clip.Get();
  info.name = s.name;
  info.shortNameHash = StringToHash(s.name);
  info.length = clip ? std::max(clip->length, 0.0f) : 0.0f;
  info.loop = clip && clip->loop;
  info.speed = s.speed * speed;
  const double playLength = clip ? clip->PlayLength() : 1.0;
  // Counts passes, not a position within one: a 0.5 second clip at 1.25 seconds gives 2.5, halfway
  // through the third pass. PlayLength is above 0, so a clip of length 0 does not divide by zero.
  info.normalizedTime = static_cast<float>(p.time / playLength);
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  EnsureBound();
  return InfoOf(current_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int /*layer*/) const {
  EnsureBound();
  return inTransition_ ? InfoOf(next_) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int /*layer*/) const {
  EnsureBound();
  return inTransition_;
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
  EnsureBound();
  const int state = bound_ ? bound_->FindState(stateName) : -1;
  if (state < 0) {
    Warn("play:" + std::string(stateName), "no state named \"" + std::string(stateName) + "\" to play");
    return false;
  }
  const AnimationClip* clip = ClipOf(state);
  const double playLength = clip ? clip->PlayLength() : 1.0;
  // normalizedTime counts passes, so 0.5 of a 2 second clip starts at 1 second, and negative
  // values start at 0. Nothing is stepped here, so events at the start wait for the next Advance.
  current_ = Playing{state, std::max(0.0, static_cast<double>(normalizedTime) * playLength), normalizedTime <= 0};
  inTransition_ = false;
  UpdateMirrors();
  return true;
}

bool Animator::CrossFade(std::string_view stateName, float duration) {
  EnsureBound();
  const int state = bound_ ? bound_->FindState(stateName) : -1;
  if (state < 0) {
    // Uses the same key as Play, so a missing state is reported once whichever of the two asks for
    // it.
    Warn("play:" + std::string(stateName), "no state named \"" + std::string(stateName) + "\" to fade into");
    return false;
  }
  StartTransition(state, duration);
  return true;
}

void Animator::StartTransition(int to, float duration) {
  // Without a fade time, or with nothing playing to fade from, the switch is immediate.
  if (duration <= 0 || current_.state < 0) {
    current_ = Playing{to, 0, true};
    inTransition_ = false;
    Step(current_, 0);  // events at the very start are due now
  } else {
    // A CrossFade during a fade replaces the incoming state and restarts the fade clock; the
    // outgoing state plays on.
    next_ = Playing{to, 0, true};
    inTransition_ = true;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
  }
}

// All conditions must hold, so an empty list passes, and a parameter that does not exist fails its
// condition. It does not bind, so callers must have done so.
bool Animator::ConditionsHold(const AnimatorTransition& tr) const {
  for (const AnimatorCondition& c : tr.conditions) {
    const AnimatorParameterValue* p = FindParam(StringToHash(c.parameter));
    if (!p) return false;
    const float v = p->value;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::Equals:
        // An int parameter is whole, so a threshold of 2.4 matches 2 after rounding; the second
        // test lets a float parameter match 2.4 itself.
        ok = v == std::round(c.threshold) || v == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        ok = !(v == std::round(c.threshold) || v == c.threshold);
        break;
      case AnimatorConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = v < c.threshold;
        break;
      case AnimatorConditionMode::If:
        ok = v != 0;
        break;
      case AnimatorConditionMode::IfNot:
        ok = v == 0;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& tr, const Playing& p, double prevTime) const {
  const AnimationClip* clip = ClipOf(p.state);
  const double playLength = clip ? clip->PlayLength() : 1.0;
  const double prevN = prevTime / playLength;
  const double curN = p.time / playLength;
  const double exit = tr.exitTime;
  if (clip && clip->loop && exit < 1) {
    // Once a cycle: when the position in the cycle passes exitTime.
    double k = std::floor(prevN - exit) + 1;
    if (k < 0) k = 0;
    // With exitTime 0.9, a step from 1.85 to 1.95 passes gives k = 1, and 1.9 lies inside the
    // step, so it fires. The next step, from 1.95 to 2.05, gives k = 2, and 2.9 is not reached. If
    // the conditions fail at that moment, the transition waits for another cycle.
    return k + exit <= curN && (k + exit > prevN || (p.fromStart && k + exit == prevN));
  }
  // Stays true once reached, so the transition can still be taken when its conditions come to hold
  // later.
  return curN >= exit;
}

// Takes at most one transition per call, the first that fits in the controller's order, and none
// during a fade. prevTime is the playing state's time before this frame's step.
bool Animator::TryTransitions(double prevTime) {
  if (!bound_ || inTransition_ || current_.state < 0) return false;
  const std::string& currentName = bound_->states[static_cast<std::size_t>(current_.state)].name;
  for (int pass = 0; pass < 2; ++pass) {  // transitions from "Any" first, then from the playing state
    for (const AnimatorTransition& tr : bound_->transitions) {
      const bool fromAny = tr.from == AnimatorTransition::kAny;
      if (pass == 0 ? !fromAny : (fromAny || tr.from != currentName)) continue;
      // With neither an exit time nor a condition it would be taken at once every time, so it is
      // ignored.
      if (!tr.hasExitTime && tr.conditions.empty()) continue;
      const int to = bound_->FindState(tr.to);
      if (to < 0) continue;
      // The flag matters only for transitions from Any; one that names the playing state as both
      // ends may restart it without the flag.
      if (fromAny && to == current_.state && !tr.canTransitionToSelf) continue;
      if (!ConditionsHold(tr)) continue;
      if (tr.hasExitTime && !ExitTimeReached(tr, current_, prevTime)) continue;
      // Done only after every test has passed, so a trigger whose transition still waits for its
      // exit time stays set.
      for (const AnimatorCondition& c : tr.conditions)  // the transition uses up the triggers it tested
        if (AnimatorParameterValue* p = FindParam(StringToHash(c.parameter));
            p && p->type == AnimatorParameterType::Trigger)
          p->value = 0;
      StartTransition(to, tr.duration);
      return true;
    }
  }
  return false;
}

// Moves one playing state on by dt and queues the events it passed.
void Animator::Step(Playing& p, float dt) {
  const double prev = p.time;
  const bool fromStart = p.fromStart;
  // Playing backwards stops at the clip's start. dt already includes the animator's speed, and the
  // state's own speed is applied here.
  p.time = std::max(0.0, p.time + static_cast<double>(dt) * StateSpeed(p.state));
  p.fromStart = false;
  const AnimationClip* clip = ClipOf(p.state);
  // Moving backwards queues no events. An unchanged time goes on, which the zero step in
  // StartTransition relies on.
  if (!clip || clip->events.empty() || p.time < prev) return;
  QueueEvents(*clip, prev, p.time, fromStart);
}

void Animator::Advance(float dt) {
  EnsureBound();
  if (!bound_ || current_.state < 0) return;
  const float d = dt * speed;
  // Read before the step, because exit times are tested against the stretch of time this frame
  // covers.
  const double prevTime = current_.time;
  Step(current_, d);
  bool justFinished = false;
  if (inTransition_) {
    Step(next_, d);
    // A negative speed holds the fade where it is instead of running its clock backwards.
    fadeElapsed_ += std::max(d, 0.0f);
    if (fadeElapsed_ >= fadeDuration_) {
      // The incoming state keeps the time it reached while fading in, so its clip does not jump.
      current_ = next_;
      inTransition_ = false;
      // prevTime belongs to the state that has just been replaced, so exit times of the new one
      // cannot be tested against it.
      justFinished = true;
    }
  }
  // A transition that has just ended lets the next one be tested from the next frame on.
  if (!justFinished) TryTransitions(prevTime);
  ApplyPose();
  UpdateMirrors();
  // Last, so methods called by events find this frame's pose and state already in place.
  FireEvents();
}

// --- lifecycle ------------------------------------------------------------------

void Animator::UpdateMirrors() {
  // Describe exposes members, so the state's name and time are copied out whenever playback
  // changes them.
  const AnimatorStateInfo info = InfoOf(current_);
  stateName_ = info.name;
  normalizedTime_ = info.normalizedTime;
}

void Animator::Awake() {
  EnsureBound();
  if (AnimationSystem* system = AnimationSystem::Find(world())) system->Register(*this);
}

void Animator::OnEnable() {
  // Covers an animator that woke before the world had an animation system.
  if (!registered_)
    if (AnimationSystem* system = AnimationSystem::Find(world())) system->Register(*this);
}

// Nothing to undo: the system skips disabled animators, and the state, time and parameters stay,
// so playback goes on from there when enabled again.
void Animator::OnDisable() {}

// Turns the stored float back into the declared type: an Int holding 3.0 gives int 3, and a set
// Trigger gives true.
std::variant<float, int, bool> AnimatorParameterValue::TypedValue() const {
  switch (type) {
    case AnimatorParameterType::Int:
      return static_cast<int>(std::lround(value));
    case AnimatorParameterType::Bool:
    case AnimatorParameterType::Trigger:
      return value != 0;
    case AnimatorParameterType::Float:
      break;
  }
  return value;
}

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Name("Animator");
  t.Field<&Animator::controller>("controller");
  // Negative values are allowed and play the states backwards.
  t.Field<&Animator::speed>("speed", NumberRange{-100, 100});
  t.State<&Animator::stateName_>("state");
  t.State<&Animator::normalizedTime_>("normalizedTime");
  t.State<&Animator::params_>("parameters");
}

}  // namespace lh
