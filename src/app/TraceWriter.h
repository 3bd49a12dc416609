#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/OutputFile.h"
#include "engine/core/World.h"

namespace app {

// Writes the world's observable events as JSON Lines: one object per event
// with "frame", "time" (game seconds since the scene was loaded), "event"
// and the event's own fields, in the order they happen.
//
// Each frame's lines are written together once the frame is over; a write
// the disk does not take fails the trace (Failed, Error) and the file keeps
// only the frames before it, whole. Nothing is written after a failure.
class TraceWriter {
 public:
  explicit TraceWriter(const std::string& path);  // throws std::runtime_error naming the file
  ~TraceWriter() = default;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void Write(const lh::World& world, std::string_view event, std::span<const lh::TraceField> fields);
  // Writes what is gathered and closes the file; false when any write failed.
  bool Close();

  bool Failed() const { return file_.Failed(); }
  // "<path>: cannot write the trace: <reason>"
  const std::string& Error() const { return file_.Error(); }

 private:
  void Flush();

  OutputFile file_;
  std::string pending_;          // whole lines not yet written, all of frame pendingFrame_
  std::int64_t pendingFrame_ = 0;
};

}  // namespace app
