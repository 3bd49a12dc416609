/*
 * Numbers components from a counter that starts at 1, and keeps type descriptions in a list
 * searched by name from the front. Adding the same description twice does nothing; a different one
 * under a taken name throws.
 */
#include "engine/core/TypeRegistry.h"

#include <atomic>
#include <stdexcept>

namespace lh {

std::uint32_t NextComponentIndex() {
  static std::atomic<std::uint32_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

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
