/*
 * Gives a renderer its own material on demand and reports the one that gets drawn. material()
 * makes the copy on its first call, DrawnMaterial() prefers that copy to the shared one, and
 * DrawnLook passes the same choice on to the type description. Once the copy exists, later changes
 * to the shared material no longer show on this object.
 */
#include "engine/render/MeshRenderer.h"

#include <optional>
#include <string>

namespace lh {
namespace {

// What the dump shows of the material drawn.
struct MaterialLook {
  Color color;
  std::string shader;

  static void Describe(TypeBuilder<MaterialLook>& t) {
    t.Name("MaterialLook");
    t.State<&MaterialLook::color>("color");
    t.State<&MaterialLook::shader>("shader");
  }
};

std::optional<MaterialLook> DrawnLook(const MeshRenderer& renderer) {
  const Material* m = renderer.DrawnMaterial();
  if (!m) return std::nullopt;
  return MaterialLook{m->color, m->shader};
}

}  // namespace

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

Material& MeshRenderer::material() {
  if (!ownMaterial_) {
    ownMaterial_ = std::make_unique<Material>();
    if (const Material* shared = sharedMaterial.Get()) {
      *ownMaterial_ = *shared;
      // Set after the assignment, so that copying the shared material cannot overwrite the new
      // name: "Red" becomes "Red (Instance)".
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
  // This object's own copy once it has one, else the shared one; null for none.
  t.Computed<&DrawnLook>("material");
}

}  // namespace lh
