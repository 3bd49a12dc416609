#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "common/Color.h"
#include "common/Quat.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Resource.h"
#include "engine/core/TypeInfo.h"

// Declaring fields: see TypeInfo.h.

namespace lh {

class GameObject;

template <typename T>
const TypeInfo& TypeOf();

template <typename T>
struct ValueTypeOf;

namespace detail {

template <typename T>
void CopyValue(void* dst, const void* src) {
  *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

template <typename T, ValueKind K>
const ValueType& PlainValueType(const char* name) {
  static const ValueType type = ValueType::Make(K, name, &CopyValue<T>);
  return type;
}

// The owner pointer that FieldInfo::address receives, cast to T.
template <typename T>
T* OwnerCast(void* owner) {
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<T*>(static_cast<Component*>(owner));
  else if constexpr (std::is_base_of_v<Resource, T>)
    return static_cast<T*>(static_cast<Resource*>(owner));
  else
    return static_cast<T*>(owner);
}

}  // namespace detail

template <>
struct ValueTypeOf<bool> {
  static const ValueType& Get() { return detail::PlainValueType<bool, ValueKind::Bool>("bool"); }
};
template <>
struct ValueTypeOf<int> {
  static const ValueType& Get() { return detail::PlainValueType<int, ValueKind::Int>("int"); }
};
template <>
struct ValueTypeOf<float> {
  static const ValueType& Get() { return detail::PlainValueType<float, ValueKind::Float>("float"); }
};
template <>
struct ValueTypeOf<std::string> {
  static const ValueType& Get() { return detail::PlainValueType<std::string, ValueKind::String>("string"); }
};
template <>
struct ValueTypeOf<Vec2> {
  static const ValueType& Get() { return detail::PlainValueType<Vec2, ValueKind::Vec2>("Vec2"); }
};
template <>
struct ValueTypeOf<Vec3> {
  static const ValueType& Get() { return detail::PlainValueType<Vec3, ValueKind::Vec3>("Vec3"); }
};
template <>
struct ValueTypeOf<Color> {
  static const ValueType& Get() { return detail::PlainValueType<Color, ValueKind::Color>("Color"); }
};
template <>
struct ValueTypeOf<Quat> {
  static const ValueType& Get() { return detail::PlainValueType<Quat, ValueKind::Quat>("Quat"); }
};
template <>
struct ValueTypeOf<Ref<GameObject>> {
  static const ValueType& Get() {
    return detail::PlainValueType<Ref<GameObject>, ValueKind::ObjectRef>("object reference");
  }
};

template <typename E>
requires std::is_enum_v<E>
struct ValueTypeOf<E> {
  static const ValueType& Get() {
    static const ValueType type = [] {
      ValueType t = ValueType::Make(ValueKind::Enum, "enum", &detail::CopyValue<E>);
      t.enumEntries = std::span<const EnumEntry>(EnumTraits<E>::entries);
      t.getEnum = [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); };
      t.setEnum = [](void* v, int x) { *static_cast<E*>(v) = static_cast<E>(x); };
      return t;
    }();
    return type;
  }
};

template <typename T>
requires(!std::is_same_v<T, GameObject>) struct ValueTypeOf<Ref<T>> {
  static const ValueType& Get() {
    static const ValueType type = [] {
      ValueType t = ValueType::Make(ValueKind::ComponentRef, "component reference", &detail::CopyValue<Ref<T>>);
      t.target = [] { return &TypeOf<T>(); };
      return t;
    }();
    return type;
  }
};

template <typename T>
struct ValueTypeOf<TemplateRef<T>> {
  static const ValueType& Get() {
    static const ValueType type = [] {
      ValueType t = ValueType::Make(ValueKind::Template, "template reference", &detail::CopyValue<TemplateRef<T>>);
      if constexpr (!std::is_same_v<T, GameObject>) t.target = [] { return &TypeOf<T>(); };
      return t;
    }();
    return type;
  }
};

template <typename T>
struct ValueTypeOf<ResourceRef<T>> {
  static const ValueType& Get() {
    static const ValueType type = [] {
      ValueType t = ValueType::Make(ValueKind::Resource, "resource reference", &detail::CopyValue<ResourceRef<T>>);
      t.target = [] { return &TypeOf<T>(); };
      return t;
    }();
    return type;
  }
};

template <typename E>
struct ValueTypeOf<std::vector<E>> {
  static const ValueType& Get() {
    static const ValueType type = [] {
      ValueType t = ValueType::Make(ValueKind::List, "list", &detail::CopyValue<std::vector<E>>);
      t.element = &ValueTypeOf<E>::Get();
      t.size = [](const void* v) { return static_cast<const std::vector<E>*>(v)->size(); };
      t.resize = [](void* v, std::size_t n) { static_cast<std::vector<E>*>(v)->resize(n); };
      t.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<std::vector<E>*>(v))[i]; };
      return t;
    }();
    return type;
  }
};

