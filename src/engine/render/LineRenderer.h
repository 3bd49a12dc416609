#pragma once

#include <span>
#include <vector>

#include "common/Color.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace lh {

// Draws a polyline through its points: the stroke the player draws on the
// ground, the outline of the placement border. Points are world positions
// when useWorldSpace is set, else relative to the object's transform. The
// width goes linearly from startWidth at the first point to endWidth at the last.
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color color = Color::White();
  bool useWorldSpace = true;
  bool loop = false;  // joins the last point back to the first

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Grows with copies of the last point (the origin when empty) or cuts off the tail; negative counts as 0.
  void SetPositionCount(int count);
  // Index outside [0, positionCount) changes nothing and returns false.
  bool SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;  // the origin when out of range
  void SetPositions(std::span<const Vec3> points);

  // The points in world space (transformed through the object when !useWorldSpace).
  void WorldPositions(std::vector<Vec3>& out) const;

  static void Describe(TypeBuilder<LineRenderer>& t);
};

}  // namespace lh
