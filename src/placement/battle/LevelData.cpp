/*
 * Checks the levels of placement mode, answers lookups by slot or level index, and ties the fields
 * to the names used in the asset file. LevelData::Problems collects what EnemyArmyLevel::Problems
 * finds in each level and puts the level's place in front. Those messages spell out paths such as
 * "/units" by hand, so they must agree with the names given in the Describe methods. The lookups
 * answer null for an index out of range, which callers have to test.
 */
#include "placement/battle/LevelData.h"

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "placement/units/Unit.h"

const lh::GameObject* EnemyArmyLevel::UnitAt(int slot) const {
  // A slot past a short list reads the same as an empty one, so a caller can walk all L × L slots
  // without checking the list's length.
  if (slot < 0 || static_cast<std::size_t>(slot) >= units.size()) return nullptr;
  return units[static_cast<std::size_t>(slot)].root;
}

std::vector<std::string> EnemyArmyLevel::Problems() const {
  std::vector<std::string> problems;
  // A side outside its range is reported where it is written; counting
  // slots from it would only add a second, misleading message.
  if (!kFormationSide.Contains(gridSize)) return problems;
  // A side of 3 needs 9 entries, empty slots included as null; a list of 8 is reported. The range
  // test above keeps the product at 1,024 or less.
  const std::size_t slots = static_cast<std::size_t>(gridSize) * static_cast<std::size_t>(gridSize);
  if (units.size() != slots) {
    const std::string side = std::to_string(gridSize);
    problems.push_back("/units: a formation of " + side + " by " + side + " slots needs " + std::to_string(slots) +
                       " entries; the list holds " + std::to_string(units.size()));
  }
  bool anyEnemy = false;
  for (std::size_t k = 0; k < units.size(); ++k) {
    const Unit* unit = units[k].root ? units[k].root->GetComponent<Unit>() : nullptr;
    if (!unit) continue;  // an empty slot, or a template reported already
    const std::string at = "/units/" + std::to_string(k) + ": ";
    const std::string name = "\"" + units[k].root->Name() + "\"";
    // The tag is tested before the target, and each failure moves on to the next slot, so one
    // entry yields at most one message.
    if (units[k].root->Tag() != Unit::kEnemyTag) {
      problems.push_back(at + name + " is tagged \"" + units[k].root->Tag() + "\", not \"" + Unit::kEnemyTag +
                         "\": the army fields enemies, never the player's troops");
      continue;
    }
    if (unit->attackTag != Unit::kKnightTag) {
      problems.push_back(at + "the enemy " + name + " attacks \"" + unit->attackTag + "\", not the player's troops \"" +
                         Unit::kKnightTag + "\"");
      continue;
    }
    anyEnemy = true;
  }
  // Four null entries for a side of 2 pass the count and are skipped by the loop, so only this
  // test catches them. It stays quiet when another problem is listed, since that may be why no
  // enemy was counted.
  if (!anyEnemy && problems.empty())
    problems.push_back("/units: the formation holds no enemy; the level would be won at the Start click");
  return problems;
}

void EnemyArmyLevel::Describe(lh::TypeBuilder<EnemyArmyLevel>& t) {
  t.Name("EnemyArmyLevel");
  t.Field<&EnemyArmyLevel::gridSize>("gridSize", kFormationSide, lh::kRequired);
  t.Field<&EnemyArmyLevel::units>("units");
  t.Field<&EnemyArmyLevel::playerCoins>("playerCoins", kCoins);
  t.Field<&EnemyArmyLevel::scene>("scene", lh::kRequired | lh::kSceneName);
}

void Troop::Describe(lh::TypeBuilder<Troop>& t) {
  t.Name("Troop");
  t.Field<&Troop::deployableTroops>("deployableTroops", lh::kRequired);
  t.Field<&Troop::troopCosts>("troopCosts", kCost);
  t.Field<&Troop::buttonImage>("buttonImage");
  t.Field<&Troop::button>("button");
}

const EnemyArmyLevel* LevelData::LevelAt(int index) const {
  if (index < 0 || index >= LevelCount()) return nullptr;
  // The pointer leads into the levels vector, so it is valid only until that vector is resized or
  // replaced.
  return &levels[static_cast<std::size_t>(index)];
}

std::vector<std::string> LevelData::Problems() const {
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < levels.size(); ++i)
    for (const std::string& problem : levels[i].Problems())
      problems.push_back("/levels/" + std::to_string(i) + problem);
  return problems;
}

LevelData* LevelData::Load(const lh::World& world) {
  return lh::AssetDatabase::Of(world).LoadResource<LevelData>(kResourceName);
}

void LevelData::Describe(lh::TypeBuilder<LevelData>& t) {
  t.Name("LevelData");
  t.Field<&LevelData::levels>("levels", lh::kRequired);
  t.Field<&LevelData::armyToEdit>("armyToEdit");
  t.Field<&LevelData::customEnemyImages>("customEnemyImages");
  t.Field<&LevelData::customImages>("customImages");
  t.Field<&LevelData::spawnDelay>("spawnDelay", lh::NumberRange{0, 1});
  t.Field<&LevelData::grid>("grid");
  t.Field<&LevelData::buttonHighlight>("buttonHighlight");
  t.Field<&LevelData::tileColor>("tileColor");
  t.Field<&LevelData::invalidPosition>("invalidPosition");
  t.Field<&LevelData::removeColor>("removeColor");
  t.Field<&LevelData::eraseButtonColor>("eraseButtonColor");
  t.Field<&LevelData::selectedPanelColor>("selectedPanelColor");
  t.Field<&LevelData::borderColor>("borderColor");
  t.Field<&LevelData::demoCharacterAlpha>("demoCharacterAlpha", lh::NumberRange{0, 1});
  t.Field<&LevelData::buttonEffectTime>("buttonEffectTime", lh::NumberRange{0, 10});
  t.Field<&LevelData::checkRange>("checkRange", lh::NumberRange{0, 100}, lh::kPositive);
  t.Field<&LevelData::rotationStep>("rotationStep", lh::NumberRange{-360, 360});
  t.Field<&LevelData::placeRange>("placeRange", lh::NumberRange{1, 100000});
  // Shares its name in the file with the formation's gridSize but has its own range and meaning:
  // 64 here gives a field of 128 cells per side.
  t.Field<&LevelData::gridSize>("gridSize", kGridHalfSide);
  t.Field<&LevelData::snappingKey>("snappingKey");
  t.Field<&LevelData::spreadUnits>("spreadUnits");
}
