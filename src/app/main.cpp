#include <optional>

#include "app/Harness.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  std::optional<int> status;
  const app::Options options = app::ParseOptions(argc, argv, status);
  if (status) return *status;
  return app::Run(options, argc > 0 ? argv[0] : "linehold");
}
