/*
 * Switches a soldier's body between two materials and remembers the last choice, by which the
 * spawn manager tells newly placed soldiers from confirmed ones.
 */
#include "defence/deployment/Soldier.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Game::Scripts {

void Soldier::Describe(lh::TypeBuilder<Soldier>& t) {
  t.Name("Soldier");
  t.Field<&Soldier::normalMaterial>("normalMaterial");
  t.Field<&Soldier::spawnMaterial>("spawnMaterial");
  t.Field<&Soldier::meshRenderer>("meshRenderer");
  t.State<&Soldier::isNormalMaterialActive>("isNormalMaterialActive");
}

bool Soldier::ChangeMaterial(bool isSpawn) {
  // Equal values mean the flag is about to flip: normal look active and isSpawn true gives true, a
  // repeated call gives false. This holds even without a renderer.
  const bool changed = isNormalMaterialActive == isSpawn;
  if (lh::MeshRenderer* renderer = meshRenderer.Get()) {
    const lh::ResourceRef<lh::Material>& chosen = isSpawn ? spawnMaterial : normalMaterial;
    renderer->sharedMaterial = chosen;
    // A body that was given its own copy draws that copy: give it the new look too.
    if (renderer->HasOwnMaterial() && chosen) {
      lh::Material& own = renderer->material();
      own.color = chosen->color;
      own.shader = chosen->shader;
      own.texture = chosen->texture;
    }
  }
  isNormalMaterialActive = !isSpawn;
  return changed;
}

}  // namespace Game::Scripts
