/*
 * Puts the camera component into the type registry it is given.
 */
#include "engine/render/CameraTypes.h"

#include "engine/render/Camera.h"

namespace lh {

void RegisterCameraTypes(TypeRegistry& registry) { registry.Add<Camera>(); }

}  // namespace lh
