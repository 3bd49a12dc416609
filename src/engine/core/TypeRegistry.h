#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Reflect.h"

namespace lh {

// The component, resource and record types that asset files may name, by
// their reflected name. Each engine module and the game add theirs at start-up
// (RegisterPhysicsTypes(registry), ...); the asset loader looks names up here.
class TypeRegistry {
 public:
  template <typename T>
  void Add() {
    Add(TypeOf<T>());
  }
  void Add(const TypeInfo& type);  // a second type with the same name throws std::logic_error

  const TypeInfo* Find(std::string_view name) const;
  const std::vector<const TypeInfo*>& All() const { return types_; }  // in the order added

 private:
  std::vector<const TypeInfo*> types_;
};

}  // namespace lh
