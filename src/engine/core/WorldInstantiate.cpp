// World members that copy object trees (Instantiate) and remap references into the copy.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/RecycledMemory.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace lh {
namespace {

std::uint64_t Key(ObjectHandle h) { return (std::uint64_t{h.index} << 32) | h.generation; }

// Original handle (as a key) to the copy's handle, sorted by key once the
// tree is copied. It lives only for one Instantiate, which a battle runs for
// every arrow shot: one recycled block, where a hash map took a node per entry.
using HandleMap =
    std::vector<std::pair<std::uint64_t, ObjectHandle>, RecyclingAllocator<std::pair<std::uint64_t, ObjectHandle>>>;

const ObjectHandle* Find(const HandleMap& map, std::uint64_t key) {
  auto it =
      std::lower_bound(map.begin(), map.end(), key, [](const auto& entry, std::uint64_t k) { return entry.first < k; });
  return it != map.end() && it->first == key ? &it->second : nullptr;
}
using CopyPairs = std::vector<std::pair<const GameObject*, GameObject*>,
                              RecyclingAllocator<std::pair<const GameObject*, GameObject*>>>;

void RemapValue(const ValueType& type, void* value, const HandleMap& map) {
  switch (type.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
      auto* ref = static_cast<RefBase*>(value);
      if (const ObjectHandle* copy = Find(map, Key(ref->handle))) ref->handle = *copy;
      break;
    }
    case ValueKind::List: {
      std::size_t n = type.size(value);
      for (std::size_t i = 0; i < n; ++i) RemapValue(*type.element, type.at(value, i), map);
      break;
    }
    case ValueKind::Record:
      for (const FieldInfo& f : type.target()->fields) RemapValue(*f.type, f.address(value), map);
      break;
    default:
      break;
  }
}

}  // namespace

Component* CorrespondingComponentOf(const Component& original, GameObject& copyRoot) {
  const auto& from = original.gameObject().Components();
  for (std::size_t i = 0; i < from.size(); ++i)
    if (from[i].get() == &original) return i < copyRoot.Components().size() ? copyRoot.Components()[i].get() : nullptr;
  return nullptr;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateTree(original, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  return InstantiateTree(original, parent, &position, &rotation);
}

GameObject* World::InstantiateTree(const GameObject& original, Transform* parent, const Vec3* position,
                                   const Quat* rotation) {
  HandleMap map;
  CopyPairs pairs;

  // Copy the tree with every copy inactive, so no hook runs while the copy is
  // half made; activation at the end runs Awake and OnEnable in hierarchy order.
  auto copyTree = [&](auto& self, const GameObject& from, Transform* into) -> GameObject* {
    GameObject* to = NewObject(from.Name(), into);
    to->activeInHierarchy_ = false;
    to->activeSelf_ = from.ActiveSelf();
    if (from.Tag() != to->Tag()) to->SetTag(from.Tag());
    to->transform_.localPosition_ = from.transform().localPosition_;
    to->transform_.localRotation_ = from.transform().localRotation_;
    to->transform_.localScale_ = from.transform().localScale_;
    map.emplace_back(Key(from.Handle()), to->Handle());
    pairs.emplace_back(&from, to);
    for (const auto& fc : from.Components()) {
      const TypeInfo& type = fc->Type();
      if (!type.createComponent) throw std::logic_error("component type cannot be copied: " + type.name);
      Component* tc = to->Attach(type.createComponent(), type);
      tc->enabled_ = fc->enabled_;
      map.emplace_back(Key(fc->Handle()), tc->Handle());
    }
    for (const Transform* child : from.transform().Children()) self(self, child->gameObject(), &to->transform_);
    return to;
  };
  GameObject* root = copyTree(copyTree, original, parent);
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  root->SetName(original.Name() + "(Clone)");

  // Field values, with references into the original tree turned into
  // references into the copy.
  for (auto& [from, to] : pairs) {
    for (std::size_t i = 0; i < from->Components().size(); ++i) {
      Component* src = from->Components()[i].get();
      Component* dst = to->Components()[i].get();
      for (const FieldInfo& f : src->Type().fields) {
        if (!f.Serialized()) continue;
        void* value = f.address(dst);
        f.type->copy(value, f.address(src));
        RemapValue(*f.type, value, map);
      }
    }
  }

  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  root->UpdateActiveInHierarchy();
  return root;
}

}  // namespace lh
