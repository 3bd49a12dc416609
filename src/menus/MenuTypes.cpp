/*
 * Adds three menu components, the pause menu among them, to the registry passed in.
 */
#include "menus/MenuTypes.h"

#include "engine/core/TypeRegistry.h"
#include "menus/BackToMenu.h"
#include "menus/Menu.h"
#include "menus/PauseMenu.h"

void RegisterMenuTypes(lh::TypeRegistry& registry) {
  registry.Add<Menu>();
  registry.Add<BackToMenu>();
  registry.Add<PauseMenu>();
}
