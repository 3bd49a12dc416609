#pragma once

#include <string>

#include "defence/hud/UiAnimatableElement.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "support/TestWorld.h"

namespace Game::Scripts::test {

// A world with helpers that build HUD widgets the way the defence scene does:
// each widget object carries an animator (no controller: it only holds its
// parameters) and the animated element driving it.
struct HudWorld : lh::test::TestWorld {
  ui::UiAnimatableElement* MakeElement(const std::string& name) {
    lh::GameObject* o = world.CreateObject(name);
    auto* element = o->AddComponent<ui::UiAnimatableElement>();
    element->animator = o->AddComponent<lh::Animator>();
    return element;
  }

  // The last value the widget's "State" parameter received.
  static int StateOf(const ui::UiAnimatableElement& element) { return element.animator->GetInteger("State"); }
  static int StateOf(const lh::GameObject& o) {
    return o.GetComponent<ui::UiAnimatableElement>()->animator->GetInteger("State");
  }
};

constexpr int kShow = static_cast<int>(BaseUiElementState::SHOW);
constexpr int kHide = static_cast<int>(BaseUiElementState::HIDE);

}  // namespace Game::Scripts::test
