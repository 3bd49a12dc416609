#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"

namespace lh {

// The shapes the game's figures are built from.
enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

template <>
struct EnumTraits<PrimitiveMesh> {
  static constexpr EnumEntry entries[] = {{"Cube", 0},     {"Sphere", 1}, {"Capsule", 2},
                                          {"Cylinder", 3}, {"Plane", 4},  {"Quad", 5}};
};

// Draws one primitive mesh with a material. The shared material is the
// resource every object using it sees; material() gives this object its own
// copy (made on the first call, from the shared one) so that changing its
// colour touches nothing else.
class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  ResourceRef<Material> sharedMaterial;

  MeshRenderer();
  ~MeshRenderer() override;

  // This object's own material; the first call copies the shared one (or a
  // default material when there is none).
  Material& material();
  bool HasOwnMaterial() const { return ownMaterial_ != nullptr; }
  // What gets drawn: the own copy if made, else the shared material (may be null).
  const Material* DrawnMaterial() const;

  static void Describe(TypeBuilder<MeshRenderer>& t);

 private:
  std::unique_ptr<Material> ownMaterial_;
  bool hasOwnMaterial_ = false;  // mirrors ownMaterial_ for the state dump
};

}  // namespace lh
