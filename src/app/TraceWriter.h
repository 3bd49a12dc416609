#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace app {

// Writes the world's observable events as JSON Lines: one object per event
// with "frame", "time" (game seconds since the scene was loaded), "event"
// and the event's own fields, in the order they happen.
class TraceWriter {
 public:
  explicit TraceWriter(const std::string& path);  // throws std::runtime_error naming the file
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void Write(const lh::World& world, std::string_view event, std::span<const lh::TraceField> fields);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace app
