/*
 * Edits a polyline's point list and hands the points out in world space. The list has no gaps:
 * SetPositionCount or SetPositions must make room before SetPosition can fill a place.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"

namespace lh {

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) count = 0;
  // back() on an empty vector is undefined, hence the separate case. Points A, B and a count of 4
  // give A, B, B, B.
  const Vec3 fill = positions.empty() ? Vec3() : positions.back();
  positions.resize(static_cast<std::size_t>(count), fill);
}

bool LineRenderer::SetPosition(int index, Vec3 position) {
  if (index < 0 || index >= positionCount()) return false;
  positions[static_cast<std::size_t>(index)] = position;
  return true;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3();
  return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> points) { positions.assign(points.begin(), points.end()); }

void LineRenderer::WorldPositions(std::vector<Vec3>& out) const {
  // Replaces what out held but keeps its capacity, so a caller that reuses one vector rarely
  // allocates.
  out.clear();
  out.reserve(positions.size());
  for (const Vec3& p : positions) out.push_back(useWorldSpace ? p : transform().TransformPoint(p));
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
  t.Name("LineRenderer");
  t.Field<&LineRenderer::positions>("positions", kWorldCoordinate);
  t.Field<&LineRenderer::startWidth>("startWidth", NumberRange{0, 1000});
  t.Field<&LineRenderer::endWidth>("endWidth", NumberRange{0, 1000});
  t.Field<&LineRenderer::color>("color");
  t.Field<&LineRenderer::useWorldSpace>("useWorldSpace");
  t.Field<&LineRenderer::loop>("loop");
  t.Computed<&LineRenderer::positionCount>("positionCount");
}

}  // namespace lh
