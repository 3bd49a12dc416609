#pragma once

#include <string>
#include <vector>

#include "common/Color.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "placement/battle/LevelData.h"
#include "placement/battle/PlacementGrid.h"

class Unit;

// The placement controller, one in every placement scene. It owns the
// player's field (the grid mirrored from the enemy army, its dashed border
// and the grid view of clickable cells), the troops the player places and
// erases within the level's coin budget, the start and the end of the battle,
// and the left panel (troop buttons, stats and top-down tabs).
//
// Its sources are split by concern: CharacterPlacementGrid.cpp (set-up, the
// field, border and grid view), CharacterPlacementPlacing.cpp (pointer input,
// placing, erasing, the demo character), CharacterPlacementBattle.cpp (start,
// battle watch, speed, scene changes), CharacterPlacementPanels.cpp (troop
// buttons, selection, stats, tabs).
//
// Timing: set-up runs in Awake (every object of the scene exists by then),
// the opening step in Start (after every component has woken), and every
// frame the battle watch, then, except on touch devices, the pointer input.
// Set-up that sends the player to the end screen skips everything after it.
//
// Placed troops, the demo character and the army's enemies are kept dormant
// (UnitDormancy) until startBattle wakes the troops and the army. Once the
// battle has started the pointer input stays closed: no troop can be placed
// or erased mid-battle.
class CharacterPlacement : public lh::Component {
 public:
  // Names the controller relies on.
  static constexpr const char* kKnightTag = "Knight";
  static constexpr const char* kEnemyTag = "Enemy";
  static constexpr const char* kBattleGroundTag = "Battle ground";
  static constexpr const char* kUntaggedTag = "Untagged";
  static constexpr const char* kDemoName = "demo";
  static constexpr const char* kIndicatorCopyName = "Indicator(Clone)";
  static constexpr const char* kBorderName = "3D grid Border";
  static constexpr const char* kEndScreenScene = "End screen";
  static constexpr const char* kEraseKey = "x";
  static constexpr std::size_t kCloneSuffixLength = 7;  // "(Clone)"
  static constexpr float kBattleUiDelay = 0.5f;         // game seconds before the battle panels swap
  static constexpr float kLevelFadeTime = 0.5f;         // real seconds of the fade before the next level
  static constexpr float kBattleBarSpeed = 0.1f;        // fill per game second toward the share during battle
  static constexpr float kIdleBarSpeed = 0.5f;          // fill per game second before and after the battle
  static constexpr int kStartRotation = -90;            // degrees; the troops face the enemy at +90

  // Labels of the grid button.
  static constexpr const char* kGridLayoutLabel = "Grid Layout";
  static constexpr const char* kDefaultLayoutLabel = "Default 3D Layout";
  static constexpr const char* kMobileGridLabel = "3D view";     // touch, grid view shown: the view a tap goes to
  static constexpr const char* kMobileSceneLabel = "Grid view";  // touch, in the 3D view
  // A tap on the 3D view of a touch screen places nothing (troops are placed
  // on the grid view's cells there): this hint says so for kHintTime real seconds.
  static constexpr const char* kTapHint = "Tap \"Grid view\" to place troops";
  static constexpr float kHintTime = 2.5f;
  static constexpr float kTapSlopPx = 24;  // a finger that moved farther turned the camera: no tap
  // The troop panel's arrow: where a press sends the panel.
  static constexpr const char* kHidePanelArrow = "<";
  static constexpr const char* kShowPanelArrow = ">";

  CharacterPlacement();
  ~CharacterPlacement() override;

