/*
 * Writes a number to a text widget and passes visibility calls to an animated element; the two are
 * independent, so the amount can be set while the counter is hidden.
 */
#include "defence/hud/AvailableToSpawnController.h"

#include <string>

#include "engine/ui/Text.h"

namespace Game::Scripts::UI {

void AvailableToSpawnController::Describe(lh::TypeBuilder<AvailableToSpawnController>& t) {
  t.Name("AvailableToSpawnController");
  t.Field<&AvailableToSpawnController::value>("value");
  t.Field<&AvailableToSpawnController::element>("element");
  t.Method<&AvailableToSpawnController::SetAvailableSoldiersToSpawnAmount>("SetAvailableSoldiersToSpawnAmount");
  t.Method<&AvailableToSpawnController::Show>("Show");
  t.Method<&AvailableToSpawnController::Hide>("Hide");
}

void AvailableToSpawnController::SetAvailableSoldiersToSpawnAmount(int amount) {
  // The amount is written as given, without clamping: 0 shows as 0 and a negative value keeps its
  // minus sign.
  if (lh::Text* text = value.Get()) text->SetText(std::to_string(amount));
}

void AvailableToSpawnController::Show(bool withAnimation) {
  if (auto* e = element.Get()) e->Show(withAnimation);
}

void AvailableToSpawnController::Hide(bool withAnimation) {
  if (auto* e = element.Get()) e->Hide(withAnimation);
}

}  // namespace Game::Scripts::UI
