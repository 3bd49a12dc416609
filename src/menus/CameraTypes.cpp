/*
 * Adds both camera components of the placement scenes to the registry passed in.
 */
#include "menus/CameraTypes.h"

#include "engine/core/TypeRegistry.h"
#include "menus/CamController.h"
#include "menus/CamJoystick.h"

void RegisterMenuCameraTypes(lh::TypeRegistry& registry) {
  registry.Add<CamController>();
  registry.Add<CamJoystick>();
}
