/*
 * Checks two start-up components in a bare TestWorld. GameManager sets the frame rate of the
 * Application if the world has one, and AnalyticsController launches its SDK on a separate object,
 * unless the token is empty. The analytics tests also hold the rule that token values stay out of
 * dump, log and trace.
 */
#include <gtest/gtest.h>

#include <string>

#include "defence/level/AnalyticsController.h"
#include "defence/level/AnalyticsSdk.h"
#include "defence/level/GameManager.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "support/TestWorld.h"

namespace {

TEST(GameManager, FixesTheFrameRateAt60) {
  lh::test::TestWorld w;
  lh::Application app;
  // Registered before the step, because GameManager reaches the Application through the world.
  w.world.AddSystem(&app);
  w.world.CreateObject("GameManager")->AddComponent<Game::Scripts::GameManager>();
  w.Step();
  EXPECT_EQ(app.targetFrameRate(), 60);
}

TEST(GameManager, DoesNothingWithoutAnApplication) {
  lh::test::TestWorld w;
  w.world.CreateObject("GameManager")->AddComponent<Game::Scripts::GameManager>();
  EXPECT_NO_THROW(w.Step());
}

constexpr const char* kToken = "tok-3f9a1c77e2";

TEST(AnalyticsController, LaunchesTheSdkOnceWithTheSceneTokenInProduction) {
  lh::test::TestWorld w;
  std::string logged;
  // The log and trace sinks are in place before the controller exists, so its whole launch is
  // recorded.
  const int sink = lh::Log::AddSink([&](lh::LogLevel, std::string_view m) { logged += std::string(m) + "\n"; });
  std::string traced;
  w.world.SetTraceSink([&](std::string_view event, std::span<const lh::TraceField> fields) {
    traced += std::string(event);
    for (const auto& [k, v] : fields)
      if (auto* s = std::get_if<std::string>(&v)) traced += std::string(k) + "=" + *s;
  });
  auto* controller = w.world.CreateObject("Analytics")->AddComponent<AnalyticsController>();
  controller->androidToken = kToken;
  controller->iosToken = "another-secret";
  // A second step, so that a repeated launch would show up as a second SDK.
  w.Step(2);
  // The sink writes into a local string, so it has to go before that string does.
  lh::Log::RemoveSink(sink);

  std::vector<LocalAnalyticsSdk*> sdks;
  w.world.FindObjectsOfType(sdks);
  ASSERT_EQ(sdks.size(), 1u);
  EXPECT_TRUE(sdks[0]->Started());
  EXPECT_TRUE(sdks[0]->HasAppToken());
  EXPECT_EQ(sdks[0]->Environment(), AnalyticsEnvironment::Production);
  EXPECT_EQ(sdks[0]->LogLevel(), AnalyticsLogLevel::Info);
  EXPECT_TRUE(sdks[0]->SendInBackground());
  EXPECT_NE(&sdks[0]->gameObject(), &controller->gameObject()) << "the SDK lives on a scene object of its own";

  // The token goes nowhere: not into the dump, the log or the trace.
  const std::string dump = lh::DumpWorld(w.world).dump();
  EXPECT_EQ(dump.find(kToken), std::string::npos);
  EXPECT_EQ(dump.find("another-secret"), std::string::npos);
  // Proves that the dump covers the controller; without this, the missing tokens would prove
  // nothing.
  EXPECT_NE(dump.find("AnalyticsController"), std::string::npos);
  EXPECT_EQ(logged.find(kToken), std::string::npos);
  EXPECT_EQ(traced.find(kToken), std::string::npos);
}

TEST(AnalyticsController, TheTokensAreSceneFieldsThatAreNeverDumped) {
  const lh::TypeInfo& type = lh::TypeOf<AnalyticsController>();
  for (const char* name : {"androidToken", "iosToken"}) {
    SCOPED_TRACE(name);
    const lh::FieldInfo* f = type.FindField(name);
    ASSERT_NE(f, nullptr);
    // Serialized lets a scene set the token, while the dump has to leave it out.
    EXPECT_TRUE(f->Serialized());
    EXPECT_FALSE(f->Dumped());
  }
}

TEST(AnalyticsController, AnEmptyTokenSkipsTheLaunchQuietly) {
  lh::test::TestWorld w;
  w.world.CreateObject("Analytics")->AddComponent<AnalyticsController>();
  // Counted before the first step, so an SDK object created by the launch would raise it.
  const std::size_t before = w.world.ObjectCount();
  EXPECT_NO_THROW(w.Step(2));
  EXPECT_EQ(w.world.ObjectCount(), before);
  EXPECT_EQ(w.world.FindObjectOfType<LocalAnalyticsSdk>(), nullptr);
}

}  // namespace
