/*
 * Turns the state of the king's unit into events for the level. Update compares hit points until
 * the first damage, then idles until Refresh clears wasAttacked. The callback set in Start leads
 * to OnDeath, which hides the king and his bar; Refresh shows both again.
 */
#include "defence/level/King.h"

#include <cmath>
#include <limits>

#include "defence/units/Health.h"
#include "defence/units/HealthBar.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/core/GameObject.h"

namespace Game::Scripts {

bool King::Approximately(float a, float b) {
  const float larger = std::fmax(std::fabs(a), std::fabs(b));
  // For a maximum of 100 the tolerance is about 0.0001, so a loss of 0.1 counts as damage. The
  // second term keeps it above zero, so that 0 equals 0 under the strict comparison.
  const float tolerance = std::fmax(1e-6f * larger, std::numeric_limits<float>::denorm_min() * 8.0f);
  return std::fabs(a - b) < tolerance;
}

void King::Start() {
  OptimizedUnit* u = unit.Get();
  if (!u) return;
  u->Enable();
  // The king is never destroyed and never pooled: its death is the defeat.
  u->OnDeath = [this](OptimizedUnit&, bool) { OnDeath(); };
}

void King::Update() {
  if (wasAttacked) return;
  const OptimizedUnit* u = unit.Get();
  const Health* health = u ? u->health.Get() : nullptr;
  if (!health || Approximately(health->CurrentHitPoints(), static_cast<float>(health->maxHitPoints))) return;
  wasAttacked = true;
  OnKingAttacked.Raise();
}

void King::OnDeath() {
  OnKingDeath.Raise();
  gameObject().SetActive(false);
  if (HealthBar* bar = healthBar.Get()) bar->gameObject().SetActive(false);
}

void King::OnVictory() {
  if (OptimizedUnit* u = unit.Get()) u->OnVictory();
}

void King::Refresh(Vec3 kingPosition) {
  // Comes before the flag is cleared: with hit points still below the maximum, the next Update
  // would report an attack at once.
  if (OptimizedUnit* u = unit.Get()) u->Enable();
  gameObject().SetActive(true);
  transform().SetPosition(kingPosition);
  if (HealthBar* bar = healthBar.Get()) bar->gameObject().SetActive(true);
  wasAttacked = false;
}

void King::Describe(lh::TypeBuilder<King>& t) {
  t.Name("King");
  t.Field<&King::healthBar>("healthBar");
  t.Field<&King::unit>("unit", lh::kRequired);
  t.State<&King::wasAttacked>("wasAttacked");
  t.Event<&King::OnKingAttacked>("OnKingAttacked");
  t.Event<&King::OnKingDeath>("OnKingDeath");
}

}  // namespace Game::Scripts
