#include "placement/units/DestroyTime.h"

#include "engine/core/World.h"

// Awake, not Start: it runs on the object's first activation even for a
// disabled component, which never starts.
void DestroyTime::Awake() { world().Destroy(&gameObject(), deadTime); }

void DestroyTime::Describe(lh::TypeBuilder<DestroyTime>& t) {
  t.Name("DestroyTime");
  t.Field<&DestroyTime::deadTime>("deadTime", lh::kSeconds);
}
