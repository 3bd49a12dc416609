/*
 * Supplies reflected types whose Describe functions tie C++ members to the names used in asset
 * files and dumps, and gathers them in one registry from which an AssetDatabase can be built.
 * Members given to Field are authored data, while those given to State are runtime values that a
 * dump shows apart from the fields. The registered names are the link to the JSON files, so
 * renaming one means changing the files that use it.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/TypeRegistry.h"
#include "support/TestRecords.h"

// Small component and resource types covering every kind of field value,
// shared by the asset tests.
namespace lh::test {

// The values are implicit, so the order here has to agree with the numbers in the entries table
// below. Moving an enumerator without editing that table would give it another one's name.
enum class Mood { IDLE, ATTACK, MOVE };

}  // namespace lh::test

// Stands outside lh::test because a template may be specialized only from a namespace that
// encloses it. It also has to come before the first use that needs the traits of Mood.
template <>
struct lh::EnumTraits<lh::test::Mood> {
  static constexpr lh::EnumEntry entries[] = {{"IDLE", 0}, {"ATTACK", 1}, {"MOVE", 2}};
};

namespace lh::test {

class Wave : public Resource {
 public:
  int enemiesInRow = 0;
  int enemiesInColumn = 0;
  float spawnDelay = 0;
  static void Describe(TypeBuilder<Wave>& t) {
    t.Name("Wave");
    t.Field<&Wave::enemiesInRow>("enemiesInRow", kRequired);
    t.Field<&Wave::enemiesInColumn>("enemiesInColumn");
    t.Field<&Wave::spawnDelay>("spawnDelay");
  }
};

class Material : public Resource {
 public:
  Color color = Color::White();
  Ref<GameObject> owner;  // resources cannot point into scenes: only ever null
  static void Describe(TypeBuilder<Material>& t) {
    t.Name("Material");
    t.Field<&Material::color>("color");
    t.Field<&Material::owner>("owner");
  }
};

class Health : public Component {
 public:
  float maxHitPoints = 10;
  float currentHitPoints = 0;
  static void Describe(TypeBuilder<Health>& t) {
    t.Name("Health");
    t.Field<&Health::maxHitPoints>("maxHitPoints");
    // The registered name starts with a capital, unlike the member, and lookups and dumps go by
    // the registered name.
    t.State<&Health::currentHitPoints>("CurrentHitPoints");
  }
  // Runs inside AddComponent when the object is active, so a component added in code gets 10 here,
  // and a later change to maxHitPoints leaves currentHitPoints as it was.
  void Awake() override { currentHitPoints = maxHitPoints; }
};

class Unit : public Component {
 public:
  int lives = 1;
  float speed = 3.5f;
  Mood mood = Mood::IDLE;
  std::string title;
  Vec2 offset;
  Vec3 home;
  Color tint = Color::White();
  Quat facing;
  Ref<Health> health;
  Ref<GameObject> target;
  std::vector<Ref<GameObject>> parts;
  std::vector<Slot> slots;
  ResourceRef<Wave> wave;
  TemplateRef<Unit> prefab;
  int hits = 0;
  static void Describe(TypeBuilder<Unit>& t) {
    t.Name("Unit");
    t.Field<&Unit::lives>("lives", kRequired);
    t.Field<&Unit::speed>("speed");
    t.Field<&Unit::mood>("mood");
    t.Field<&Unit::title>("title");
    t.Field<&Unit::offset>("offset");
    t.Field<&Unit::home>("home");
    t.Field<&Unit::tint>("tint");
    t.Field<&Unit::facing>("facing");
    t.Field<&Unit::health>("health");
    t.Field<&Unit::target>("target");
    t.Field<&Unit::parts>("parts");
    t.Field<&Unit::slots>("slots");
    t.Field<&Unit::wave>("wave");
    t.Field<&Unit::prefab>("prefab");
    t.State<&Unit::hits>("hits");
  }
};

class Spawner : public Component {
 public:
  TemplateRef<Unit> prefab;
  std::vector<ResourceRef<Wave>> waves;
  std::string nextScene;
  float spacing = 1;  // metres, > 0
  int count = 1;      // 1 to 50
  std::vector<Vec2> route;  // each coordinate within 10 m
  static void Describe(TypeBuilder<Spawner>& t) {
    t.Name("Spawner");
    t.Field<&Spawner::prefab>("prefab");
    t.Field<&Spawner::waves>("waves");
    t.Field<&Spawner::nextScene>("nextScene", kSceneName);
    // The range has 0 as its lower end, so kPositive is what carries the "> 0" rule.
    t.Field<&Spawner::spacing>("spacing", NumberRange{0, 100}, kPositive);
    t.Field<&Spawner::count>("count", NumberRange{1, 50});
    t.Field<&Spawner::route>("route", NumberRange{-10, 10});
  }
};

// A plain record, neither Component nor Resource. It is reached through LevelData::levels, which
// is why MakeTestRegistry does not add it.
struct LevelEntry {
  std::string scene;
  std::vector<TemplateRef<Unit>> units;
  int playerCoins = 0;
  static void Describe(TypeBuilder<LevelEntry>& t) {
    t.Name("LevelEntry");
    t.Field<&LevelEntry::scene>("scene", kSceneName);
    t.Field<&LevelEntry::units>("units");
    t.Field<&LevelEntry::playerCoins>("playerCoins");
  }
};

class LevelData : public Resource {
 public:
  std::vector<LevelEntry> levels;
  Color tileColor;
  bool grid = false;
  static void Describe(TypeBuilder<LevelData>& t) {
    t.Name("LevelData");
    t.Field<&LevelData::levels>("levels");
    t.Field<&LevelData::tileColor>("tileColor");
    t.Field<&LevelData::grid>("grid");
  }
};

// Records, at Awake, what it could see of its authored value and reference.
class Probe : public Component {
 public:
  int value = 0;
  Ref<Unit> other;
  // Starts at a value that differs from the default of value, so a test can tell an Awake that saw
  // 0 from one that never ran.
  int valueAtAwake = -1;
  bool otherAtAwake = false;
  int otherLivesAtAwake = -1;
  static void Describe(TypeBuilder<Probe>& t) {
    t.Name("Probe");
    t.Field<&Probe::value>("value");
    t.Field<&Probe::other>("other");
  }
  void Awake() override {
    valueAtAwake = value;
    otherAtAwake = static_cast<bool>(other);
    // With an empty reference the lives stay at -1, which keeps "no reference" apart from a unit
    // with 0 lives.
    if (other) otherLivesAtAwake = other->lives;
  }
};

inline TypeRegistry MakeTestRegistry() {
  TypeRegistry r;
  r.Add<Wave>();
  r.Add<Material>();
  r.Add<Health>();
  r.Add<Unit>();
  r.Add<Spawner>();
  r.Add<LevelData>();
  r.Add<Probe>();
  return r;
}

}  // namespace lh::test