  // --- scene references ---------------------------------------------------------
  lh::Ref<lh::Animator> leftPanelAnimator;    // bool "hide panel"; its object is the left panel
  lh::Ref<lh::Animator> endPanel;             // triggers "victory" and "defeat"
  lh::Ref<lh::Animator> buttonsAnimator;      // bar of placement buttons; bool "hide"
  lh::Ref<lh::Animator> gamePanel;            // battle panel; bool "show"
  lh::Ref<lh::Animator> grid;                 // grid view; bool "show" while shown
  lh::Ref<lh::Animator> transition;           // full-screen transition; trigger "fade"
  lh::Ref<lh::Animator> cameraAnimator;       // trigger "shake"
  lh::Ref<lh::GameObject> characterPanel;     // parent of the troop buttons
  lh::TemplateRef<lh::GameObject> button;     // troop button: Image, Outline, Button, CharacterSelector; a Text below
  lh::TemplateRef<lh::GameObject> indicator;  // tile under the demo character and the erase tile; no collider
  lh::Ref<lh::GameObject> characterStatsPanel;
  lh::Ref<lh::GameObject> topDownMapPanel;
  lh::TemplateRef<lh::GameObject> gridCell;  // grid-view cell: a Button whose first child (an Image) is the icon
  lh::Ref<lh::GameObject> gridButton;        // toggles the grid view
  lh::Ref<lh::Image> eraseButton;
  lh::Ref<lh::Image> statsButton;
  lh::Ref<lh::Image> topDownButton;
  lh::Ref<lh::Image> battleIndicator;  // the balance bar: fill 0..1, the player's share
  lh::Ref<lh::Text> statsName;
  lh::Ref<lh::Text> statsDamage;
  lh::Ref<lh::Text> statsHealth;
  lh::Ref<lh::Text> statsRange;
  lh::Ref<lh::Text> statsSpeed;
  lh::Ref<lh::Text> coinsText;  // always shows coins
  lh::Ref<lh::Text> levelInfo;  // "Level " + (L + 1) + " - " + scene
  lh::Ref<lh::Text> gridButtonText;
  lh::Ref<lh::Text> viewHint;  // touch only: kTapHint, hidden until a tap on the 3D view
  lh::Ref<lh::Dropdown> speedSetting;      // five game speeds, read by setSpeed
  lh::Ref<lh::GridLayoutGroup> gridPanel;  // parent of the grid-view cells; child k is cell k
  lh::Ref<lh::GameObject> gridArrow;       // stays after every cell in gridPanel
  lh::Ref<lh::Text> hideButtonText;        // the troop panel's arrow: "<" while shown, ">" while hidden
  std::vector<Troop> troops;               // deployable troops, in button order; at least one

  void Awake() override;   // set-up
  void Start() override;   // the opening step
  void Update() override;  // battle watch, then the pointer input

  // --- grid (CharacterPlacementGrid.cpp) ----------------------------------------
  void createBorder();
  void initializeGrid();
  int positionToGridIndex(Vec3 position) const;
  // The ground point at a cell's centre, or the zero vector when nothing is below it.
  Vec3 gridIndexToPosition(int index) const;
  // With grid mode off every position is inside.
  bool withinGrid(Vec3 position) const;
  // A grid-view cell's click: erases when its icon shows, else places.
  void gridClick(int clickedIndex, lh::GameObject& cell);
  void showGrid();

  // --- placing and erasing (CharacterPlacementPlacing.cpp) ------------------------
  // The battleground point under the pointer (snapped in grid mode or while
  // the snapping key is held), or the zero vector; shows or hides the demo character.
  Vec3 getPosition();
  bool canPlace(Vec3 position, bool placingGridCell) const;
  void placeUnit(Vec3 position, bool placingGridCell);
  // The first unit in scene order, other than the demo character, closer than checkRange.
  lh::GameObject* unitsInRange(Vec3 position) const;
  void eraseUnit(Vec3 position, bool clearing, bool erasingGridCell);
  int unitIndex(const lh::GameObject& unit) const;
  void clear();
  void erasingMode();
  void changeDemo();
  lh::GameObject* newTile(Color color);
  void updateRotation(lh::GameObject& unit) const;
  void disableUnit(lh::GameObject& unit) const;
  void enableUnit(lh::GameObject& unit) const;

  // --- battle (CharacterPlacementBattle.cpp) --------------------------------------
  void startBattle();
  lh::Routine battleUI();
  float BattleStatus() const;  // K / (K + E); not a number with no unit on either side
  bool armyStillComing() const;  // the enemy army has not spawned its whole formation yet
  void endGame();
  void setSpeed();
  void nextLevel();
  lh::Routine openLevel();
  void reloadScene();
  void menu();

  // --- panels (CharacterPlacementPanels.cpp) --------------------------------------
  lh::Routine addCharacterButtons();
  void selectTroop(int index);
  void setStats(int index);
  void switchPanelContent(bool statsButtonActive);
  // The troop panel's arrow: slides the panel away or back. Placing goes on
  // either way, with the troop chosen before.
  void showHideLeftPanel();

