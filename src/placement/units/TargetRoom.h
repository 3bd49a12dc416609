#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "placement/units/EnemyField.h"

namespace lh {
class GameObject;
}

class Unit;

// The room test of spread mode (Unit::canAttack) without walking every ally
// on every try: for one tag, how many of its units, archers left out, have
// each object as currentTarget. One per world, held by the units that search;
// once the last of them has gone it leaves the world at the next Of.
//
// A tag's counts are taken from the units themselves at the first question
// about the tag in a pass of FixedUpdate calls, and kept up by Retargeted as
// the units of that pass take targets. They are taken afresh after every pass
// and at every frame's start (anything may change between passes), when any
// object is deleted, and whenever the tag's objects are not those counted (an
// ally switched off or on, re-tagged or made). Within a pass the game changes
// a unit's currentTarget only through its own search, which reports it; code
// that writes currentTarget by other means, or adds or removes a Unit or an
// Archer, does so between steps.
class TargetRoom : public lh::WorldSystem, public std::enable_shared_from_this<TargetRoom> {
 public:
  // The counts of one tag, current until the next change named above.
  class Counts {
   public:
    // Units of the tag, archers left out, whose currentTarget is target.
    int Of(const lh::GameObject& target) const;

   private:
    friend class TargetRoom;
    struct Slot {
      const lh::GameObject* target = nullptr;  // null: free
      int count = 0;
    };
    void Clear(std::size_t allies);
    void Add(const lh::GameObject& target, int delta);

    std::string tag;
    bool fresh = false;                  // counted in this pass and kept up since
    std::uint64_t version = 0;           // the tag's World::TagVersion when counted
    std::uint64_t generation = 0;        // which count this is, one more at every recount
    std::vector<Slot> slots;             // open addressing; size a power of two, at most half full
    std::size_t used = 0;                // slots holding a target
  };

  // The world's room table, made and added to the world on first use. Not to
  // be called from a system's hook (it may take systems out of worlds).
  static std::shared_ptr<TargetRoom> Of(lh::World& world);

  // The counts of allyTag, taken afresh when they are not current.
  const Counts& CountsOf(lh::World& world, const std::string& allyTag);
  // The field of enemies, when enemies is the world's lookup of enemyTag and
  // the field is usable; null otherwise (the search then walks enemies). With
  // takenBy (a tag) the field carries the counts of that tag's allies.
  const EnemyField* FieldOf(lh::World& world, const std::string& enemyTag, std::span<lh::GameObject* const> enemies,
                            const std::string* takenBy = nullptr);
  // unit has just changed its currentTarget from `from` to `to` (either may be none).
  void Retargeted(const Unit& unit, const lh::GameObject* from, const lh::GameObject* to);

  void BeginFrame(lh::World&) override { Invalidate(); }
  void FixedStep(lh::World&, float) override { Invalidate(); }
  void ObjectDestroyed(lh::World&, lh::GameObject&) override { Invalidate(); }
  void SceneUnloaded(lh::World&) override { Invalidate(); }

 private:
  void Invalidate();
  static void Recount(lh::World& world, Counts& counts);

  struct Field {
    std::string tag;
    bool fresh = false;                              // built in this pass
    std::uint64_t version = 0;                       // the tag's World::TagVersion when built
    const lh::GameObject* const* lookup = nullptr;  // the lookup it was built from
    std::size_t size = 0;
    EnemyField field;
    std::string takenBy;               // the ally tag whose counts it carries, when bound
    std::uint64_t takenGeneration = 0;  // of those counts
  };

  std::vector<Counts> tags_;    // one per tag asked about; few (the two sides)
  std::vector<Field> fields_;  // one per tag searched; few
  std::uint64_t generations_ = 0;
};