template <typename T>
class TypeBuilder;

namespace detail {

// Whether a NumberRange can bound a field of this type.
template <typename V>
constexpr bool HoldsNumbers() {
  if constexpr (std::is_same_v<V, int> || std::is_same_v<V, float> || std::is_same_v<V, Vec2> ||
                std::is_same_v<V, Vec3>)
    return true;
  else if constexpr (requires { typename V::value_type; } && std::is_same_v<V, std::vector<typename V::value_type>>)
    return HoldsNumbers<typename V::value_type>();
  else
    return false;
}

template <typename T>
concept Describable = requires(TypeBuilder<T>& b) {
  T::Describe(b);
};
}  // namespace detail

// Records: plain structs with a Describe of their own, stored by value.
template <typename T>
requires(std::is_class_v<T> && !std::is_base_of_v<Component, T> && !std::is_base_of_v<Resource, T> &&
         detail::Describable<T>) struct ValueTypeOf<T> {
  static const ValueType& Get() {
    static const ValueType type = [] {
      ValueType t = ValueType::Make(ValueKind::Record, "record", &detail::CopyValue<T>);
      t.target = [] { return &TypeOf<T>(); };
      return t;
    }();
    return type;
  }
};

namespace detail {

template <typename A>
A ConvertArg(const MethodValue& v) {
  if constexpr (std::is_same_v<A, int>) {
    if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int>(&v)) return *i;
    return 0;
  } else if constexpr (std::is_same_v<A, float>) {
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto* f = std::get_if<float>(&v)) return *f;
    return 0.0f;
  } else if constexpr (std::is_same_v<A, bool>) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    return false;
  } else {
    if (auto* str = std::get_if<std::string>(&v)) return *str;
    return std::string();
  }
}

template <typename A>
constexpr MethodArg ArgKind() {
  if constexpr (std::is_same_v<A, int>) return MethodArg::Int;
  if constexpr (std::is_same_v<A, float>) return MethodArg::Float;
  if constexpr (std::is_same_v<A, bool>) return MethodArg::Bool;
  if constexpr (std::is_same_v<A, std::string>) return MethodArg::String;
}

template <typename T, auto Fn, typename C>
MethodInfo MakeMethod(const char* name, void (C::*)()) {
  return MethodInfo{name, MethodArg::None, [](void* owner, const MethodValue&) { (OwnerCast<T>(owner)->*Fn)(); }};
}

template <typename T, auto Fn, typename C, typename A>
MethodInfo MakeMethod(const char* name, void (C::*)(A)) {
  using Arg = std::remove_cvref_t<A>;
  static_assert(std::is_same_v<Arg, int> || std::is_same_v<Arg, float> || std::is_same_v<Arg, bool> ||
                    std::is_same_v<Arg, std::string>,
                "a scene-callable method takes no argument or one int, float, bool or string");
  return MethodInfo{name, ArgKind<Arg>(),
                    [](void* owner, const MethodValue& v) { (OwnerCast<T>(owner)->*Fn)(ConvertArg<Arg>(v)); }};
}

}  // namespace detail

// What the state dump shows of an event: how many listeners it has (who is
// wired to whom).
struct EventSummary {
  int handlers = 0;
  static void Describe(TypeBuilder<EventSummary>& t);
};