  // --- read access for the scene's other components and tests ---------------------
  int Selected() const { return selected; }
  lh::GameObject* CurrentDemoCharacter() const { return currentDemoCharacter.Get(); }
  int Rotation() const { return rotation; }
  const std::vector<lh::Ref<lh::GameObject>>& PlacedUnits() const { return placedUnits; }
  bool Erasing() const { return erasing; }
  bool ErasingUsingKey() const { return erasingUsingKey; }
  Color EraseStartColor() const { return eraseStartColor; }
  int Coins() const { return coins; }
  bool BattleStarted() const { return battleStarted; }
  bool PlacementClosed() const { return placementClosed; }
  bool CharacterStats() const { return characterStats; }
  Vec3 GridCenter() const { return gridCenter; }
  lh::GameObject* Border() const { return border.Get(); }
  bool Mobile() const { return mobile; }
  int GridSize() const { return gridSize; }
  bool SentToEndScreen() const { return sentToEndScreen; }
  const LevelData* levelData() const { return levelData_.Get(); }
  lh::GameObject* GridCellAt(int index) const;  // null outside 0..G² − 1 or before the grid view exists
  PlacementGrid Field() const { return PlacementGrid(gridSize, gridCenter); }

  // Plain decimal text of a float as the stats panel shows it: 10, 2.5.
  static std::string StatText(float value);

  static void Describe(lh::TypeBuilder<CharacterPlacement>& t);

 private:
  void checkSceneValues() const;
  void showSpeedInForce();  // the speed dropdown shows the time scale, when it is one of its speeds
  void pointerInput();
  void tapHint();  // touch: shows the hint on a tap that reached the 3D view, hides it after kHintTime
  bool inSceneView() const;  // touch: the grid view is put away, the 3D view is all there is
  void battleWatch();
  bool gridMode() const;
  bool pointerOverUi() const;
  float cameraDistance(Vec3 position) const;  // infinite without a main camera
  void colourIndicator(Vec3 position);
  void setCoins(int value);
  void setLeftPanelHidden(bool hidden);
  void setGridIcon(int index, const std::string* image);  // null hides the icon
  void destroyDemo();
  void collectUnits(std::vector<lh::GameObject*>& out) const;
  const Troop* selectedTroop() const;

  int selected = 0;                                  // index in troops of the selected troop
  lh::Ref<lh::GameObject> currentDemoCharacter;      // the demo character or the erase tile; none when absent
  int rotation = kStartRotation;                     // degrees of yaw for the demo and later placements
  std::vector<lh::Ref<lh::GameObject>> placedUnits;  // placing order; woken by the battle start
  bool erasing = false;                              // erasing mode
  Color eraseStartColor;                             // the erase button's colour at the start
  int coins = 0;                                     // coins left, never below 0
  bool battleStarted = false;                        // from startBattle until the battle watch ends it
  bool erasingUsingKey = false;                      // erasing lasts while "x" is held
  lh::ResourceRef<LevelData> levelData_;             // the shared asset
  bool characterStats = false;                       // the stats tab is the active tab
  Vec3 gridCenter;                                   // C: the enemy army's position with x negated
  lh::Ref<lh::GameObject> border;                    // root of the dashed border; none when absent
  bool mobile = false;                               // the scene's camera joystick is in play: touch play
  int gridSize = 0;                                  // G: cells per side, 2 × the asset's gridSize

  bool placementClosed = false;                      // startBattle has run: no more pointer input
  bool sentToEndScreen = false;                      // set-up loaded the end screen and stopped
  bool pointerOnGround = false;                      // getPosition's last ray hit the battleground
  float hintLeft = 0;                                // real seconds the tap hint still shows
  bool tapDown = false;                              // the first finger went down on the 3D view
  Vec2 tapStart;                                     // where it went down, pixels
  std::vector<lh::Ref<lh::GameObject>> gridCells;    // the grid view's cells, index order
  mutable std::vector<lh::GameObject*> unitScratch;  // reused by unitsInRange
  mutable std::vector<Unit*> unitComponents;         // reused by unitsInRange
};

// The small component on each troop button that forwards its click to the
// scene's placement controller. The button's own name is the troop's index.
class CharacterSelector : public lh::Component {
 public:
  lh::Ref<CharacterPlacement> characterPlacer;  // found at the start; none if the scene has none

  void Start() override;
  // selectTroop with this button's name read as an integer; nothing without
  // a controller or when the name is no number.
  void Select();

  static void Describe(lh::TypeBuilder<CharacterSelector>& t);
};
