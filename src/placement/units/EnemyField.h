#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "common/Vec3.h"

namespace lh {
class GameObject;
}

// The objects of one tag as the target search sees them during a pass of
// FixedUpdate calls: their positions in one array, in lookup order, and a
// uniform grid over x and z, so that a search looks at the objects near the
// searching unit only, ring of cells by ring of cells, and stops once no
// cell left can hold anything as near as its best. Ties go to the earlier
// object in lookup order, as in a walk over the lookup, and distances are the
// same Vec3::Distance of the same positions, so the choice is the walk's.
//
// For spread mode the field can carry, per object, how many allies of one
// tag already target it (taken) and, per cell, the least of those: a cell
// whose least is at the searcher's limit or above is passed over whole.
//
// The field is a copy: it holds only while no object of the tag moves, none
// is made, deleted, switched or re-tagged, and the taken counts move only
// through Retake. TargetRoom builds it afresh whenever that may have changed.
class EnemyField {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  // The field of enemies (the tag lookup, no null entries) at their present
  // positions. Usable() is false when a position is not finite or too far
  // out for exact ring bounds; the search then walks the list itself.
  void Build(std::span<lh::GameObject* const> enemies);

  bool Usable() const { return usable_; }
  std::size_t Size() const { return objects_.size(); }
  lh::GameObject* Object(std::uint32_t i) const { return objects_[i]; }
  // Whether own is a place the ring bounds are exact for.
  static bool Searchable(Vec3 own);

  // The nearest object to own (ties to the lower index), among those taken
  // fewer than limit times when the taken counts are in use (Bind), among all
  // otherwise; kNone when there is none at a finite distance.
  std::uint32_t Nearest(Vec3 own, int limit = std::numeric_limits<int>::max()) const;

  // Taken counts: taken(i) for every object, in use until the next Build.
  template <typename TakenOf>
  void Bind(TakenOf&& takenOf) {
    taken_.resize(objects_.size());
    for (std::size_t i = 0; i < objects_.size(); ++i) taken_[i] = takenOf(*objects_[i]);
    RefreshCellLeast();
    bound_ = true;
  }
  bool Bound() const { return bound_; }
  // The least taken count over all objects (int max with none).
  int LeastTaken() const;
  // An ally has taken target (delta +1) or left it (delta -1); nothing when
  // target is not in the field.
  void Retake(const lh::GameObject& target, int delta);

 private:
  int CellX(float x) const;
  int CellZ(float z) const;
  std::uint32_t IndexOf(const lh::GameObject& o) const;
  void RefreshCellLeast();
  void RefreshCellLeast(std::uint32_t cell);

  bool usable_ = false;
  std::vector<lh::GameObject*> objects_;  // the lookup, in order; index = lookup position
  std::vector<Vec3> positions_;           // objects_[i]'s world position at Build
  std::vector<std::uint32_t> cellOf_;     // object → its cell
  std::vector<std::uint32_t> cellStart_;  // cell c's objects are items_[cellStart_[c], cellStart_[c + 1])
  std::vector<std::uint32_t> items_;      // object indices by cell, ascending within a cell
  double originX_ = 0, originZ_ = 0;      // the grid's corner (least x and z of the objects), metres
  double cellSize_ = 1;                   // metres, both ways; > 0
  double slack_ = 0;                      // metres the ring bound is shortened by, for rounding
  int columns_ = 1, rows_ = 1;            // cells along x and z

  struct IndexSlot {
    const lh::GameObject* object = nullptr;  // null: free
    std::uint32_t index = 0;
  };
  std::vector<IndexSlot> index_;  // object → index; open addressing, a power of two, at most half full

  bool bound_ = false;
  std::vector<int> taken_;      // per object: allies on it (Bind, Retake)
  std::vector<int> cellLeast_;  // per cell: least taken_ of its objects; int max when empty
};
