#pragma once

#include "defence/hud/UiAnimatableElement.h"

namespace lh {
class Text;
}

namespace Game::Scripts::UI {

// The counter of soldiers the player may still place.
class AvailableToSpawnController : public lh::Component {
 public:
  lh::Ref<lh::Text> value;  // shows the amount in plain decimal
  lh::Ref<ui::UiAnimatableElement> element;

  void SetAvailableSoldiersToSpawnAmount(int amount);
  void Show(bool withAnimation);
  void Hide(bool withAnimation);

  static void Describe(lh::TypeBuilder<AvailableToSpawnController>& t);
};

}  // namespace Game::Scripts::UI
