#include "defence/level/AnimatableCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/MathUtil.h"
#include "defence/level/EnemySpawner.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace Game::Scripts {

Vec3 FitFraming(const Quat& rotation, const std::vector<Vec3>& points, float fovDegrees, float aspect, lh::Rect safe,
                Vec3 fallback) {
  if (points.empty() || !(aspect > 0) || !(fovDegrees > 0)) return fallback;
  const Vec3 right = rotation * Vec3(1, 0, 0);
  const Vec3 up = rotation * Vec3(0, 1, 0);
  const Vec3 forward = rotation * Vec3(0, 0, 1);
  const float ty = std::tan(fovDegrees * 0.5f * kDeg2Rad);
  const float tx = ty * aspect;
  // The safe area in normalised device units (-1..1) on each axis.
  const float l = safe.xMin() * 2 - 1, r = safe.xMax() * 2 - 1;
  const float b = safe.yMin() * 2 - 1, t = safe.yMax() * 2 - 1;
  // A point p at depth f − c_f in front of the camera shows at
  // (a − c_a) / ((f − c_f) × tan) on an axis, a = p · axis. It is inside [lo, hi]
  // when a − hi × tan × (f − c_f) <= c_a <= a − lo × tan × (f − c_f). The camera's
  // depth c_f is as large (as close) as lets one c_a satisfy every point on both axes.
  struct Axis {
    Vec3 dir;
    float tan, lo, hi;
    float minLow = std::numeric_limits<float>::max();    // min over points of a − lo × tan × f
    float maxHigh = -std::numeric_limits<float>::max();  // max over points of a − hi × tan × f
  };
  Axis axes[2] = {{right, tx, l, r}, {up, ty, b, t}};
  for (Axis& ax : axes) {
    for (const Vec3& p : points) {
      const float a = Vec3::Dot(p, ax.dir), f = Vec3::Dot(p, forward);
      ax.minLow = std::min(ax.minLow, a - ax.lo * ax.tan * f);
      ax.maxHigh = std::max(ax.maxHigh, a - ax.hi * ax.tan * f);
    }
  }
  float depth = std::numeric_limits<float>::max();
  for (const Axis& ax : axes) {
    const float span = (ax.hi - ax.lo) * ax.tan;
    if (span > 0) depth = std::min(depth, (ax.minLow - ax.maxHigh) / span);
  }
  if (depth == std::numeric_limits<float>::max()) return fallback;
  // Centre each axis in its allowed range at that depth.
  float c[2];
  for (int i = 0; i < 2; ++i) {
    const Axis& ax = axes[i];
    c[i] = 0.5f * ((ax.maxHigh + ax.hi * ax.tan * depth) + (ax.minLow + ax.lo * ax.tan * depth));
  }
  return right * c[0] + up * c[1] + forward * depth;
}

int AnimatableCamera::State() {
  static const int id = lh::Animator::StringToHash("State");
  return id;
}

void AnimatableCamera::Start() {
  camera = GetComponent<lh::Camera>();
  levelManager = world().FindObjectOfType<LevelManager>();
}

void AnimatableCamera::OnLevelLoad() { SetState(LEVEL_LOAD_STATE); }
void AnimatableCamera::OnBattleStart() { SetState(BATTLE_START_STATE); }
void AnimatableCamera::OnLevelEnd() { SetState(LEVEL_END_STATE); }

void AnimatableCamera::SetState(int value) {
  if (lh::Animator* a = animator.Get()) a->SetInteger(State(), value);
}

void AnimatableCamera::GatherPoints() {
  framedPoints.clear();
  const Vec3 lift(0, headroom, 0);
  float x0 = std::numeric_limits<float>::max(), x1 = -x0, z0 = x0, z1 = -x0;
  auto take = [&](Vec3 feet) {
    framedPoints.push_back(feet);
    framedPoints.push_back(feet + lift);
    x0 = std::min(x0, feet.x);
    x1 = std::max(x1, feet.x);
    z0 = std::min(z0, feet.z);
    z1 = std::max(z1, feet.z);
  };
  Vec3 kingAt;
  const bool hasKing = king.Get() != nullptr;
  if (hasKing) {
    kingAt = king->transform().Position();
    take(kingAt);
  }
  float gatesFar = -std::numeric_limits<float>::max();
  if (LevelManager* manager = levelManager.Get()) {
    if (Level* level = manager->CurrentLevel()) {
      spawners.clear();
      level->gameObject().GetComponentsInChildren(spawners);
      for (EnemySpawner* s : spawners) {
        const Vec3 gate = s->transform().Position();
        take(gate);
        gatesFar = std::max(gatesFar, gate.z);
      }
    }
  }
  if (framedPoints.empty()) return;
  // The field: the ground between the king and the gates, with room around them to draw on.
  x0 -= fieldSideMargin;
  x1 += fieldSideMargin;
  if (hasKing) {
    x0 = std::min(x0, kingAt.x - minFieldHalfWidth);
    x1 = std::max(x1, kingAt.x + minFieldHalfWidth);
    z0 = kingAt.z - fieldBehindKing;
  }
  if (gatesFar > -std::numeric_limits<float>::max()) z1 = gatesFar + fieldBeyondGates;
  x0 = std::max(x0, groundMin.x);
  x1 = std::min(x1, groundMax.x);
  z0 = std::max(z0, groundMin.z);
  z1 = std::min(z1, groundMax.z);
  for (float x : {x0, x1})
    for (float z : {z0, z1}) framedPoints.emplace_back(x, 0.0f, z);
}

