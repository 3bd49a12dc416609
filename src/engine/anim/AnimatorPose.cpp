// Clip curves: binding each one to the property it drives on the animated
// object (or one below it), sampling the playing states and writing the
// blended pose.

#include "engine/anim/AnimatorPose.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "common/Color.h"
#include "common/MathUtil.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/GameObject.h"

namespace lh {

namespace {

// Position and colour letters share indices, so "y" and "g" both give 1. Whether the property has
// that many channels is checked later, in BindingsFor.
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

// The largest count, 4, is also the size of the sum and weight arrays in Sampled; a wider kind
// would need both enlarged.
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

// Walks from the exact type up through its bases, so a curve that names a base type also binds to
// a component derived from it.
bool TypeNamed(const TypeInfo& type, std::string_view name) {
  for (const TypeInfo* t = &type; t; t = t->base)
    if (t->name == name) return true;
  return false;
}

}  // namespace

// Resolves a clip's curves on the first call and returns the stored list afterwards. A curve whose
// target is not found is warned about and left out of the list, so adding the object later does
// not bring it in while this entry lasts.
Animator::ClipBindings& Animator::BindingsFor(const AnimationClip& clip) {
  ClipBindings* room = nullptr;
  for (ClipBindings& b : bindings_) {
    if (b.clip != &clip) continue;
    if (b.resolved) return b;
    room = &b;
    break;
  }
  const_cast<AnimationClip&>(clip).Prepare();
  // Growing bindings_ moves the inner lists but not their elements, so Binding pointers already
  // held in sampled_ for the other state of a fade stay valid. A ClipBindings reference does not
  // survive the growth.
  if (!room) {  // a clip that no state had when the controller was bound
    room = &bindings_.emplace_back();
    room->clip = &clip;
  }
  ClipBindings& made = *room;
  made.resolved = true;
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
    // An empty path skips the loop and means the animated object itself. For "A/B" the first pass
    // looks up "A" and sets start to 2, the second looks up "B" and sets start to 4, past the end.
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
      // Exactly one letter may follow the last dot: "color.r" has its dot at 5 and size 7, so it
      // passes, while "color.rg" has size 8 and is refused.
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
    // Catches a valid letter on a property that is too narrow, such as "z" (index 2) on a Vec2
    // with 2 channels. A whole-property binding has channel -1 and passes.
    if (b.channel >= b.channels) {
      warn("no channel " + std::string(1, curve.property.back()) + " in \"" + curve.property + "\"");
      continue;
    }
    made.list.push_back(b);
  }
  return made;
}

// Adds one state's curve values, times weight, to sampled_ without touching the objects. ApplyPose
// calls it once per playing state and then divides by the summed weights.
void Animator::Sample(const Playing& p, float weight) {
  const AnimationClip* clip = ClipOf(p.state);
  if (!clip || clip->curves.empty()) return;
  const ClipBindings& bindings = BindingsFor(*clip);
  const double length = clip->PlayLength();
  float t;
  // A looping clip wraps its time: 5.5 s in a 2 s clip is 2 whole passes, so t is 1.5. The
  // subtraction is done in double, before narrowing, to keep precision after long play.
  if (clip->loop)
    t = static_cast<float>(p.time - std::floor(p.time / length) * length);
  else
    t = static_cast<float>(std::min(p.time, static_cast<double>(std::max(clip->length, 0.0f))));
  for (const Binding& b : bindings.list) {
    const Object* target =
        b.field ? static_cast<const Object*>(b.component.Get()) : static_cast<const Object*>(b.object.Get());
    if (!target) continue;
    Sampled* s = nullptr;
    // Both states of a fade, and separate curves for single channels, must meet in one entry per
    // property to be blended. Transform bindings all have a null field, so transformProperty tells
    // them apart.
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
    // A curve for the whole property fills slots 0 to channels - 1 from its own channels. A curve
    // for "localPosition.y" fills slot 1 only and is read at its channel 0.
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
    // 0.1 s into a 0.4 s fade w is 0.25, so the states weigh 0.75 and 0.25. The 1e-6 floor keeps
    // both weights above zero at the ends of the fade; otherwise a property keyed by just one
    // state would count as not keyed there.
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
      // Dividing by the summed weight gives a property keyed by one state its full value even in
      // mid-fade: (8 * 0.25) / 0.25 is 8. Channels without weight keep what current held.
      for (int c = 0; c < n; ++c)
        if (s.weight[c] > 0) current[c] = s.sum[c] / s.weight[c];
    };
    if (!b.field) {
      GameObject* object = b.object.Get();
      if (!object) continue;
      Transform& tr = object->transform();
      // The present value is read first so that axes no curve drives are written back unchanged.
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
        // A blended bool flips halfway: fading from false to true it turns true once the weighted
        // mean reaches 0.5.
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

}  // namespace lh
