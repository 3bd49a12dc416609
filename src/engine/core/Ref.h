#pragma once

#include <type_traits>

#include "engine/core/Object.h"

namespace lh {

// The untyped part of every Ref; reflection and template copying work on it.
struct RefBase {
  ObjectHandle handle;

  Object* GetObject() const { return Object::Lookup(handle); }
  bool operator==(const RefBase&) const = default;
};

// A reference to a scene object or component that reads as empty once its
// target is destroyed. Cheap to copy; checking it is one table lookup.
template <typename T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) handle = static_cast<const Object*>(target)->Handle();
  }

  T* Get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return GetObject() != nullptr; }
  bool operator==(const Ref&) const = default;
  bool operator==(const T* other) const { return Get() == other; }
};

}  // namespace lh
