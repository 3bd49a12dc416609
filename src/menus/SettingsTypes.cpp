/*
 * Makes Settings known to the type registry the caller passes in.
 */
#include "menus/SettingsTypes.h"

#include "engine/core/TypeRegistry.h"
#include "menus/Settings.h"

void RegisterSettingsTypes(lh::TypeRegistry& registry) { registry.Add<Settings>(); }
