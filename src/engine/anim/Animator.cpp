#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "common/Vec2.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace lh {

// A curve resolved against the animated object: where its value goes.
struct Animator::Binding {
  std::size_t curve = 0;
  Ref<GameObject> object;
  Ref<Component> component;    // empty for the Transform pseudo-component
  int transformProperty = -1;  // 0 localPosition, 1 localRotation (Euler), 2 localScale; -1 a component field
  const FieldInfo* field = nullptr;
  int channel = -1;  // one channel of the property, or -1 for all of them
  int channels = 1;  // channels of the property
};

struct Animator::ClipBindings {
  const AnimationClip* clip = nullptr;
  std::vector<Binding> list;
};

struct Animator::PendingEvent {
  const AnimationClip* clip = nullptr;
  std::size_t index = 0;
};

// The value of one property this frame, weighted over the clips that key it.
struct Animator::Sampled {
  const Object* target = nullptr;  // the component, or the object for Transform properties
  const Binding* binding = nullptr;
  float sum[4] = {0, 0, 0, 0};
  float weight[4] = {0, 0, 0, 0};
};

namespace {

constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

// Names of the ids handed out, so that a parameter set by id can be traced by name.
std::unordered_map<int, std::string>& HashNames() {
  static std::unordered_map<int, std::string> names;
  return names;
}

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Int:
      return "Int";
    case AnimatorParameterType::Float:
      return "Float";
    case AnimatorParameterType::Bool:
      return "Bool";
    case AnimatorParameterType::Trigger:
      return "Trigger";
  }
  return "?";
}

bool IsFlag(AnimatorParameterType t) { return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger; }

int ChannelIndex(char c) {
  switch (c) {
    case 'x':
    case 'r':
      return 0;
    case 'y':
    case 'g':
      return 1;
    case 'z':
    case 'b':
      return 2;
    case 'w':
    case 'a':
      return 3;
    default:
      return -1;
  }
}

int ChannelsOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::Float:
      return 1;
    case ValueKind::Vec2:
      return 2;
    case ValueKind::Vec3:
      return 3;
    case ValueKind::Color:
      return 4;
    default:
      return 0;  // not animatable
  }
}

bool TypeNamed(const TypeInfo& type, std::string_view name) {
  for (const TypeInfo* t = &type; t; t = t->base)
    if (t->name == name) return true;
  return false;
}

std::string Seconds(float s) {
  std::string text = std::to_string(s);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;  // the system drops it by its handle

int Animator::StringToHash(std::string_view name) {
  std::uint32_t h = kFnvOffset;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnvPrime;
  }
  const int id = static_cast<int>(h);
  HashNames().try_emplace(id, name);
  return id;
}

std::string Animator::NameOf(int id) {
  const auto& names = HashNames();
  if (auto it = names.find(id); it != names.end()) return it->second;
  return "#" + std::to_string(id);
}

// --- parameters ---------------------------------------------------------------

void Animator::EnsureBound() const {
  if (bindPending_ || bound_ != controller.Get()) const_cast<Animator*>(this)->Bind();
}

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
        value = std::round(declared.defaultValue);
        break;
      case AnimatorParameterType::Float:
        value = declared.defaultValue;
        break;
      case AnimatorParameterType::Bool:
        value = declared.defaultValue != 0 ? 1.0f : 0.0f;
        break;
      case AnimatorParameterType::Trigger:
        value = 0;
        break;
    }
    params_.push_back(AnimatorParameterValue{declared.name, id, declared.type, value});
  }
  current_.state = bound_->DefaultStateIndex();
  if (current_.state < 0 && !bound_->states.empty()) current_.state = 0;
  // A pose blends two clips at most: room for the two largest, so sampling never allocates.
  std::size_t largest = 0, second = 0;
  for (int i = 0; i < static_cast<int>(bound_->states.size()); ++i) {
    const AnimationClip* clip = ClipOf(i);
    const std::size_t n = clip ? clip->curves.size() : 0;
    if (n > largest) {
      second = largest;
      largest = n;
    } else if (n > second) {
      second = n;
    }
  }
  sampled_.reserve(largest + second);
  UpdateMirrors();
}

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

