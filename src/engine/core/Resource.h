#pragma once

#include <string>
#include <vector>

namespace lh {

struct TypeInfo;

// A shared, named asset that is not part of any scene: a wave, the level
// data, a material, an audio clip. The resource cache owns every resource for
// the whole run and hands out one instance per name.
class Resource {
 public:
  virtual ~Resource() = default;

  const std::string& Name() const { return name_; }
  const TypeInfo& Type() const { return *type_; }

  // What is wrong with the resource as a whole once its fields are loaded
  // (names that refer to nothing), one "/pointer: message" per problem; the
  // loader rejects the file with each. Empty when sound.
  virtual std::vector<std::string> Problems() const { return {}; }

  void SetIdentity(std::string name, const TypeInfo* type) {  // called by the loader
    name_ = std::move(name);
    type_ = type;
  }

 private:
  std::string name_;
  const TypeInfo* type_ = nullptr;
};

}  // namespace lh
