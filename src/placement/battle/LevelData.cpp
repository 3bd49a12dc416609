/*
 * Gives bounds-checked access to the level asset and registers its types for reflection. Load
 * fetches the asset by its resource name, LevelAt picks a level from it, and UnitAt picks a
 * template from that level. Both lookups answer null for an index out of range, so callers test
 * the pointer instead of comparing counts.
 */
#include "placement/battle/LevelData.h"

#include "engine/assets/AssetDatabase.h"

const lh::GameObject* EnemyArmyLevel::UnitAt(int slot) const {
  // The sign is tested before the cast, which would turn −1 into a huge index. With 9 entries,
  // slot 8 is the last one read and slot 9 gives null.
  if (slot < 0 || static_cast<std::size_t>(slot) >= units.size()) return nullptr;
  return units[static_cast<std::size_t>(slot)].root;
}

void EnemyArmyLevel::Describe(lh::TypeBuilder<EnemyArmyLevel>& t) {
  t.Name("EnemyArmyLevel");
  t.Field<&EnemyArmyLevel::gridSize>("gridSize");
  t.Field<&EnemyArmyLevel::units>("units");
  t.Field<&EnemyArmyLevel::playerCoins>("playerCoins");
  t.Field<&EnemyArmyLevel::scene>("scene", lh::kRequired | lh::kSceneName);
}

void Troop::Describe(lh::TypeBuilder<Troop>& t) {
  t.Name("Troop");
  t.Field<&Troop::deployableTroops>("deployableTroops", lh::kRequired);
  t.Field<&Troop::troopCosts>("troopCosts");
  t.Field<&Troop::buttonImage>("buttonImage");
  t.Field<&Troop::button>("button");
}

const EnemyArmyLevel* LevelData::LevelAt(int index) const {
  // An index equal to the count is already past the end: with 5 levels, 4 is the last valid one.
  if (index < 0 || index >= LevelCount()) return nullptr;
  return &levels[static_cast<std::size_t>(index)];
}

LevelData* LevelData::Load(const lh::World& world) {
  // The result may be null, so callers check it before use, as EnemyArmy::Start does.
  return lh::AssetDatabase::Of(world).LoadResource<LevelData>(kResourceName);
}

void LevelData::Describe(lh::TypeBuilder<LevelData>& t) {
  t.Name("LevelData");
  t.Field<&LevelData::levels>("levels", lh::kRequired);
  t.Field<&LevelData::armyToEdit>("armyToEdit");
  t.Field<&LevelData::customEnemyImages>("customEnemyImages");
  t.Field<&LevelData::customImages>("customImages");
  t.Field<&LevelData::spawnDelay>("spawnDelay");
  t.Field<&LevelData::grid>("grid");
  t.Field<&LevelData::buttonHighlight>("buttonHighlight");
  t.Field<&LevelData::tileColor>("tileColor");
  t.Field<&LevelData::invalidPosition>("invalidPosition");
  t.Field<&LevelData::removeColor>("removeColor");
  t.Field<&LevelData::eraseButtonColor>("eraseButtonColor");
  t.Field<&LevelData::selectedPanelColor>("selectedPanelColor");
  t.Field<&LevelData::borderColor>("borderColor");
  t.Field<&LevelData::demoCharacterAlpha>("demoCharacterAlpha");
  t.Field<&LevelData::buttonEffectTime>("buttonEffectTime");
  t.Field<&LevelData::checkRange>("checkRange");
  t.Field<&LevelData::rotationStep>("rotationStep");
  t.Field<&LevelData::placeRange>("placeRange");
  t.Field<&LevelData::gridSize>("gridSize");
  t.Field<&LevelData::snappingKey>("snappingKey");
  t.Field<&LevelData::spreadUnits>("spreadUnits");
}
