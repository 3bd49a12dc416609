#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

// The scene "End screen", shown once every placement level is won: its one
// button takes the player back to the first scene of the scene list, where
// the game starts.
class EndScreen : public lh::Component {
 public:
  // Loads the first scene of the scene list (wired to the screen's button).
  void menu();

  static void Describe(lh::TypeBuilder<EndScreen>& t);
};
