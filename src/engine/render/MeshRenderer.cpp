#include "engine/render/MeshRenderer.h"

namespace lh {

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

Material& MeshRenderer::material() {
  if (!ownMaterial_) {
    ownMaterial_ = std::make_unique<Material>();
    if (const Material* shared = sharedMaterial.Get()) {
      *ownMaterial_ = *shared;
      ownMaterial_->SetIdentity(shared->Name() + " (Instance)", &TypeOf<Material>());
    } else {
      ownMaterial_->SetIdentity("Default-Material (Instance)", &TypeOf<Material>());
    }
    hasOwnMaterial_ = true;
  }
  return *ownMaterial_;
}

const Material* MeshRenderer::DrawnMaterial() const { return ownMaterial_ ? ownMaterial_.get() : sharedMaterial.Get(); }

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Name("MeshRenderer");
  t.Field<&MeshRenderer::mesh>("mesh");
  t.Field<&MeshRenderer::sharedMaterial>("sharedMaterial");
  t.State<&MeshRenderer::hasOwnMaterial_>("hasOwnMaterial");
}

}  // namespace lh
