#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

// Start-up: configures and launches the analytics SDK once, with the token
// of the scene field androidToken on every platform. An empty token skips the
// launch without complaint.
class AnalyticsController : public lh::Component {
 public:
  std::string androidToken;  // secret; the token used
  std::string iosToken;      // secret; not read

  void Start() override;  // InitAnalytics(androidToken)
  void InitAnalytics(const std::string& appToken);

  static void Describe(lh::TypeBuilder<AnalyticsController>& t);
};
