/*
 * Loads scene 0 when menu runs, which Describe exposes by name for the button.
 */
#include "placement/battle/EndScreen.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/World.h"

void EndScreen::menu() { lh::AssetDatabase::Of(world()).LoadScene(world(), 0); }

void EndScreen::Describe(lh::TypeBuilder<EndScreen>& t) {
  t.Name("EndScreen");
  t.Method<&EndScreen::menu>("menu");
}
