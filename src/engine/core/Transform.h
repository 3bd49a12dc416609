#pragma once

#include <string_view>
#include <vector>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "engine/core/RecycledMemory.h"

namespace lh {

class GameObject;
class Transform;

// A transform's children, in sibling order.
using TransformList = std::vector<Transform*, RecyclingAllocator<Transform*>>;

// Position, rotation and scale of a scene object, relative to its parent, and
// its place among its parent's children. Every scene object has exactly one,
// inside the object itself. World values are derived from the parent chain on
// each read.
class Transform {
 public:
  explicit Transform(GameObject& owner) : gameObject_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return gameObject_; }

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { localRotation_ = Quat::Euler(e); }

  Vec3 Position() const;
  void SetPosition(Vec3 worldPosition);
  Quat Rotation() const;
  void SetRotation(Quat worldRotation);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }  // each in [0, 360)
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 LossyScale() const;  // product of the scales up the chain (exact without rotated non-uniform scale)
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

  // Turns so that Forward points at the target, up as close to worldUp as it can.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());
  void Rotate(Vec3 eulerDegrees);  // about the local axes
  void Translate(Vec3 delta) { SetPosition(Position() + delta); }

  Transform* Parent() const { return parent_; }
  Transform* Root();
  // Keeps the world pose (position, rotation and scale) when
  // worldPositionStays, else the local values. The new parent's children get
  // it last. Refuses (returns false) to make an object its own ancestor.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too

  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  const TransformList& Children() const { return children_; }
  Transform* Find(std::string_view childName) const;  // direct children only
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

 private:
  friend class GameObject;
  friend class World;

  void Detach();  // leaves the parent's child list; no activation bookkeeping

  GameObject& gameObject_;
  Transform* parent_ = nullptr;
  TransformList children_;  // in sibling order
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3(1, 1, 1);
};

}  // namespace lh
