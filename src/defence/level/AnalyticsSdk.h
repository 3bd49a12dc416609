#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

// The analytics service as the game sees it: configure, then launch. The game
// sends no events of its own; starting is all it does.

enum class AnalyticsEnvironment { Sandbox = 0, Production = 1 };
enum class AnalyticsLogLevel { Verbose = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Assert = 5, Suppress = 6 };

template <>
struct lh::EnumTraits<AnalyticsEnvironment> {
  static constexpr lh::EnumEntry entries[] = {{"Sandbox", 0}, {"Production", 1}};
};
template <>
struct lh::EnumTraits<AnalyticsLogLevel> {
  static constexpr lh::EnumEntry entries[] = {{"Verbose", 0}, {"Debug", 1},  {"Info", 2},    {"Warn", 3},
                                              {"Error", 4},   {"Assert", 5}, {"Suppress", 6}};
};

// The SDK's start-up settings. The app token is a secret of the deployment:
// it is held here and handed to the SDK, and never logged, traced, dumped or
// written anywhere.
class AnalyticsConfig {
 public:
  AnalyticsConfig(std::string appToken, AnalyticsEnvironment environment, bool allowSuppressLogLevel)
      : appToken(std::move(appToken)), environment(environment), allowSuppressLogLevel(allowSuppressLogLevel) {}

  const std::string& AppToken() const { return appToken; }
  AnalyticsEnvironment Environment() const { return environment; }
  bool AllowSuppressLogLevel() const { return allowSuppressLogLevel; }

  AnalyticsLogLevel logLevel = AnalyticsLogLevel::Info;
  bool sendInBackground = false;

 private:
  std::string appToken;
  AnalyticsEnvironment environment;
  bool allowSuppressLogLevel;
};

class IAnalyticsSdk {
 public:
  virtual ~IAnalyticsSdk() = default;
  virtual void Configure(AnalyticsConfig config) = 0;
  virtual void Launch() = 0;  // starts the service with the last configuration; once
  virtual bool Started() const = 0;
};

// The SDK's runtime part on its own scene object. This build talks to no
// service: it keeps the configuration, records that it started and sends
// nothing. The dump shows the settings, never the token.
class LocalAnalyticsSdk : public lh::Component, public IAnalyticsSdk {
 public:
  void Configure(AnalyticsConfig config) override;
  void Launch() override;
  bool Started() const override { return started; }

  AnalyticsEnvironment Environment() const { return environment; }
  AnalyticsLogLevel LogLevel() const { return logLevel; }
  bool SendInBackground() const { return sendInBackground; }
  bool HasAppToken() const { return hasAppToken; }

  static void Describe(lh::TypeBuilder<LocalAnalyticsSdk>& t);

 private:
  std::string appToken;  // secret; not reflected
  bool hasAppToken = false;
  AnalyticsEnvironment environment = AnalyticsEnvironment::Sandbox;
  AnalyticsLogLevel logLevel = AnalyticsLogLevel::Info;
  bool allowSuppressLogLevel = false;
  bool sendInBackground = false;
  bool configured = false;
  bool started = false;
};
