/*
 * Reduces a collider and its scale to a ShapeSpec, and builds the matching Bullet shape from that.
 * SpecOf does all the scaling and clamping, so MakeShape and SmallestExtent use the dims as they
 * are. Mirrored scales and negative sizes count by their absolute value.
 */
#include "engine/physics/ShapeSpec.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace lh {

namespace {

constexpr float kMinExtent = 1e-4f;      // smallest half size / radius a shape gets
constexpr float kDefaultMargin = 0.04f;  // the simulation's usual collision margin

float Abs(float v) { return std::fabs(v); }
// An infinite or NaN extent becomes the minimum too, so neither reaches Bullet.
float MaxExtent(float v) { return std::isfinite(v) ? std::max(v, kMinExtent) : kMinExtent; }

}  // namespace

ShapeSpec SpecOf(const Collider& c, Vec3 scale) {
  const Vec3 s(Abs(scale.x), Abs(scale.y), Abs(scale.z));
  ShapeSpec spec;
  spec.kind = c.shape();
  switch (spec.kind) {
    case ColliderShape::Box: {
      // The casts here rely on shape() naming the collider's real class.
      const Vec3 size = static_cast<const BoxCollider&>(c).size;
      spec.dims = Vec3(MaxExtent(Abs(size.x) * s.x * 0.5f), MaxExtent(Abs(size.y) * s.y * 0.5f),
                       MaxExtent(Abs(size.z) * s.z * 0.5f));
      break;
    }
    case ColliderShape::Sphere: {
      // A sphere cannot become an ellipsoid, so the largest axis wins: radius 0.5 under scale (1,
      // 3, 2) gives 1.5.
      const float r = Abs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z});
      spec.dims = Vec3(MaxExtent(r), 0, 0);
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      // A direction outside 0 to 2 takes the nearest valid axis, so 7 means z.
      const int axis = std::clamp(cap.direction, 0, 2);
      const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
      const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      const float r = MaxExtent(Abs(cap.radius) * across);
      const float total = Abs(cap.height) * along;
      // The height includes both caps. Height 2 and radius 0.5 along y under scale (1, 2, 1) give
      // a total of 4 and a cylinder of 3; a height below twice the radius leaves a plain sphere.
      const float cylinder = std::isfinite(total) ? std::max(total - 2 * r, 0.0f) : 0.0f;
      spec.dims = Vec3(r, cylinder, static_cast<float>(axis));
      break;
    }
  }
  return spec;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSpec& spec) {
  switch (spec.kind) {
    case ColliderShape::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(spec.dims));
      // The margin lies inside the box; keep it well under the thinnest half size.
      const float minHalf = std::min({spec.dims.x, spec.dims.y, spec.dims.z});
      // A thinnest half size of 0.1 gets a margin of 0.025; from 0.16 upwards the usual 0.04
      // applies.
      box->setMargin(std::min(kDefaultMargin, 0.25f * minHalf));
      return box;
    }
    case ColliderShape::Sphere:
      return std::make_unique<btSphereShape>(spec.dims.x);
    case ColliderShape::Capsule: {
      const float r = spec.dims.x;
      const float h = spec.dims.y;
      const int axis = static_cast<int>(spec.dims.z);
      // Bullet has a class for each capsule axis, the plain one standing along y. All take the
      // cylinder length without the caps, as dims.y holds it.
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

float SmallestExtent(const ShapeSpec& spec) {
  if (spec.kind == ColliderShape::Box) return std::min({spec.dims.x, spec.dims.y, spec.dims.z});
  return spec.dims.x;
}

}  // namespace lh
