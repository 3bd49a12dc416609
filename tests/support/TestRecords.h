#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh::test {

// A record holding a reference, for lists of records inside components: what
// copies remap and asset files fill field by field.
struct Slot {
  Ref<GameObject> holder;
  int weight = 0;
  static void Describe(TypeBuilder<Slot>& t) {
    t.Name("Slot");
    t.Field<&Slot::holder>("holder");
    t.Field<&Slot::weight>("weight");
  }
};

}  // namespace lh::test
