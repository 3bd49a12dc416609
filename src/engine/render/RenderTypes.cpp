/*
 * Adds the material, mesh renderer, line renderer and render texture types to the registry it is
 * given.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"

namespace lh {

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.Add<Material>();
  registry.Add<MeshRenderer>();
  registry.Add<LineRenderer>();
  registry.Add<RenderTexture>();
}

}  // namespace lh