void Animator::Warn(const std::string& key, const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning("animator on " + gameObject().Path() + ": " + message);
}

void Animator::TraceSet(int id, std::string_view name, const TraceValue& traced) const {
  if (!InWorld()) return;
  const World& w = world();
  if (!w.Tracing()) return;
  const std::string parameter = name.empty() ? NameOf(id) : std::string(name);
  w.Trace("animator", {{"path", gameObject().Path()}, {"parameter", parameter}, {"value", traced}});
}

void Animator::SetValue(int id, std::string_view name, AnimatorParameterType type, float value,
                        const TraceValue& traced) {
  TraceSet(id, name, traced);
  EnsureBound();
  AnimatorParameterValue* p = FindParam(id);
  if (!p) {
    const std::string paramName = name.empty() ? NameOf(id) : std::string(name);
    if (bound_)
      Warn("param:" + paramName, "controller \"" + bound_->Name() + "\" has no parameter \"" + paramName + "\"");
    params_.push_back(AnimatorParameterValue{paramName, id, type, value});
    return;
  }
  const bool compatible = p->type == type || (IsFlag(p->type) && IsFlag(type));
  if (!compatible) {
    Warn("type:" + p->name, "parameter \"" + p->name + "\" is " + TypeName(p->type) + ", not " + TypeName(type));
    return;
  }
  p->value = value;
}

float Animator::GetValue(int id, AnimatorParameterType type) const {
  EnsureBound();
  const AnimatorParameterValue* p = FindParam(id);
  if (!p) return 0;
  if (p->type != type && !(IsFlag(p->type) && IsFlag(type))) return 0;
  return p->value;
}

void Animator::SetInteger(std::string_view name, int value) {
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
  SetValue(StringToHash(name), name, AnimatorParameterType::Trigger, 1.0f, true);
}
void Animator::SetTrigger(int id) { SetValue(id, {}, AnimatorParameterType::Trigger, 1.0f, true); }
void Animator::ResetTrigger(std::string_view name) {
  SetValue(StringToHash(name), name, AnimatorParameterType::Trigger, 0.0f, false);
}
void Animator::ResetTrigger(int id) { SetValue(id, {}, AnimatorParameterType::Trigger, 0.0f, false); }

// --- states -------------------------------------------------------------------

const AnimationClip* Animator::ClipOf(int state) const {
  if (!bound_ || state < 0 || state >= static_cast<int>(bound_->states.size())) return nullptr;
  return bound_->states[static_cast<std::size_t>(state)].clip.Get();
}

float Animator::StateSpeed(int state) const {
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
  current_ = Playing{state, std::max(0.0, static_cast<double>(normalizedTime) * playLength), normalizedTime <= 0};
  inTransition_ = false;
  UpdateMirrors();
  return true;
}

bool Animator::CrossFade(std::string_view stateName, float duration) {
  EnsureBound();
  const int state = bound_ ? bound_->FindState(stateName) : -1;
  if (state < 0) {
    Warn("play:" + std::string(stateName), "no state named \"" + std::string(stateName) + "\" to fade into");
    return false;
  }
  StartTransition(state, duration);
  return true;
}

void Animator::StartTransition(int to, float duration) {
  if (duration <= 0 || current_.state < 0) {
    current_ = Playing{to, 0, true};
    inTransition_ = false;
    Step(current_, 0);  // events at the very start are due now
  } else {
    next_ = Playing{to, 0, true};
    inTransition_ = true;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
  }
}

