#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/Color.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"

namespace lh {
class World;
}
class Unit;

// One level of placement mode: the enemy army's square formation, the
// player's coin budget and the scene that hosts the level. Stored inside the
// "Level data" asset; a level's index in LevelData::levels names it in the
// stored progress keys, on the menu buttons and for the enemy army.
struct EnemyArmyLevel {
  // Bounds of the authored numbers (see docs/assets.md): a formation of 32
  // by 32 holds the thousand enemies of the big-battle benchmark and already
  // takes 1,024 spawn delays to stand; a budget of a million coins buys ten
  // troops of the dearest cost, with room to add or take any cost without
  // leaving an int.
  static constexpr lh::NumberRange kFormationSide{1, 32};
  static constexpr lh::NumberRange kCoins{0, 1000000};

  int gridSize = 0;  // L, 1..32: enemy slots per side of the formation (not LevelData::gridSize)
  // Slot by slot: entry i × L + j is the template for formation slot (i, j);
  // a null entry leaves the slot empty. Exactly L × L entries, at least one
  // of them an enemy (a unit tagged "Enemy" that attacks "Knight").
  std::vector<lh::TemplateRef<Unit>> units;
  int playerCoins = 0;  // 0..1,000,000: the coin budget at the start of the level
  std::string scene;    // the scene loaded to play the level; several levels may share one

  // The template of formation slot k, or null for an empty slot or one past
  // the end of units (which counts as empty).
  const lh::GameObject* UnitAt(int slot) const;
  // What makes the formation unplayable, one "/units...: message" each (see units).
  std::vector<std::string> Problems() const;

  static void Describe(lh::TypeBuilder<EnemyArmyLevel>& t);
};

// One deployable troop type, an element of the placement controller's troop
// list (set in each placement scene, in button order); not part of the asset.
struct Troop {
  // The unit that is placed; its root carries the scene tag "Knight". Its
  // name identifies the troop of a placed unit (the copy's name less "(Clone)").
  lh::TemplateRef<lh::GameObject> deployableTroops;
  static constexpr lh::NumberRange kCost{1, 100000};

  int troopCosts = 0;              // coins, 1..100,000: deducted on placing, refunded on erasing
  std::string buttonImage;         // picture on the troop's button and on a grid cell holding it
  lh::Ref<lh::GameObject> button;  // the troop's button; filled when the buttons are made

  static void Describe(lh::TypeBuilder<Troop>& t);
};

// The authored data of placement mode, loaded once as the resource "Level
// data" and shared by every loader of a run. Read-only but for the grid flag,
// which the touch set-up turns on in memory (the file is never written).
class LevelData : public lh::Resource {
 public:
  static constexpr std::string_view kResourceName = "Level data";
  // Half the placement grid's side: 64 makes a field of 128 by 128 cells
  // (16,384 grid-view cells), which still opens in well under a second.
  static constexpr lh::NumberRange kGridHalfSide{2, 64};

  std::vector<EnemyArmyLevel> levels;          // play order; the player sees index + 1; at least one
  int armyToEdit = 0;                          // authoring only
  std::vector<std::string> customEnemyImages;  // authoring only
  bool customImages = false;                   // authoring only
  float spawnDelay = 0;                        // game seconds after each enemy the army spawns, 0..1
  bool grid = false;                           // placement confined to the grid and snapped to cell centres
  Color buttonHighlight;                       // outline of the selected troop's button
  Color tileColor;                             // indicator tile while the pointed spot is valid
  Color invalidPosition;                       // the same tile while it is not
  Color removeColor;                           // the erase tile
  Color eraseButtonColor;                      // the erase button while erasing is on
  Color selectedPanelColor;                    // the left panel's tab buttons
  Color borderColor;                           // cubes of the dashed grid border
  float demoCharacterAlpha = 0;                // opacity factor of the demo character
  float buttonEffectTime = 0;                  // seconds over which the troop buttons appear
  float checkRange = 0;                        // world units, above 0: a spot is occupied when a unit stands closer
  int rotationStep = 0;                        // degrees added to the placement rotation per right click
  int placeRange = 0;                          // world units, 1..100,000: farthest placement from the camera in 3D
  int gridSize = 0;                            // half the placement grid's cells per side, 2..64
  std::string snappingKey;                     // key name that, while held, snaps free placement to cell centres
  bool spreadUnits = false;                    // copied into each unit's spread flag when it is made dormant

  int LevelCount() const { return static_cast<int>(levels.size()); }
  // The level with that index, or null when there is none (at or past the
  // count after the last level has been won, or below 0).
  const EnemyArmyLevel* LevelAt(int index) const;

  // The shared instance of the world's assets; null when there is no
  // resource "Level data" or it is of another type. Throws AssetError when
  // its file is broken, and std::logic_error when the world has no assets.
  static LevelData* Load(const lh::World& world);

  // Every level's formation problems, placed under /levels/<index>.
  std::vector<std::string> Problems() const override;

  static void Describe(lh::TypeBuilder<LevelData>& t);
};
