/*
 * Registers the deployment and HUD components in one fresh registry, then checks that the listed
 * names resolve to components and that chosen fields are marked as loaded or as dump-only.
 */
#include <gtest/gtest.h>

#include "defence/deployment/DeploymentTypes.h"
#include "defence/hud/HudTypes.h"
#include "engine/core/TypeRegistry.h"

namespace {

TEST(DefenceTypes, DeploymentAndHudRegisterTheirComponentsByName) {
  lh::TypeRegistry registry;
  ASSERT_NO_THROW(RegisterDeploymentTypes(registry)) << "no name taken twice";
  ASSERT_NO_THROW(RegisterHudTypes(registry));
  for (const char* name : {"PlayerSoldierSpawnManager", "Soldier", "UIManager", "UiAnimatableElement",
                           "AnimatableButton", "AutoHideUiAnimatableElement", "AvailableToSpawnController",
                           "ProgressBarController", "TutorialHandController"}) {
    SCOPED_TRACE(name);
    const lh::TypeInfo* type = registry.Find(name);
    // A null result has to end the test before category is read. The lookups after the loop
    // dereference Find's result directly and rely on this check, since both of their names are in
    // the list; drop one from it and a missing type would crash there.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->category, lh::TypeCategory::Component);
  }
  // Authored fields are loaded; runtime state is only dumped.
  const lh::TypeInfo& manager = *registry.Find("PlayerSoldierSpawnManager");
  EXPECT_TRUE(manager.FindField("soldierPrefab")->Serialized());
  EXPECT_TRUE(manager.FindField("anglesToSnapSpawnedSoldier")->Serialized());
  EXPECT_FALSE(manager.FindField("points")->Serialized());
  EXPECT_TRUE(manager.FindField("points")->Dumped());
  const lh::TypeInfo& hand = *registry.Find("TutorialHandController");
  EXPECT_FALSE(hand.FindField("shouldAnimate")->Serialized());
  EXPECT_TRUE(hand.FindField("startPositionOffset")->Serialized());
}

}  // namespace