bool Animator::ConditionsHold(const AnimatorTransition& tr) const {
  for (const AnimatorCondition& c : tr.conditions) {
    const AnimatorParameterValue* p = FindParam(StringToHash(c.parameter));
    if (!p) return false;
    const float v = p->value;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::Equals:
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
    return k + exit <= curN && (k + exit > prevN || (p.fromStart && k + exit == prevN));
  }
  return curN >= exit;
}

bool Animator::TryTransitions(double prevTime) {
  if (!bound_ || inTransition_ || current_.state < 0) return false;
  const std::string& currentName = bound_->states[static_cast<std::size_t>(current_.state)].name;
  for (int pass = 0; pass < 2; ++pass) {  // transitions from "Any" first, then from the playing state
    for (const AnimatorTransition& tr : bound_->transitions) {
      const bool fromAny = tr.from == AnimatorTransition::kAny;
      if (pass == 0 ? !fromAny : (fromAny || tr.from != currentName)) continue;
      if (!tr.hasExitTime && tr.conditions.empty()) continue;
      const int to = bound_->FindState(tr.to);
      if (to < 0) continue;
      if (fromAny && to == current_.state && !tr.canTransitionToSelf) continue;
      if (!ConditionsHold(tr)) continue;
      if (tr.hasExitTime && !ExitTimeReached(tr, current_, prevTime)) continue;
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
  p.time = std::max(0.0, p.time + static_cast<double>(dt) * StateSpeed(p.state));
  p.fromStart = false;
  const AnimationClip* clip = ClipOf(p.state);
  if (!clip || clip->events.empty() || p.time < prev) return;
  const_cast<AnimationClip*>(clip)->Prepare();
  const double length = clip->PlayLength();
  auto passes = [&](double at) { return (at > prev || (fromStart && at >= prev)) && at <= p.time; };
  if (!clip->loop) {
    for (std::size_t i = 0; i < clip->events.size(); ++i) {
      const double at = std::clamp(static_cast<double>(clip->events[i].time), 0.0, length);
      if (clip->events[i].time <= clip->PlayLength() && passes(at)) pendingEvents_.push_back({clip, i});
    }
    return;
  }
  constexpr double kMaxCycles = 64;  // a tiny looping clip on a long frame fires at most this many passes
  double first = std::floor(prev / length);
  const double last = std::floor(p.time / length);
  first = std::max(first, last - kMaxCycles);
  for (double cycle = first; cycle <= last; cycle += 1) {
    for (std::size_t i = 0; i < clip->events.size(); ++i) {
      const double t = std::clamp(static_cast<double>(clip->events[i].time), 0.0, length);
      if (passes(cycle * length + t)) pendingEvents_.push_back({clip, i});
    }
  }
}

void Animator::Advance(float dt) {
  EnsureBound();
  if (!bound_ || current_.state < 0) return;
  const float d = dt * speed;
  const double prevTime = current_.time;
  Step(current_, d);
  bool justFinished = false;
  if (inTransition_) {
    Step(next_, d);
    fadeElapsed_ += std::max(d, 0.0f);
    if (fadeElapsed_ >= fadeDuration_) {
      current_ = next_;
      inTransition_ = false;
      justFinished = true;
    }
  }
  // A transition that has just ended lets the next one be tested from the next frame on.
  if (!justFinished) TryTransitions(prevTime);
  ApplyPose();
  UpdateMirrors();
  FireEvents();
}

// --- curves -------------------------------------------------------------------

Animator::ClipBindings& Animator::BindingsFor(const AnimationClip& clip) {
  for (ClipBindings& b : bindings_)
    if (b.clip == &clip) return b;
  const_cast<AnimationClip&>(clip).Prepare();
  // One entry per state's clip at most: room for all of them at the first.
  if (bindings_.empty() && bound_) bindings_.reserve(bound_->states.size());
  ClipBindings& made = bindings_.emplace_back();
  made.clip = &clip;
  made.list.reserve(clip.curves.size());
  for (std::size_t i = 0; i < clip.curves.size(); ++i) {
    const AnimationCurve& curve = clip.curves[i];
    // Problems are rare: the message's text is only made for one.
    auto warn = [&](const std::string& what) {
      const std::string where = "clip \"" + clip.Name() + "\" curve " + std::to_string(i) + ": ";
      Warn(where, where + what);
    };
    // The object: the animated one, or one below it by path.
    GameObject* object = &gameObject();
    std::size_t start = 0;
    while (object && start < curve.path.size()) {
      std::size_t end = curve.path.find('/', start);
      if (end == std::string::npos) end = curve.path.size();
      Transform* child = object->transform().Find(std::string_view(curve.path).substr(start, end - start));
      object = child ? &child->gameObject() : nullptr;
      start = end + 1;
    }
    if (!object) {
      warn("no object \"" + curve.path + "\" below it");
      continue;
    }
    // The property and its channel.
    std::string_view property = curve.property;
    int channel = -1;
    if (const std::size_t dot = property.rfind('.'); dot != std::string_view::npos) {
      if (dot + 2 != property.size() || ChannelIndex(property[dot + 1]) < 0) {
        warn("bad channel in \"" + curve.property + "\"");
        continue;
      }
      channel = ChannelIndex(property[dot + 1]);
      property = property.substr(0, dot);
    }
    Binding b;
    b.curve = i;
    b.object = object;
    b.channel = channel;
    if (curve.component == "Transform") {
      if (property == "localPosition")
        b.transformProperty = 0;
      else if (property == "localRotation" || property == "localEulerAngles")
        b.transformProperty = 1;
      else if (property == "localScale")
        b.transformProperty = 2;
      else {
        warn("Transform has no animatable property \"" + curve.property + "\"");
        continue;
      }
      b.channels = 3;
    } else {
      Component* target = nullptr;
      for (const auto& c : object->Components())
        if (TypeNamed(c->Type(), curve.component)) {
          target = c.get();
          break;
        }
      if (!target) {
        warn("no component \"" + curve.component + "\" on " + object->Path());
        continue;
      }
      const FieldInfo* field = target->Type().FindField(property);
      if (!field || ChannelsOf(field->type->kind) == 0) {
        warn(curve.component + " has no animatable field \"" + std::string(property) + "\"");
        continue;
      }
      b.component = target;
      b.field = field;
      b.channels = ChannelsOf(field->type->kind);
    }
    if (b.channel >= b.channels) {
      warn("no channel " + std::string(1, curve.property.back()) + " in \"" + curve.property + "\"");
      continue;
    }
    made.list.push_back(b);
  }
  return made;
}

void Animator::Sample(const Playing& p, float weight) {
  const AnimationClip* clip = ClipOf(p.state);
  if (!clip || clip->curves.empty()) return;
  const ClipBindings& bindings = BindingsFor(*clip);
  const double length = clip->PlayLength();
  float t;
  if (clip->loop)
    t = static_cast<float>(p.time - std::floor(p.time / length) * length);
  else
    t = static_cast<float>(std::min(p.time, static_cast<double>(std::max(clip->length, 0.0f))));
  for (const Binding& b : bindings.list) {
    const Object* target =
        b.field ? static_cast<const Object*>(b.component.Get()) : static_cast<const Object*>(b.object.Get());
    if (!target) continue;
    Sampled* s = nullptr;
    for (Sampled& existing : sampled_)
      if (existing.target == target && existing.binding->field == b.field &&
          existing.binding->transformProperty == b.transformProperty) {
        s = &existing;
        break;
      }
    if (!s) {
      s = &sampled_.emplace_back();
      s->target = target;
      s->binding = &b;
    }
    const AnimationCurve& curve = clip->curves[b.curve];
    const int from = b.channel < 0 ? 0 : b.channel;
    const int to = b.channel < 0 ? b.channels : b.channel + 1;
    for (int c = from; c < to; ++c) {
      s->sum[c] += curve.Sample(t, b.channel < 0 ? c : 0) * weight;
      s->weight[c] += weight;
    }
  }
}

void Animator::ApplyPose() {
  sampled_.clear();
  if (inTransition_) {
    const float w = fadeDuration_ > 0 ? Clamp01(fadeElapsed_ / fadeDuration_) : 1.0f;
    Sample(current_, std::max(1.0f - w, 1e-6f));
    Sample(next_, std::max(w, 1e-6f));
  } else {
    Sample(current_, 1.0f);
  }
  for (const Sampled& s : sampled_) {
    const Binding& b = *s.binding;
    float v[4] = {0, 0, 0, 0};
    auto merge = [&](float* current, int n) {
      for (int c = 0; c < n; ++c)
        if (s.weight[c] > 0) current[c] = s.sum[c] / s.weight[c];
    };
    if (!b.field) {
      GameObject* object = b.object.Get();
      if (!object) continue;
      Transform& tr = object->transform();
      const Vec3 now = b.transformProperty == 0   ? tr.LocalPosition()
                       : b.transformProperty == 1 ? tr.LocalEulerAngles()
                                                  : tr.LocalScale();
      v[0] = now.x;
      v[1] = now.y;
      v[2] = now.z;
      merge(v, 3);
      const Vec3 out(v[0], v[1], v[2]);
      if (b.transformProperty == 0)
        tr.SetLocalPosition(out);
      else if (b.transformProperty == 1)
        tr.SetLocalEulerAngles(out);
      else
        tr.SetLocalScale(out);
      continue;
    }
    Component* component = b.component.Get();
    if (!component) continue;
    void* address = b.field->address(component);
    switch (b.field->type->kind) {
      case ValueKind::Float:
        merge(static_cast<float*>(address), 1);
        break;
      case ValueKind::Int:
        if (s.weight[0] > 0) *static_cast<int*>(address) = static_cast<int>(std::lround(s.sum[0] / s.weight[0]));
        break;
      case ValueKind::Bool:
        if (s.weight[0] > 0) *static_cast<bool*>(address) = s.sum[0] / s.weight[0] >= 0.5f;
        break;
      case ValueKind::Vec2: {
        auto* p = static_cast<Vec2*>(address);
        v[0] = p->x;
        v[1] = p->y;
        merge(v, 2);
        *p = Vec2(v[0], v[1]);
        break;
      }
      case ValueKind::Vec3: {
        auto* p = static_cast<Vec3*>(address);
        v[0] = p->x;
        v[1] = p->y;
        v[2] = p->z;
        merge(v, 3);
        *p = Vec3(v[0], v[1], v[2]);
        break;
      }
      case ValueKind::Color: {
        auto* p = static_cast<Color*>(address);
        v[0] = p->r;
        v[1] = p->g;
        v[2] = p->b;
        v[3] = p->a;
        merge(v, 4);
        *p = Color(v[0], v[1], v[2], v[3]);
        break;
      }
      default:
        break;
    }
  }
}

// --- events -------------------------------------------------------------------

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

// --- lifecycle ------------------------------------------------------------------

void Animator::UpdateMirrors() {
  const AnimatorStateInfo info = InfoOf(current_);
  stateName_ = info.name;
  normalizedTime_ = info.normalizedTime;
}

void Animator::Awake() {
  EnsureBound();
  if (AnimationSystem* system = AnimationSystem::Find(world())) system->Register(*this);
}

void Animator::OnEnable() {
  if (!registered_)
    if (AnimationSystem* system = AnimationSystem::Find(world())) system->Register(*this);
}

void Animator::OnDisable() {}

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Name("Animator");
  t.Field<&Animator::controller>("controller");
  t.Field<&Animator::speed>("speed");
  t.State<&Animator::stateName_>("state");
  t.State<&Animator::normalizedTime_>("normalizedTime");
  t.State<&Animator::params_>("parameters");
}

}  // namespace lh