lh::Rect AnimatableCamera::ComputeSafeArea(float width, float height) const {
  float top = 0, bottom = 0;  // pixels taken by the bands
  for (const lh::Ref<lh::RectTransform>& ref : keepClearOf) {
    const lh::RectTransform* rect = ref.Get();
    if (!rect) continue;
    // The widget's place at its resting size: its show animation pops the
    // scale, and the framing should not breathe with it.
    const lh::Rect shown = rect->ScreenRect();
    const Vec3 scale = rect->transform().LocalScale();
    const Vec2 pivot = rect->ScreenPosition();
    const float sy = std::fabs(scale.y) > 1e-4f ? std::fabs(scale.y) : 1.0f;
    const float yMin = pivot.y + (shown.yMin() - pivot.y) / sy;
    const float yMax = pivot.y + (shown.yMax() - pivot.y) / sy;
    if ((yMin + yMax) * 0.5f >= height * 0.5f)
      top = std::max(top, height - yMin);
    else
      bottom = std::max(bottom, yMax);
  }
  const float m = screenMargin * height;
  const float left = m / width;
  const float yLow = std::min((bottom + m) / height, 0.45f);
  const float yHigh = std::max(1.0f - (top + m) / height, 0.55f);
  return lh::Rect(left, yLow, 1 - 2 * left, yHigh - yLow);
}

void AnimatableCamera::LateUpdate() {
  lh::Camera* cam = camera.Get();
  if (!cam) return;
  GatherPoints();
  if (framedPoints.empty()) return;
  const float width = static_cast<float>(cam->pixelWidth()), height = static_cast<float>(cam->pixelHeight());
  if (!(width > 0) || !(height > 0)) return;
  safeArea = ComputeSafeArea(width, height);
  lh::Transform& rig = transform();
  // The animator writes its angle while it blends; between writes the rig
  // keeps what this component gave it, so the added turn is taken off first.
  if (Quat::Angle(rig.LocalRotation(), writtenRotation) > 1e-3f) animatedRotation = rig.LocalRotation();
  const float aspect = cam->aspect();
  Vec3 target = FitFraming(animatedRotation, framedPoints, cam->fieldOfView, aspect, safeArea, rig.Position());
  addedYaw = 0;
  if (aspect >= turnFromAspect && sidewaysYaw != 0) {
    // The closer of the two framings shows the battlefield larger.
    const Quat turned = Quat::Euler(0, sidewaysYaw, 0) * animatedRotation;
    const Vec3 across = FitFraming(turned, framedPoints, cam->fieldOfView, aspect, safeArea, rig.Position());
    Vec3 centre;
    for (const Vec3& p : framedPoints) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(framedPoints.size()));
    if (Vec3::Distance(across, centre) < Vec3::Distance(target, centre)) {
      target = across;
      addedYaw = sidewaysYaw;
    }
  }
  writtenRotation = addedYaw != 0 ? Quat::Euler(0, addedYaw, 0) * animatedRotation : animatedRotation;
  rig.SetLocalRotation(writtenRotation);
  writtenRotation = rig.LocalRotation();
  if (!placed) {
    rig.SetPosition(target);
    placed = true;
    return;
  }
  // Eases towards the new place when the gates change with the level; while
  // the animator turns the rig, the place follows the angle.
  const float k = 1.0f - std::exp(-followSpeed * time().deltaTime);
  rig.SetPosition(Vec3::Lerp(rig.Position(), target, k));
}

void AnimatableCamera::Describe(lh::TypeBuilder<AnimatableCamera>& t) {
  t.Name("AnimatableCamera");
  t.Field<&AnimatableCamera::animator>("animator", lh::kRequired);
  t.Field<&AnimatableCamera::king>("king");
  t.Field<&AnimatableCamera::headroom>("headroom");
  t.Field<&AnimatableCamera::fieldSideMargin>("fieldSideMargin");
  t.Field<&AnimatableCamera::fieldBehindKing>("fieldBehindKing");
  t.Field<&AnimatableCamera::fieldBeyondGates>("fieldBeyondGates");
  t.Field<&AnimatableCamera::minFieldHalfWidth>("minFieldHalfWidth");
  t.Field<&AnimatableCamera::groundMin>("groundMin");
  t.Field<&AnimatableCamera::groundMax>("groundMax");
  t.Field<&AnimatableCamera::keepClearOf>("keepClearOf");
  t.Field<&AnimatableCamera::screenMargin>("screenMargin");
  t.Field<&AnimatableCamera::followSpeed>("followSpeed");
  t.Field<&AnimatableCamera::sidewaysYaw>("sidewaysYaw");
  t.Field<&AnimatableCamera::turnFromAspect>("turnFromAspect");
  t.State<&AnimatableCamera::framedPoints>("framedPoints");
  t.State<&AnimatableCamera::placed>("placed");
  t.State<&AnimatableCamera::addedYaw>("addedYaw");
}

}  // namespace Game::Scripts
