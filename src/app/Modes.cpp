// The game's modes and the engine modules they run on. A mode brings its own
// types and content rules; joining the game is one line in kModes.
#include "app/Modes.h"

#include "defence/DefenceTypes.h"
#include "demo/DemoComponents.h"
#include "engine/anim/AnimTypes.h"
#include "engine/fx/FxTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/PlatformTypes.h"
#include "engine/render/CameraTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "menus/CameraTypes.h"
#include "menus/MenuTypes.h"
#include "menus/SettingsTypes.h"
#include "placement/PlacementTypes.h"
#include "placement/units/Unit.h"

namespace app {
namespace {

struct Mode {
  void (*registerTypes)(lh::TypeRegistry&);
  void (*addContentChecks)(lh::AssetDatabase&);  // null: no rules beyond the engine's
};

// In registration order.
constexpr Mode kModes[] = {
    {&RegisterDemoTypes, nullptr},
    {&RegisterDefenceTypes, &AddDefenceContentChecks},
    {&RegisterPlacementTypes, &AddPlacementContentChecks},
    {&RegisterMenuCameraTypes, nullptr},
    {&RegisterMenuTypes, nullptr},
    {&RegisterSettingsTypes, nullptr},
};

}  // namespace

void RegisterAllTypes(lh::TypeRegistry& registry) {
  lh::RegisterAnimTypes(registry);
  lh::RegisterFxTypes(registry);
  lh::RegisterRenderTypes(registry);
  lh::RegisterCameraTypes(registry);
  lh::RegisterPlatformTypes(registry);
  lh::RegisterUiTypes(registry);
  lh::RegisterPhysicsTypes(registry);
  lh::RegisterNavTypes(registry);
  for (const Mode& mode : kModes) mode.registerTypes(registry);
}

void AddContentChecks(lh::AssetDatabase& assets) {
  for (const Mode& mode : kModes)
    if (mode.addContentChecks) mode.addContentChecks(assets);
}

void UseStepByStepTargetSearch(bool on) { Unit::UseStepByStepSearchEverywhere(on); }

}  // namespace app
