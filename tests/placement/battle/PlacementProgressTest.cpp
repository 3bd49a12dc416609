/*
 * Checks how placement progress is kept in the prefs: the current level under "level", and a mark
 * under "level" plus the index for a level that a victory opened. PlacementProgress reads the
 * store anew on each call, so tests change prefs and look through progress, or act on progress and
 * look at prefs. A victory on level L makes L + 1 the current level and marks it open. Odd stored
 * values are handled on reading, and a flush carries progress over to a new Prefs object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "placement/battle/PlacementProgress.h"
#include "support/ScratchAssets.h"

namespace {

class PlacementProgressTest : public ::testing::Test {
 protected:
  // The order matters: members are built from top to bottom, prefs takes its path from scratch,
  // and progress works on prefs.
  lh::test::ScratchAssets scratch{"placement_progress"};
  lh::Prefs prefs{scratch.Dir().parent_path() / "prefs.json"};
  PlacementProgress progress{prefs};

  // Gives the whole store, so a key written by mistake is noticed as well.
  std::vector<std::pair<std::string, lh::Prefs::Value>> Stored() const { return prefs.Entries(); }
};

TEST_F(PlacementProgressTest, FirstRunPlaysLevelZeroWithOnlyItOpen) {
  EXPECT_EQ(progress.Level(), 0);
  // Level 0 is open without a stored mark.
  EXPECT_TRUE(progress.IsUnlocked(0));
  EXPECT_FALSE(progress.IsUnlocked(1));
  EXPECT_FALSE(progress.IsUnlocked(7));
  EXPECT_TRUE(Stored().empty()) << "reading writes nothing";
}

TEST_F(PlacementProgressTest, UnlockKeysAreLevelAndTheIndexInDecimal) {
  EXPECT_EQ(PlacementProgress::UnlockKey(0), "level0");
  EXPECT_EQ(PlacementProgress::UnlockKey(1), "level1");
  EXPECT_EQ(PlacementProgress::UnlockKey(12), "level12");
  EXPECT_EQ(PlacementProgress::UnlockKey(100), "level100");
}

TEST_F(PlacementProgressTest, WinningLevelZeroUnlocksLevelOneAndMovesOn) {
  progress.RecordVictory();
  EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, lh::Prefs::Value>>{{"level", 1}, {"level1", 1}}));
  EXPECT_EQ(progress.Level(), 1);
  EXPECT_TRUE(progress.IsUnlocked(1));
  EXPECT_FALSE(progress.IsUnlocked(2));
}

TEST_F(PlacementProgressTest, ReplayingAnEarlierLevelMovesLevelBackAndKeepsUnlocks) {
  for (int i = 1; i <= 5; ++i) prefs.SetInt(PlacementProgress::UnlockKey(i), 1);
  prefs.SetInt("level", 5);

  progress.SetLevel(2);  // the level menu opens level 2
  EXPECT_EQ(progress.Level(), 2);
  // The current level is replaced even when it goes down: 5 became 2, and this win makes it 3.
  progress.RecordVictory();
  EXPECT_EQ(progress.Level(), 3);
  EXPECT_EQ(prefs.GetInt("level3"), 1);
  for (int i = 0; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(progress.IsUnlocked(i)) << "levels unlocked before stay open";
  }
  EXPECT_FALSE(progress.IsUnlocked(6));
}

TEST_F(PlacementProgressTest, WinningTheLastLevelStoresTheLevelCount) {
  const int count = 4;
  progress.SetLevel(count - 1);
  // RecordVictory is given no level count, so it stores 3 + 1 = 4 as it would for an earlier
  // level. Readers have to treat that as past the end.
  progress.RecordVictory();
  EXPECT_EQ(progress.Level(), count) << "past the last level: the end screen";
  EXPECT_EQ(prefs.GetInt(PlacementProgress::UnlockKey(count)), 1) << "written though nothing reads it";
}

TEST_F(PlacementProgressTest, EveryReadSeesTheStoreAsItIsNow) {
  EXPECT_EQ(progress.Level(), 0);
  prefs.SetInt("level", 3);  // written by someone else, e.g. the menu of another scene
  EXPECT_EQ(progress.Level(), 3);
  prefs.SetInt("level4", 1);
  EXPECT_TRUE(progress.IsUnlocked(4));
  prefs.DeleteAll();  // a settings reset clears progress too
  EXPECT_EQ(progress.Level(), 0);
  EXPECT_FALSE(progress.IsUnlocked(4));
}

TEST_F(PlacementProgressTest, OddStoredValuesNeverBreakTheLevel) {
  struct Case {
    const char* what;
    lh::Prefs::Value level;
    int read;      // what Level() gives
    int afterWin;  // "level" after a victory
    const char* unlockKey;
  };
  // The clamp comes before the step up: −3 reads as 0, so a win stores 1 and not −2. INT_MAX + 1
  // would overflow, which is undefined for a signed int, so the value stays put and the mark goes
  // to that same index.
  const Case cases[] = {
      {"below zero plays the first level", -3, 0, 1, "level1"},
      {"the smallest int", INT_MIN, 0, 1, "level1"},
      {"a float reads as missing", 2.5f, 0, 1, "level1"},
      {"the largest int does not wrap", INT_MAX, INT_MAX, INT_MAX, "level2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before wrote; a leftover "level1" would let the unlock check pass
    // without a write.
    prefs.DeleteAll();
    if (const int* i = std::get_if<int>(&c.level))
      prefs.SetInt("level", *i);
    else
      prefs.SetFloat("level", std::get<float>(c.level));
    EXPECT_EQ(progress.Level(), c.read);
    progress.RecordVictory();
    EXPECT_EQ(prefs.GetInt("level"), c.afterWin);
    EXPECT_EQ(prefs.GetInt(c.unlockKey), 1);
  }
}

TEST_F(PlacementProgressTest, UnlockMarksOtherThanOneOrOfAnotherTypeStayLocked) {
  struct Case {
    const char* what;
    lh::Prefs::Value mark;
    bool open;
  };
  // Opening a level takes the integer 1; the same number stored as a float does not count.
  const Case cases[] = {
      {"one", 1, true}, {"zero", 0, false}, {"two", 2, false}, {"minus one", -1, false}, {"a float one", 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (const int* i = std::get_if<int>(&c.mark))
      prefs.SetInt("level3", *i);
    else
      prefs.SetFloat("level3", std::get<float>(c.mark));
    EXPECT_EQ(progress.IsUnlocked(3), c.open);
  }
  EXPECT_FALSE(progress.IsUnlocked(-1)) << "no level below 0";
}

TEST_F(PlacementProgressTest, ProgressSurvivesARestartOfTheGame) {
  progress.RecordVictory();
  progress.RecordVictory();
  // Must come before the second Prefs object opens the same file, or the two wins might not be on
  // disk for it to read.
  prefs.Flush();
  lh::Prefs again(prefs.File());
  PlacementProgress reread(again);
  EXPECT_EQ(reread.Level(), 2);
  EXPECT_TRUE(reread.IsUnlocked(1));
  EXPECT_TRUE(reread.IsUnlocked(2));
  EXPECT_FALSE(reread.IsUnlocked(3));
}

}  // namespace
