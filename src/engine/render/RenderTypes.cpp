#include "engine/render/RenderTypes.h"

#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace lh {

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.Add<Material>();
  registry.Add<MeshRenderer>();
  registry.Add<LineRenderer>();
}

}  // namespace lh
