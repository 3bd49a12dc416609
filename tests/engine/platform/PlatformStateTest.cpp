/*
 * Tests two pieces of engine state: an Application that runs as a system of a TestWorld, and a
 * GraphicsSettings that stands alone. The application test watches the world's trace sink as well
 * as the getters, so it sees what a request announces besides what it stores. The settings tests
 * write values, many of them out of range, and read back what was kept. The last one reaches the
 * values through type reflection instead of the getters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/GraphicsSettings.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::TestWorld;

TEST(Application, FrameRateAndQuit) {
  TestWorld w;
  Application app;
  w.world.AddSystem(&app);
  std::vector<std::string> events;
  w.world.SetTraceSink([&](std::string_view e, std::span<const TraceField>) { events.emplace_back(e); });
  EXPECT_EQ(app.targetFrameRate(), -1);
  app.SetTargetFrameRate(60);
  EXPECT_EQ(app.targetFrameRate(), 60);
  // Zero is no rate: it reads back as -1, the value a new Application reports, so it undoes the
  // 60.
  app.SetTargetFrameRate(0);
  EXPECT_EQ(app.targetFrameRate(), -1);
  w.Step();
  EXPECT_FALSE(app.quitRequested());
  // Looked up through the world, then checked on app itself, so Of must return the very object
  // added above.
  Application::Of(w.world).Quit();
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(events, (std::vector<std::string>{"quit"}));
}

TEST(GraphicsSettings, QualityLevelSetsItsPresetAndOptionsOverrideIt) {
  GraphicsSettings g;
  EXPECT_EQ(g.qualityLevel(), GraphicsSettings::kDefaultQualityLevel);
  EXPECT_EQ(g.qualityLevelName(), "High");
  EXPECT_EQ(g.antiAliasing(), 2);

  // Both values differ from what level 0 gives (0 and 1), so the checks after the switch cannot
  // pass on leftovers.
  g.SetAntiAliasing(8);
  g.SetShadowCascades(4);
  EXPECT_EQ(g.antiAliasing(), 8);
  ASSERT_TRUE(g.SetQualityLevel(0));
  EXPECT_EQ(g.antiAliasing(), 0);  // the level's own values come back
  EXPECT_EQ(g.blendWeights(), BlendWeights::OneBone);
  EXPECT_EQ(g.shadowCascades(), 1);
  // Valid levels run from 0 to kQualityLevelCount - 1; a refused one returns false and leaves the
  // current level alone.
  EXPECT_FALSE(g.SetQualityLevel(GraphicsSettings::kQualityLevelCount));
  EXPECT_FALSE(g.SetQualityLevel(-1));
  EXPECT_EQ(g.qualityLevel(), 0);
}

TEST(GraphicsSettings, OptionsKeepToTheValuesTheyCanTake) {
  GraphicsSettings g;
  struct IntCase {
    int in, aa, cascades, vsync, textures;
  };
  // Numbers are fitted, not refused. An input of 3 drops to 2 for anti-aliasing and cascades but
  // stays 3 for the other two; 5 becomes 4, 4, 4 and 3.
  const IntCase cases[] = {{-1, 0, 1, 0, 0}, {0, 0, 1, 0, 0}, {3, 2, 2, 3, 3}, {5, 4, 4, 4, 3}, {16, 8, 4, 4, 3}};
  for (const IntCase& c : cases) {
    g.SetAntiAliasing(c.in);
    g.SetShadowCascades(c.in);
    g.SetVSyncCount(c.in);
    g.SetMasterTextureLimit(c.in);
    EXPECT_EQ(g.antiAliasing(), c.aa) << c.in;
    EXPECT_EQ(g.shadowCascades(), c.cascades) << c.in;
    EXPECT_EQ(g.vSyncCount(), c.vsync) << c.in;
    EXPECT_EQ(g.masterTextureLimit(), c.textures) << c.in;
  }
  // Enum options refuse an unknown value with false, where the int options above adjust it.
  EXPECT_FALSE(g.SetBlendWeights(static_cast<BlendWeights>(3)));
  EXPECT_TRUE(g.SetBlendWeights(BlendWeights::FourBones));
  EXPECT_EQ(g.blendWeights(), BlendWeights::FourBones);
  EXPECT_FALSE(g.SetAnisotropicFiltering(static_cast<AnisotropicFiltering>(3)));
  EXPECT_FALSE(g.SetShadowProjection(static_cast<ShadowProjection>(2)));
  EXPECT_TRUE(g.SetShadowProjection(ShadowProjection::CloseFit));
  g.SetShadowDistance(37.8f);
  EXPECT_FLOAT_EQ(g.shadowDistance(), 37.8f);
  g.SetShadowDistance(std::numeric_limits<float>::quiet_NaN());
  // A negative distance ends as 0, even straight after a NaN.
  g.SetShadowDistance(-5);
  EXPECT_FLOAT_EQ(g.shadowDistance(), 0);
  g.SetAmbientLight(Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(g.ambientLight(), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST(GraphicsSettings, EveryValueIsReadableThroughReflection) {
  GraphicsSettings g;
  g.SetShadowDistance(12.5f);
  const TypeInfo& type = TypeOf<GraphicsSettings>();
  for (const char* name :
       {"qualityLevel", "antiAliasing", "vSyncCount", "masterTextureLimit", "blendWeights", "anisotropicFiltering",
        "shadowCascades", "shadowProjection", "shadowDistance", "ambientLight"})
    EXPECT_NE(type.FindField(name), nullptr) << name;
  const FieldInfo* distance = type.FindField("shadowDistance");
  // The address comes back untyped, so the cast has to match the field's own type, float.
  EXPECT_FLOAT_EQ(*static_cast<float*>(distance->address(&g)), 12.5f);
}

}  // namespace
}  // namespace lh
