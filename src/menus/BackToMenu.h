#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

// Takes the player from another scene back to the level menu, the first
// scene of the scene list, after the screen fade. Wired to a scene's home
// button; backKey (a key name, "escape"; empty: none) does the same.
class BackToMenu : public lh::Component {
 public:
  lh::Ref<lh::Animator> transition;  // the screen fade; trigger "fade"
  std::string backKey;

  void Update() override;
  void back();

  bool Leaving() const { return leaving; }

  static void Describe(lh::TypeBuilder<BackToMenu>& t);

 private:
  lh::Routine toMenu();

  bool leaving = false;  // the fade has started: a second press changes nothing
};
