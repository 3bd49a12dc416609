#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class AnalyticsController;

template <>
class lh::TypeBuilder<AnalyticsController>;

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

// The app tokens are secrets of the deployment: loaded from the scene and
// copied like any field, but left out of the state dump. The engine's type
// builder always dumps a field, so this type gets a builder of its own that
// declares serialized-only fields.
template <>
class lh::TypeBuilder<AnalyticsController> {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  void Name(std::string name) { info_.name = std::move(name); }

  // Set by scenes and copied into each instance; never dumped.
  template <auto Member>
  void SecretField(const char* name) {
    info_.fields.push_back(FieldInfo{name, &ValueTypeOf<std::string>::Get(),
                                     [](void* owner) -> void* {
                                       return &(
                                           static_cast<AnalyticsController*>(static_cast<Component*>(owner))->*Member);
                                     },
                                     kSerialized});
  }

 private:
  TypeInfo& info_;
};
