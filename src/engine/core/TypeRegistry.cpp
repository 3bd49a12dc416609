#include "engine/core/TypeRegistry.h"

#include <stdexcept>

namespace lh {

void TypeRegistry::Add(const TypeInfo& type) {
  if (const TypeInfo* existing = Find(type.name)) {
    if (existing == &type) return;
    throw std::logic_error("two types registered under one name: " + type.name);
  }
  types_.push_back(&type);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  for (const TypeInfo* t : types_)
    if (t->name == name) return t;
  return nullptr;
}

}  // namespace lh
