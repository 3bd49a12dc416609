/*
 * Describes a material's colour, shader and texture to reflection by name.
 */
#include "engine/render/Material.h"

namespace lh {

void Material::Describe(TypeBuilder<Material>& t) {
  t.Name("Material");
  t.Field<&Material::color>("color");
  t.Field<&Material::shader>("shader");
  t.Field<&Material::texture>("texture");
}

}  // namespace lh
