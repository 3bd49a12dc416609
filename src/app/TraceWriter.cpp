#include "app/TraceWriter.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace app {
namespace {

// A frame's lines are written together when the next frame's first line
// comes (or at the end), so a failed write loses that frame only and the
// file ends with the last frame written whole. A frame with more than this
// many bytes of lines is written in blocks.
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

TraceWriter::TraceWriter(const std::string& path) {
  if (!file_.Open(path, "the trace")) throw std::runtime_error(file_.Error());
}

void TraceWriter::Write(const lh::World& world, std::string_view event, std::span<const lh::TraceField> fields) {
  if (file_.Failed()) return;
  if (world.time().frameCount != pendingFrame_) {
    Flush();
    pendingFrame_ = world.time().frameCount;
  }
  nlohmann::ordered_json line;
  line["frame"] = world.time().frameCount;
  // Microseconds are plenty and keep the lines short and stable.
  line["time"] = std::round(world.time().timeSinceLevelLoad * 1e6) / 1e6;
  line["event"] = event;
  for (const auto& [key, value] : fields) std::visit([&line, key = key](const auto& v) { line[key] = v; }, value);
  pending_ += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  pending_ += '\n';
  if (pending_.size() >= kBlockBytes) Flush();
}

void TraceWriter::Flush() {
  if (!pending_.empty()) file_.Write(pending_);
  pending_.clear();
}

bool TraceWriter::Close() {
  Flush();
  return file_.Close();
}

}  // namespace app
