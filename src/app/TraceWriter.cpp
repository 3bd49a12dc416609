#include "app/TraceWriter.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace app {

TraceWriter::TraceWriter(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
  if (!file_) throw std::runtime_error(path + ": cannot open the trace file for writing");
}

TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

void TraceWriter::Write(const lh::World& world, std::string_view event, std::span<const lh::TraceField> fields) {
  nlohmann::ordered_json line;
  line["frame"] = world.time().frameCount;
  // Microseconds are plenty and keep the lines short and stable.
  line["time"] = std::round(world.time().timeSinceLevelLoad * 1e6) / 1e6;
  line["event"] = event;
  for (const auto& [key, value] : fields) std::visit([&line, key = key](const auto& v) { line[key] = v; }, value);
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), file_);
}

}  // namespace app
