#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Field reflection (the declarations live in Reflect.h). Every component, resource and record type declares its
// fields once, in a static Describe function:
//
//   static void Describe(lh::TypeBuilder<Health>& t) {
//     t.Name("Health");
//     t.Field<&Health::maxHitPoints>("maxHitPoints");
//     t.State<&Health::currentHitPoints>("CurrentHitPoints");
//   }
//
// Secret<&T::m>("name") declares a value that assets set and instances copy
// but that nothing ever shows (the dump skips it): the analytics app token.
//
// Values that only the state dump shows are declared the same way:
//
//   t.Computed<&LineRenderer::positionCount>("positionCount");  // a getter's result
//   t.Event<&King::OnKingDeath>("OnKingDeath");                 // {"handlers": n}
//   t.Pool<&EnemySpawner::EnemyPool>("enemyPool");              // {"size", "active"} or null
//
// The same declaration copies a template's values into each instance (and
// remaps its internal references), loads and validates the JSON asset files
// and writes the state dump. The reflection itself knows nothing of JSON.

namespace lh {

class Component;
class GameObject;
class Resource;
struct TypeInfo;

enum class ValueKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Quat,
  Enum,
  ObjectRef,     // Ref<GameObject>: an object of the same scene or template
  ComponentRef,  // Ref<T>, T a component: a component of the same scene or template
  Template,      // TemplateRef<T>: a template asset by name
  Resource,      // ResourceRef<T>: a resource asset by name
  List,          // std::vector of another value type
  Record,        // a plain struct with its own Describe
};

struct EnumEntry {
  const char* name;
  int value;
};

// Specialise for every enumeration a field uses:
//   template <> struct lh::EnumTraits<SoldierState> {
//     static constexpr lh::EnumEntry entries[] = {{"IDLE", 0}, {"ATTACK", 1}, {"MOVE", 2}};
//   };
template <typename E>
struct EnumTraits;

// How one C++ type of field value is handled. One instance per type, made on
// first use; plain function pointers so nothing allocates per access.
struct ValueType {
  ValueKind kind = ValueKind::Bool;
  const char* name = "";  // for messages: "float", "list"
  void (*copy)(void* dst, const void* src) = nullptr;

  std::span<const EnumEntry> enumEntries;  // Enum
  int (*getEnum)(const void*) = nullptr;   // Enum
  void (*setEnum)(void*, int) = nullptr;   // Enum

  const TypeInfo* (*target)() = nullptr;  // ComponentRef, Template, Resource, Record: the named type

  const ValueType* element = nullptr;            // List
  std::size_t (*size)(const void*) = nullptr;    // List
  void (*resize)(void*, std::size_t) = nullptr;  // List
  void* (*at)(void*, std::size_t) = nullptr;     // List

  static ValueType Make(ValueKind kind, const char* name, void (*copy)(void*, const void*)) {
    ValueType t;
    t.kind = kind;
    t.name = name;
    t.copy = copy;
    return t;
  }
};

enum FieldFlags : std::uint32_t {
  kSerialized = 1,  // set by templates and scenes; copied into every instance
  kDumped = 2,      // shown in the state dump
  kRequired = 4,    // an asset that leaves it out is rejected
  kSceneName = 8,   // a string that must name a scene of the scene list
  kSecret = 16,     // loaded and copied like any field, but never dumped, traced or logged (app tokens)
  kPositive = 32,   // a number that an asset must set above 0 (a spacing, a length); see NumberRange
  kNonEmpty = 64,   // a list that an asset must give at least one element (a game's levels)
};

// The values an asset may give a number that sizes memory, loops or geometry:
// an int or a float, each component of a vector, each element of a list of
// them. Both bounds are inclusive; kPositive excludes 0 besides. Loading and
// --check-assets reject a value outside with the file and place, so nothing
// that would hang the game or exhaust memory reaches it.
//   t.Field<&ParticleEffect::maxParticles>("maxParticles", lh::NumberRange{0, 10000});
struct NumberRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();

  bool Contains(double v) const { return v >= min && v <= max; }
  bool HasMin() const { return min > -std::numeric_limits<double>::infinity(); }
  bool HasMax() const { return max < std::numeric_limits<double>::infinity(); }
};

