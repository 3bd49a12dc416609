/*
 * Turns a live world into JSON by walking the type registry's reflection data. DumpWorld visits
 * the root transforms depth first, DumpObject appends one entry per object, and FieldsToJson hands
 * each component value to ValueToJson, which calls itself for list elements and record fields.
 * References are written as a path or a name instead of the target's contents, so objects that
 * point at each other cannot make the dump recurse forever.
 */
#include "engine/assets/StateDump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/CharConv.h"
#include "common/Color.h"
#include "common/Quat.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Resource.h"

namespace lh {
namespace {

nlohmann::json Vec3ToJson(Vec3 v) {
  return nlohmann::json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)});
}

// Takes the address of the reference itself, which must be a RefBase. A component reference is
// written as its object's path, so references to two components of one object read the same; an
// empty reference gives null.
nlohmann::json RefToJson(const void* value) {
  Object* target = static_cast<const RefBase*>(value)->GetObject();
  if (!target) return nullptr;
  if (auto* object = dynamic_cast<GameObject*>(target)) return object->Path();
  if (auto* component = dynamic_cast<Component*>(target)) return component->gameObject().Path();
  return nullptr;
}

// Every computed value of a reflected owner, by name.
void ComputedToJson(const TypeInfo& type, void* owner, nlohmann::json& out) {
  for (const ComputedInfo& c : type.computed) {
    // Indexing creates the entry as null first, so a reader that never calls back still leaves its
    // name in the dump. The callback captures nothing and receives the slot through context.
    nlohmann::json& slot = out[c.name];
    c.read(
        owner,
        [](void* context, const ValueType* valueType, const void* value) {
          *static_cast<nlohmann::json*>(context) = valueType ? ValueToJson(*valueType, value) : nlohmann::json(nullptr);
        },
        &slot);
  }
}

// The list is flat: a parent comes directly before its descendants, and nesting shows only in each
// path.
void DumpObject(const GameObject& object, nlohmann::json& out) {
  nlohmann::json entry;
  entry["path"] = object.Path();
  entry["id"] = object.Id();
  entry["name"] = object.Name();
  entry["tag"] = object.Tag();
  entry["activeSelf"] = object.ActiveSelf();
  entry["activeInHierarchy"] = object.ActiveInHierarchy();
  entry["position"] = Vec3ToJson(object.transform().Position());
  entry["eulerAngles"] = Vec3ToJson(object.transform().EulerAngles());
  entry["localScale"] = Vec3ToJson(object.transform().LocalScale());
  nlohmann::json components = nlohmann::json::array();
  for (const auto& c : object.Components()) {
    nlohmann::json ce;
    ce["type"] = c->Type().name;
    ce["enabled"] = c->Enabled();
    // Both start as empty objects, so a component without values gives {} and not null.
    nlohmann::json fields = nlohmann::json::object(), state = nlohmann::json::object();
    FieldsToJson(c->Type(), static_cast<Component*>(c.get()), fields, state);
    ce["fields"] = std::move(fields);
    ce["state"] = std::move(state);
    components.push_back(std::move(ce));
  }
  entry["components"] = std::move(components);
  out.push_back(std::move(entry));
  for (const Transform* child : object.transform().Children()) DumpObject(child->gameObject(), out);
}

}  // namespace

nlohmann::json FloatToJson(float value) {
  if (!std::isfinite(value)) return nullptr;  // JSON has no infinities or NaN
  // The shortest decimal that reads back as this float, stored as the double
  // nearest to it, which the writer prints with those same digits.
  char buffer[64];
  // The last byte is held back for the terminator that strtod needs. For example, 0.1f becomes the
  // text 0.1 and then the double 0.1, where a plain widening would print 0.10000000149011612.
  auto result = lh::ToChars(buffer, buffer + sizeof buffer - 1, value);
  *result.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

// The kind alone decides the cast, so value must point at exactly the C++ type that the kind
// stands for.
nlohmann::json ValueToJson(const ValueType& type, const void* value) {
  switch (type.kind) {
    case ValueKind::Bool:
      return *static_cast<const bool*>(value);
    case ValueKind::Int:
      return *static_cast<const int*>(value);
    case ValueKind::Float:
      return FloatToJson(*static_cast<const float*>(value));
    case ValueKind::String:
      return *static_cast<const std::string*>(value);
    case ValueKind::Vec2: {
      const Vec2& v = *static_cast<const Vec2*>(value);
      return nlohmann::json::array({FloatToJson(v.x), FloatToJson(v.y)});
    }
    case ValueKind::Vec3:
      return Vec3ToJson(*static_cast<const Vec3*>(value));
    case ValueKind::Color: {
      const Color& c = *static_cast<const Color*>(value);
      return nlohmann::json::array({FloatToJson(c.r), FloatToJson(c.g), FloatToJson(c.b), FloatToJson(c.a)});
    }
    case ValueKind::Quat:
      return Vec3ToJson(static_cast<const Quat*>(value)->EulerAngles());
    case ValueKind::Enum: {
      int v = type.getEnum(value);
      // When two names share a number, the first one declared is written.
      for (const EnumEntry& e : type.enumEntries)
        if (e.value == v) return e.name;
      return v;  // a value outside the declared names: the number
    }
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef:
      return RefToJson(value);
    case ValueKind::Template: {
      // Every TemplateRef<T> has the same layout: one GameObject pointer.
      const GameObject* root = static_cast<const TemplateRef<GameObject>*>(value)->root;
      if (!root) return nullptr;
      return root->Name();
    }
    case ValueKind::Resource: {
      // Every ResourceRef<T> holds one T*; T derives from Resource.
      const Resource* resource = *static_cast<Resource* const*>(value);
      if (!resource) return nullptr;
      return resource->Name();
    }
    case ValueKind::List: {
      nlohmann::json list = nlohmann::json::array();
      // The element accessor takes a mutable pointer; the elements are only read here.
      void* mutableValue = const_cast<void*>(value);
      std::size_t n = type.size(value);
      for (std::size_t i = 0; i < n; ++i) list.push_back(ValueToJson(*type.element, type.at(mutableValue, i)));
      return list;
    }
    case ValueKind::Record: {
      nlohmann::json record = nlohmann::json::object();
      const TypeInfo& recordType = *type.target();
      void* owner = const_cast<void*>(value);
      for (const FieldInfo& f : recordType.fields)
        if (f.Dumped()) record[f.name] = ValueToJson(*f.type, f.address(owner));
      // Computed values share the record's object with its fields, so one with a field's name
      // would replace that field's value.
      ComputedToJson(recordType, owner, record);
      return record;
    }
  }
  return nullptr;
}

// Serialized fields go to fields; other dumped fields and all computed values go to state.
void FieldsToJson(const TypeInfo& type, void* owner, nlohmann::json& fields, nlohmann::json& state) {
  for (const FieldInfo& f : type.fields) {
    if (!f.Dumped()) continue;
    (f.Serialized() ? fields : state)[f.name] = ValueToJson(*f.type, f.address(owner));
  }
  ComputedToJson(type, owner, state);
}

// An empty world still gives an object whose "objects" is an empty list.
nlohmann::json DumpWorld(const World& world) {
  nlohmann::json objects = nlohmann::json::array();
  for (const Transform* root : world.Roots()) DumpObject(root->gameObject(), objects);
  nlohmann::json dump;
  dump["objects"] = std::move(objects);
  return dump;
}

}  // namespace lh
