/*
 * Filters each message by a minimum level, then hands it to every registered sink, or to stderr
 * when there are none. The level, the sinks and the token counter share one state object.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace lh {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "unknown";
}

namespace Log {
namespace {

struct SinkEntry {
  int token;
  Sink sink;
};

struct State {
  LogLevel minLevel = LogLevel::Info;
  int nextToken = 1;
  std::vector<SinkEntry> sinks;
};

State& state() {
  // Built on first use, so logging also works during the start-up of other static objects.
  static State s;
  return s;
}

}  // namespace

void Write(LogLevel level, std::string_view message) {
  State& s = state();
  if (level < s.minLevel) return;
  if (s.sinks.empty()) {
    // Without sinks, an Info message passes the default filter but is still dropped here.
    if (level >= LogLevel::Warning) {
      std::fprintf(stderr, "linehold: %s: %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                   message.data());
    }
    return;
  }
  // A sink may add or remove sinks; walk a copy of the list so that is safe.
  std::vector<SinkEntry> sinks = s.sinks;
  // A sink removed during this walk still gets the current message; one added waits for the next.
  for (const SinkEntry& entry : sinks) entry.sink(level, message);
}

void SetMinLevel(LogLevel level) { state().minLevel = level; }
LogLevel MinLevel() { return state().minLevel; }

int AddSink(Sink sink) {
  State& s = state();
  int token = s.nextToken++;
  s.sinks.push_back({token, std::move(sink)});
  return token;
}

void RemoveSink(int token) {
  auto& sinks = state().sinks;
  std::erase_if(sinks, [token](const SinkEntry& e) { return e.token == token; });
}

}  // namespace Log
}  // namespace lh
