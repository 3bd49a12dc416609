/*
 * At scene start, puts the SDK component on an object of its own, gives it the settings and then
 * launches it. That order is required, because a launch without a configuration is not recorded as
 * started.
 */
#include "defence/level/AnalyticsController.h"

#include "defence/level/AnalyticsSdk.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void AnalyticsController::Start() { InitAnalytics(androidToken); }

void AnalyticsController::InitAnalytics(const std::string& appToken) {
  // No token configured (a development build): no analytics, and nothing to report.
  if (appToken.empty()) return;
  AnalyticsConfig config(appToken, AnalyticsEnvironment::Production, /*allowSuppressLogLevel=*/true);
  config.logLevel = AnalyticsLogLevel::Info;
  config.sendInBackground = true;
  lh::GameObject* host = world().CreateObject("AnalyticsSdk");
  IAnalyticsSdk* sdk = host->AddComponent<LocalAnalyticsSdk>();
  // Moves the settings, token included, into the call, so config must not be read afterwards.
  sdk->Configure(std::move(config));
  sdk->Launch();
}

void AnalyticsController::Describe(lh::TypeBuilder<AnalyticsController>& t) {
  t.Name("AnalyticsController");
  t.Secret<&AnalyticsController::androidToken>("androidToken");
  t.Secret<&AnalyticsController::iosToken>("iosToken");
}