// Bounds shared by many fields, in metres (and seconds) of the game world.
// Content stays within a few hundred metres; these are far above it and far
// below where a float loses whole metres or a voxel grid overflows.
inline constexpr double kWorldExtent = 1e5;  // a position's |x|, |y|, |z|
inline constexpr NumberRange kWorldCoordinate{-kWorldExtent, kWorldExtent};
inline constexpr NumberRange kWorldLength{0, kWorldExtent};  // a size, a radius, a distance
inline constexpr NumberRange kScaleFactor{-1000, 1000};      // an object's scale on each axis
inline constexpr NumberRange kSeconds{0, 86400};             // a delay, a duration: at most a day

struct FieldInfo {
  const char* name;
  const ValueType* type;
  // The field inside its owner. The owner pointer is a Component* for
  // components, a Resource* for resources and the record itself for records.
  void* (*address)(void* owner);
  std::uint32_t flags;
  NumberRange range = {};  // numbers only: the values an asset may set

  bool Serialized() const { return flags & kSerialized; }
  // A secret is never shown, whatever other flags it carries.
  bool Dumped() const { return (flags & kDumped) && !(flags & kSecret); }
  bool Required() const { return flags & kRequired; }
  bool SceneName() const { return flags & kSceneName; }
  bool Secret() const { return flags & kSecret; }
};

// A value only the state dump shows, read when the dump is written: a
// property computed from private state, an event's listener count, a pool's
// fill. Never loaded, copied or checked.
struct ComputedInfo {
  // Receives the value: its type and address, both null when there is none
  // right now (an empty optional, a null pointer). The address is valid only
  // during the call.
  using Sink = void (*)(void* context, const ValueType* type, const void* value);

  const char* name;
  // Calls show exactly once with owner's value (owner as for FieldInfo::address).
  void (*read)(void* owner, Sink show, void* context);
};

// An operation a scene can name: button and slider listeners, animation
// events. It takes no argument or one int, float, bool or string.
enum class MethodArg { None, Int, Float, Bool, String };
using MethodValue = std::variant<std::monostate, int, float, bool, std::string>;

struct MethodInfo {
  const char* name;
  MethodArg arg;
  // owner as for FieldInfo::address; value converted to the argument's type
  // (an int argument accepts a float and the reverse; None ignores the value).
  void (*invoke)(void* owner, const MethodValue& value);
};

enum class TypeCategory { Component, Resource, Record };

// Lifecycle hooks a component type overrides; only those are visited each frame.
enum HookFlags : std::uint32_t {
  kHookUpdate = 1,
  kHookLateUpdate = 2,
  kHookFixedUpdate = 4,
};

// The next component type's componentIndex (thread-safe).
std::uint32_t NextComponentIndex();

struct TypeInfo {
  std::string name;
  TypeCategory category = TypeCategory::Record;
  std::vector<FieldInfo> fields;       // base-class fields first, in declared order
  std::vector<MethodInfo> methods;     // base-class methods first
  std::vector<ComputedInfo> computed;  // dump-only, base-class ones first; named like a field: in its place
  std::uint32_t hooks = 0;             // components: HookFlags
  int startOrder = 0;                  // components: lower starts first among those pending together
  const TypeInfo* base = nullptr;      // the reflected base type, if any
  // Components: a small number of the type's own, 1, 2, ... in the order the
  // types are first used (0 for resources and records). Component lookups
  // index their per-type answers with it.
  std::uint32_t componentIndex = 0;

  std::unique_ptr<Component> (*createComponent)() = nullptr;
  std::unique_ptr<Resource> (*createResource)() = nullptr;

  const FieldInfo* FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
      if (fieldName == f.name) return &f;
    return nullptr;
  }
  const ComputedInfo* FindComputed(std::string_view valueName) const {
    for (const ComputedInfo& c : computed)
      if (valueName == c.name) return &c;
    return nullptr;
  }
  const MethodInfo* FindMethod(std::string_view methodName) const {
    for (const MethodInfo& m : methods)
      if (methodName == m.name) return &m;
    return nullptr;
  }
  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
};

// A reference to a template asset whose root carries a T. Templates live for
// the whole run (the asset cache owns them), so a plain pointer is safe.
template <typename T = GameObject>
struct TemplateRef {
  GameObject* root = nullptr;  // null when unset

  explicit operator bool() const { return root != nullptr; }
  bool operator==(const TemplateRef&) const = default;
};

// A reference to a resource asset by name; one shared instance per name for
// the whole run (the resource cache owns it).
template <typename T>
struct ResourceRef {
  T* resource = nullptr;

  T* Get() const { return resource; }
  T* operator->() const { return resource; }
  explicit operator bool() const { return resource != nullptr; }
  bool operator==(const ResourceRef&) const = default;
};

}  // namespace lh
