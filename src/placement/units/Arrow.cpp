/*
 * Sees a shot arrow through from its first run to its removal. Start notes the archer's tag and
 * sets the time limit; a trigger contact then sticks the arrow to a unit with a different tag,
 * removes it on the battleground, or does nothing.
 */
#include "placement/units/Arrow.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

void Arrow::Start() {
  if (const lh::GameObject* owner = arrowOwner.Get()) archerTag = owner->Tag();
  world().Destroy(&gameObject(), kLifetime);
}

void Arrow::OnTriggerEnter(lh::Collider& other) {
  lh::GameObject& hit = other.gameObject();
  const std::string& tag = hit.Tag();
  if ((tag == kEnemyTag || tag == kKnightTag) && tag != archerTag) {
    if (auto* body = GetComponent<lh::Rigidbody>()) {
      body->SetVelocity(Vec3());
      // Taken out of the physics so that only the new parent moves it.
      body->isKinematic = true;
    }
    transform().SetParent(&hit.transform(), true);
  } else if (tag == kBattleGroundTag) {
    world().Destroy(&gameObject());
  }
}

void Arrow::Describe(lh::TypeBuilder<Arrow>& t) {
  t.Name("Arrow");
  t.Field<&Arrow::arrowOwner>("arrowOwner");
  t.State<&Arrow::archerTag>("archerTag");
}
