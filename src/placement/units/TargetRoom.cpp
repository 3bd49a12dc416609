#include "placement/units/TargetRoom.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "engine/core/GameObject.h"
#include "placement/units/Archer.h"
#include "placement/units/Unit.h"

namespace {

std::size_t SlotOf(const lh::GameObject* target, std::size_t mask) {
  // Objects are heap blocks: the low bits say nothing, the multiply spreads the rest.
  const auto bits = reinterpret_cast<std::uintptr_t>(target) >> 4;
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

// Whether canAttack counts unit among the allies of its tag: its object is
// in the tag lookup (active), unit is the object's Unit, and it is no archer.
bool Counted(const Unit& unit) {
  const lh::GameObject& o = unit.gameObject();
  return o.ActiveInHierarchy() && o.GetComponent<Unit>() == &unit && !o.GetComponent<Archer>();
}

// Rooms whose last unit has gone. A room leaves its world only here, at the
// next Of: a unit may be deleted while the world runs through its systems,
// and a system must not leave the world's list in the middle of that.
struct Retired {
  std::vector<TargetRoom*> rooms;
  void DeleteAll() {
    for (TargetRoom* r : std::exchange(rooms, {})) delete r;
  }
  ~Retired() { DeleteAll(); }
};
Retired& RetiredRooms() {
  static Retired retired;
  return retired;
}

}  // namespace

int TargetRoom::Counts::Of(const lh::GameObject& target) const {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = SlotOf(&target, mask);; i = (i + 1) & mask) {
    const Slot& s = slots[i];
    if (s.target == &target) return s.count;
    if (!s.target) return 0;
  }
}

void TargetRoom::Counts::Clear(std::size_t allies) {
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, allies * 2));
  if (slots.size() < size) slots.resize(size);
  std::fill(slots.begin(), slots.end(), Slot{});
  used = 0;
}

void TargetRoom::Counts::Add(const lh::GameObject& target, int delta) {
  if ((used + 1) * 2 > slots.size()) {
    // More targets than the recount made room for: twice the slots, same counts.
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    used = 0;
    for (const Slot& s : old)
      if (s.target) Add(*s.target, s.count);
  }
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = SlotOf(&target, mask);; i = (i + 1) & mask) {
    Slot& s = slots[i];
    if (!s.target) {  // a target counted for the first time
      s.target = &target;
      ++used;
    }
    if (s.target == &target) {
      s.count += delta;
      return;
    }
  }
}

std::shared_ptr<TargetRoom> TargetRoom::Of(lh::World& world) {
  RetiredRooms().DeleteAll();
  if (TargetRoom* room = world.GetSystem<TargetRoom>()) return room->shared_from_this();
  std::shared_ptr<TargetRoom> room(new TargetRoom, [](TargetRoom* r) { RetiredRooms().rooms.push_back(r); });
  world.AddSystem(room.get());
  return room;
}

void TargetRoom::Invalidate() {
  for (Counts& c : tags_) c.fresh = false;
  for (Field& f : fields_) f.fresh = false;
}

const TargetRoom::Counts& TargetRoom::CountsOf(lh::World& world, const std::string& allyTag) {
  auto it = std::find_if(tags_.begin(), tags_.end(), [&](const Counts& c) { return c.tag == allyTag; });
  if (it == tags_.end()) {
    tags_.emplace_back();
    it = tags_.end() - 1;
    it->tag = allyTag;
  }
  Counts& counts = *it;
  if (!counts.fresh || counts.version != world.TagVersion(allyTag)) {
    Recount(world, counts);
    counts.generation = ++generations_;
  }
  return counts;
}

const EnemyField* TargetRoom::FieldOf(lh::World& world, const std::string& enemyTag,
                                      std::span<lh::GameObject* const> enemies, const std::string* takenBy) {
  auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.tag == enemyTag; });
  if (it == fields_.end()) {
    fields_.emplace_back();
    it = fields_.end() - 1;
    it->tag = enemyTag;
  }
  Field& f = *it;
  const std::uint64_t version = world.TagVersion(enemyTag);
  // With the tag's version unchanged since the build, the lookup is the list
  // the field was built from, still in the same place: enemies is that list
  // exactly when it starts there with the same length.
  const bool current = f.fresh && f.version == version;
  if (current && (enemies.data() != f.lookup || enemies.size() != f.size)) return nullptr;
  if (!current) {
    const std::vector<lh::GameObject*>& lookup = world.FindGameObjectsWithTag(enemyTag);
    if (enemies.data() != lookup.data() || enemies.size() != lookup.size()) return nullptr;
    f.field.Build(lookup);
    f.fresh = true;
    f.version = world.TagVersion(enemyTag);  // the lookup may have been rebuilt just now
    f.lookup = lookup.data();
    f.size = lookup.size();
    f.takenBy.clear();
  }
  if (!f.field.Usable()) return nullptr;
  if (takenBy) {
    // CountsOf first: it may recount, which the field's binding must follow.
    const Counts& counts = CountsOf(world, *takenBy);
    if (!f.field.Bound() || f.takenBy != *takenBy || f.takenGeneration != counts.generation) {
      f.field.Bind([&](const lh::GameObject& o) { return counts.Of(o); });
      f.takenBy = *takenBy;
      f.takenGeneration = counts.generation;
    }
  }
  return &f.field;
}

// canAttack's count for every target at once: one walk over the allies.
void TargetRoom::Recount(lh::World& world, Counts& counts) {
  const std::vector<lh::GameObject*>& allies = world.FindGameObjectsWithTag(counts.tag);
  counts.version = world.TagVersion(counts.tag);
  // Every ally may add a target, and the table stays at most half full.
  counts.Clear(allies.size());
  for (const lh::GameObject* ally : allies) {
    const Unit* unit = ally->GetComponent<Unit>();
    if (!unit) continue;  // bad content: holds no target
    const lh::GameObject* target = unit->currentTarget.Get();
    if (!target || ally->GetComponent<Archer>()) continue;
    counts.Add(*target, 1);
  }
  counts.fresh = true;
}

void TargetRoom::Retargeted(const Unit& unit, const lh::GameObject* from, const lh::GameObject* to) {
  if (from == to) return;
  const std::string& tag = unit.gameObject().Tag();
  for (Counts& c : tags_) {
    if (!c.fresh || c.tag != tag) continue;
    if (!Counted(unit)) return;
    if (from) c.Add(*from, -1);
    if (to) c.Add(*to, 1);
    for (Field& f : fields_) {
      if (!f.fresh || !f.field.Bound() || f.takenBy != tag || f.takenGeneration != c.generation) continue;
      if (from) f.field.Retake(*from, -1);
      if (to) f.field.Retake(*to, 1);
    }
    return;
  }
}
