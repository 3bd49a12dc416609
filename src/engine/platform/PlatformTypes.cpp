#include "engine/platform/PlatformTypes.h"

namespace lh {

void RegisterPlatformTypes(TypeRegistry& /*registry*/) {}

}  // namespace lh
