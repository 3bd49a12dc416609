/*
 * Keeps the start-up settings as component state and lets reflection show them. Configure sets the
 * flag that Launch tests, so launching first changes nothing; configuring again replaces the
 * settings but leaves started as it was.
 */
#include "defence/level/AnalyticsSdk.h"

void LocalAnalyticsSdk::Configure(AnalyticsConfig config) {
  appToken = config.AppToken();
  // Reflected in place of the token, so a missing token can still be noticed.
  hasAppToken = !appToken.empty();
  environment = config.Environment();
  allowSuppressLogLevel = config.AllowSuppressLogLevel();
  logLevel = config.logLevel;
  sendInBackground = config.sendInBackground;
  configured = true;
}

void LocalAnalyticsSdk::Launch() {
  // Nothing leaves the device in this build: the launch is only recorded.
  if (configured) started = true;
}

void LocalAnalyticsSdk::Describe(lh::TypeBuilder<LocalAnalyticsSdk>& t) {
  t.Name("LocalAnalyticsSdk");
  t.State<&LocalAnalyticsSdk::hasAppToken>("hasAppToken");
  t.State<&LocalAnalyticsSdk::environment>("environment");
  t.State<&LocalAnalyticsSdk::logLevel>("logLevel");
  t.State<&LocalAnalyticsSdk::allowSuppressLogLevel>("allowSuppressLogLevel");
  t.State<&LocalAnalyticsSdk::sendInBackground>("sendInBackground");
  t.State<&LocalAnalyticsSdk::started>("started");
}