// What the state dump shows of an object pool: its fixed size and how many of
// its objects are handed out.
struct PoolSummary {
  int size = 0;
  int active = 0;
  static void Describe(TypeBuilder<PoolSummary>& t);
};

namespace detail {

template <typename R>
struct IsOptional : std::false_type {};
template <typename V>
struct IsOptional<std::optional<V>> : std::true_type {};

template <typename R>
struct IsVariant : std::false_type {};
template <typename... V>
struct IsVariant<std::variant<V...>> : std::true_type {};

// Hands a computed value to the dump's sink: a reflected value type as it
// is; an optional, a pointer or a variant through what it holds; a pointer to
// a scene object or component as a reference (its object's path).
template <typename R>
void ShowComputed(const R& value, ComputedInfo::Sink show, void* context) {
  if constexpr (IsOptional<R>::value) {
    if (value)
      ShowComputed(*value, show, context);
    else
      show(context, nullptr, nullptr);
  } else if constexpr (IsVariant<R>::value) {
    std::visit([&](const auto& v) { ShowComputed(v, show, context); }, value);
  } else if constexpr (std::is_pointer_v<R>) {
    using Target = std::remove_cv_t<std::remove_pointer_t<R>>;
    if (!value) {
      show(context, nullptr, nullptr);
    } else if constexpr (std::is_base_of_v<Object, Target>) {
      const Ref<Target> ref(const_cast<Target*>(value));
      ShowComputed(ref, show, context);
    } else {
      ShowComputed(*value, show, context);
    }
  } else {
    show(context, &ValueTypeOf<R>::Get(), &value);
  }
}

// The result of Getter on owner: a const member function, a data member or a
// function of const T&.
template <typename T, auto Getter>
decltype(auto) CallGetter(void* owner) {
  const T& self = *OwnerCast<T>(owner);
  if constexpr (std::is_member_function_pointer_v<decltype(Getter)>)
    return (self.*Getter)();
  else if constexpr (std::is_member_object_pointer_v<decltype(Getter)>)
    return (self.*Getter);
  else
    return Getter(self);
}

}  // namespace detail

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  void Name(std::string name) { info_.name = std::move(name); }

  // Among components waiting to start in the same frame, lower orders start
  // first (default 0): a spawner that builds its pool before the level that
  // counts the pooled enemies.
  void StartOrder(int order) { info_.startOrder = order; }

  // Declares a reflected base class; its fields come first.
  template <typename Base>
  void Inherits() {
    static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>);
    info_.base = &TypeOf<Base>();
    std::string name = std::move(info_.name);
    TypeBuilder<Base> base(info_);
    Base::Describe(base);
    info_.name = std::move(name);
  }

  // A value that templates and scenes set; copied into each instance, dumped.
  template <auto Member>
  void Field(const char* name, std::uint32_t extraFlags = 0) {
    Add<Member>(name, kSerialized | kDumped | extraFlags);
  }

  // The same, for a number (or a vector or list of them) that assets may set
  // only within range: see NumberRange.
  template <auto Member>
  void Field(const char* name, NumberRange range, std::uint32_t extraFlags = 0) {
    static_assert(detail::HoldsNumbers<std::remove_cvref_t<decltype(std::declval<T&>().*Member)>>(),
                  "a range bounds an int, a float, a Vec2, a Vec3 or a list of them");
    Add<Member>(name, kSerialized | kDumped | extraFlags, range);
  }

  // A value that templates and scenes set and that is copied into each
  // instance like a Field, but is a secret of the deployment (an app token):
  // never written to the state dump, a trace or the log.
  template <auto Member>
  void Secret(const char* name, std::uint32_t extraFlags = 0) {
    Add<Member>(name, kSerialized | kSecret | (extraFlags & ~static_cast<std::uint32_t>(kDumped)));
  }

  // An operation scenes may wire to widgets and animation events:
  // void Fn(), or void Fn(int | float | bool | std::string).
  template <auto Fn>
  void Method(const char* name) {
    info_.methods.push_back(detail::MakeMethod<T, Fn>(name, Fn));
  }

  // Runtime state shown in the state dump, never loaded or copied.
  template <auto Member>
  void State(const char* name) {
    Add<Member>(name, kDumped);
  }

  // A value computed for the state dump when it is written, through a const
  // member function, a data member or a function of const T&
  // (`+[](const T& self) { ... }`). It may give any value type a field may
  // have, a std::optional or a pointer of one (empty: null), a std::variant
  // of them (the one it holds), or a pointer to a scene object or component
  // (its object's path). Named like a field, it shows in the field's place
  // (a target that may be unset, a value stored as a float but read as an int).
  template <auto Getter>
  void Computed(const char* name) {
    info_.computed.push_back(ComputedInfo{name, [](void* owner, ComputedInfo::Sink show, void* context) {
                                            detail::ShowComputed(detail::CallGetter<T, Getter>(owner), show, context);
                                          }});
  }

  // An event member (Event or EventOf<...>) shown as {"handlers": n}.
  template <auto Member>
  void Event(const char* name) {
    info_.computed.push_back(ComputedInfo{name, [](void* owner, ComputedInfo::Sink show, void* context) {
                                            const EventSummary summary{
                                                static_cast<int>(detail::CallGetter<T, Member>(owner).Count())};
                                            detail::ShowComputed(summary, show, context);
                                          }});
  }

  // An object pool, through a getter that gives a pointer to it, shown as
  // {"size": n, "active": n}; null while there is none.
  template <auto Getter>
  void Pool(const char* name) {
    info_.computed.push_back(
        ComputedInfo{name, [](void* owner, ComputedInfo::Sink show, void* context) {
                       const auto* pool = detail::CallGetter<T, Getter>(owner);
                       if (!pool) return show(context, nullptr, nullptr);
                       const PoolSummary summary{static_cast<int>(pool->Size()), static_cast<int>(pool->ActiveCount())};
                       detail::ShowComputed(summary, show, context);
                     }});
  }

 private:
  template <auto Member>
  void Add(const char* name, std::uint32_t flags, NumberRange range = {}) {
    using Value = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
    info_.fields.push_back(FieldInfo{name, &ValueTypeOf<Value>::Get(),
                                     [](void* owner) -> void* { return &(detail::OwnerCast<T>(owner)->*Member); },
                                     flags, range});
  }

  TypeInfo& info_;
};

