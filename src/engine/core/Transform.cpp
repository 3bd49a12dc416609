/*
 * Converts poses between local and world space and edits the hierarchy those conversions walk.
 * Only local values are stored, so a world read recurses up through the parents and a world write
 * is converted through the current parent first. Moving a parent therefore moves its whole subtree
 * without touching the children. A transform without a parent is listed among its world's roots if
 * it has a world, so reparenting and reordering must update either that list or the parent's child
 * list.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace lh {

Vec3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vec3 worldPosition) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

Quat Transform::Rotation() const {
  return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quat worldRotation) {
  localRotation_ = (parent_ ? parent_->Rotation().Inverse() * worldRotation : worldRotation).Normalized();
}

Vec3 Transform::LossyScale() const { return parent_ ? Vec3::Scale(parent_->LossyScale(), localScale_) : localScale_; }

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse: outermost parent first, then translation, rotation and scale.
// With position 5, scale 2 and no rotation, local 3 maps to 11 and back as (11 - 5) / 2 = 3. An
// axis scaled to 0 has no inverse and yields 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 q = localRotation_.Inverse() * (p - localPosition_);
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return Vec3(safeDiv(q.x, localScale_.x), safeDiv(q.y, localScale_.y), safeDiv(q.z, localScale_.z));
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - Position();
  // A target at this very position gives no direction, so the rotation stays as it is.
  if (dir.SqrLength() == 0) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vec3 eulerDegrees) {
  localRotation_ = (localRotation_ * Quat::Euler(eulerDegrees)).Normalized();
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::Detach() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Relies on the parent listing this transform, since erasing end() is undefined.
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return true;
  // IsChildOf counts the transform itself, so self-parenting is refused too, as is a parent from a
  // different world.
  if (parent && (parent->IsChildOf(*this) || parent->gameObject_.GetWorld() != gameObject_.GetWorld())) return false;
  // Read the world pose while the old parent is still linked; after relinking, these calls would
  // go through the new chain.
  Vec3 position = Position();
  Quat rotation = Rotation();
  Vec3 scale = LossyScale();
  World* world = gameObject_.GetWorld();
  if (parent_)
    Detach();
  else if (world)
    world->RemoveRoot(*this);
  parent_ = parent;
  if (parent)
    parent->children_.push_back(this);
  else if (world)
    world->AddRoot(*this);
  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    // The size stays too (exact unless a rotated parent is scaled unevenly);
    // an axis the new parent flattens to 0 keeps its local value.
    const Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1, 1, 1);
    // For example, world scale 6 under a parent scale of 3 becomes local 2.
    auto keep = [](float world, float byParent, float local) { return byParent != 0 ? world / byParent : local; };
    localScale_ = Vec3(keep(scale.x, parentScale.x, localScale_.x), keep(scale.y, parentScale.y, localScale_.y),
                       keep(scale.z, parentScale.z, localScale_.z));
  }
  gameObject_.UpdateActiveInHierarchy();
  return true;
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject_.Name() == childName) return c;
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  const TransformList* siblings = nullptr;
  if (parent_)
    siblings = &parent_->children_;
  else if (World* w = gameObject_.GetWorld())
    siblings = &w->Roots();
  if (!siblings) return 0;
  auto it = std::find(siblings->begin(), siblings->end(), this);
  return it == siblings->end() ? 0 : static_cast<int>(it - siblings->begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // The index counts positions after removal: in A, B, C, moving A to 1 gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
  } else if (World* w = gameObject_.GetWorld()) {
    w->RemoveRoot(*this);
    w->AddRoot(*this, index);
  }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

}  // namespace lh
