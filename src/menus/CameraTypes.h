#pragma once

namespace lh {
class TypeRegistry;
}

// Adds the two camera controls of placement scenes (CamController for
// keyboard and mouse, CamJoystick for touch screens) to the registry.
void RegisterMenuCameraTypes(lh::TypeRegistry& registry);