inline void EventSummary::Describe(TypeBuilder<EventSummary>& t) {
  t.Name("EventSummary");
  t.State<&EventSummary::handlers>("handlers");
}

inline void PoolSummary::Describe(TypeBuilder<PoolSummary>& t) {
  t.Name("PoolSummary");
  t.State<&PoolSummary::size>("size");
  t.State<&PoolSummary::active>("active");
}

namespace detail {

template <typename T>
std::uint32_t HookMask() {
  std::uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) mask |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) mask |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) mask |= kHookFixedUpdate;
  return mask;
}

template <typename T>
TypeInfo BuildTypeInfo() {
  TypeInfo info;
  if constexpr (std::is_base_of_v<Component, T>) {
    info.category = TypeCategory::Component;
    info.componentIndex = NextComponentIndex();
    info.hooks = HookMask<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.createComponent = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  } else if constexpr (std::is_base_of_v<Resource, T>) {
    info.category = TypeCategory::Resource;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.createResource = [] { return std::unique_ptr<Resource>(std::make_unique<T>()); };
  } else {
    info.category = TypeCategory::Record;
  }
  if constexpr (Describable<T>) {
    TypeBuilder<T> builder(info);
    T::Describe(builder);
  }
  // A computed value named like a field shows in its place: the field stays
  // for loading, copying and lookups, and leaves the dump to the getter.
  for (const ComputedInfo& c : info.computed)
    for (FieldInfo& f : info.fields)
      if (std::string_view(f.name) == c.name) f.flags &= ~static_cast<std::uint32_t>(kDumped);
  if (info.name.empty()) info.name = typeid(T).name();
  return info;
}

}  // namespace detail

// The reflection of T, built on first use.
template <typename T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = detail::BuildTypeInfo<T>();
  return info;
}

}  // namespace lh
