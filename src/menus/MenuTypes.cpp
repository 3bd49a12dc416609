#include "menus/MenuTypes.h"

#include "engine/core/TypeRegistry.h"
#include "menus/BackToMenu.h"
#include "menus/Menu.h"

void RegisterMenuTypes(lh::TypeRegistry& registry) {
  registry.Add<Menu>();
  registry.Add<BackToMenu>();
}
