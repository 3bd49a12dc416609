#pragma once

#include <functional>
#include <string_view>

namespace lh {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);  // "debug", "info", "warning", "error"

// The game's log. Messages go to every sink; with no sink added, warnings and
// errors go to stderr. Main thread only, like the rest of the game.
namespace Log {

using Sink = std::function<void(LogLevel, std::string_view message)>;

void Write(LogLevel level, std::string_view message);
inline void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
inline void Info(std::string_view message) { Write(LogLevel::Info, message); }
inline void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
inline void Error(std::string_view message) { Write(LogLevel::Error, message); }

// Messages below this level are dropped before they reach any sink. Default: Info.
void SetMinLevel(LogLevel level);
LogLevel MinLevel();

// Returns a token for RemoveSink. While at least one sink is added, the
// stderr fallback is off.
int AddSink(Sink sink);
void RemoveSink(int token);

}  // namespace Log
}  // namespace lh
