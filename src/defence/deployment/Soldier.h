#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {
class Material;
class MeshRenderer;
}  // namespace lh

namespace Game::Scripts {

// On the soldier template: swaps the body's material between the look of a
// soldier placed in the current stroke and the normal look.
class Soldier : public lh::Component {
 public:
  lh::ResourceRef<lh::Material> normalMaterial;
  lh::ResourceRef<lh::Material> spawnMaterial;  // the look while its stroke is being drawn
  lh::Ref<lh::MeshRenderer> meshRenderer;       // the body whose material is switched

  // Sets the spawn look when isSpawn, else the normal one. True exactly when
  // this changes which of the two was set last.
  bool ChangeMaterial(bool isSpawn);

  bool IsNormalMaterialActive() const { return isNormalMaterialActive; }

  static void Describe(lh::TypeBuilder<Soldier>& t);

 private:
  bool isNormalMaterialActive = true;  // which material was set last
};

}  // namespace Game::Scripts
