/*
 * Describes Health for reflection: the maximum is a field, the present points are run-time state.
 */
#include "defence/units/Health.h"

namespace Game::Scripts {

void Health::Describe(lh::TypeBuilder<Health>& t) {
  t.Name("Health");
  t.Field<&Health::maxHitPoints>("maxHitPoints", lh::NumberRange{0, 1e9});
  t.State<&Health::currentHitPoints>("CurrentHitPoints");
}

}  // namespace Game::Scripts
