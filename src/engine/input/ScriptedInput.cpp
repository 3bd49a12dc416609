/*
 * Turns a JSON Lines script into input for each frame. The constructor checks the whole text up
 * front and sorts the parsed lines by frame; Poll then walks them once through next_, writing
 * touches, keys, mouse and wheel into the frame and handing widget actions to the handler. The
 * helpers report trouble by throwing LineError or ColumnError, which the constructor turns into a
 * ScriptError that names the file and line. FromFile gathers the text under a size cap and passes
 * it to the constructor. The projector and the handler must be set before the Poll that needs
 * them.
 */
#include "engine/input/ScriptedInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace lh {
namespace {

using json = nlohmann::json;

// A problem with one line; the caller adds "<file>:<line>: ".
struct LineError {
  std::string what;
};

// Since it never returns, code after a failed check can rely on the check, and Phase can end in
// this call without a return value.
[[noreturn]] void Fail(std::string what) { throw LineError{std::move(what)}; }

// Frames a script may name. The run's frame counter is 64-bit, but scripts are
// polled with an int frame; a billion frames is over six months at 60 a second.
constexpr int kMaxFrame = 1'000'000'000;

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A problem at a column of the line; the caller adds "<file>:<line>:<column>: ".
struct ColumnError {
  // Only JSON syntax errors carry a column; once a line is parsed, its values no longer know where
  // they stood.
  int column;
  std::string what;
};

// Refuses misspelt or misplaced keys instead of ignoring them. The context is a tail for the
// message, such as " in touch 1", and is empty for the line's own keys.
void OnlyKeys(const json& object, std::initializer_list<const char*> allowed, std::string_view context) {
  for (const auto& [key, value] : object.items()) {
    // The init-capture gives the lambda a plain reference, because a structured binding cannot be
    // captured directly before C++20.
    bool known = std::any_of(allowed.begin(), allowed.end(), [&key = key](const char* a) { return key == a; });
    if (!known) Fail("unknown key " + Quoted(key) + std::string(context));
  }
}

// Screen points, world points and wheel steps: far beyond any screen or
// level, and well inside float range.
constexpr double kMaxMagnitude = 1e30;

float NumberValue(const json& value, std::string_view name, std::string_view context) {
  if (!value.is_number()) Fail(std::string(name) + " must be a number" + std::string(context));
  double v = value.get<double>();
  // Checked as a double, before narrowing: 1e30 fits a float, whose largest value is about 3.4e38,
  // while 1e300 would not.
  if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) Fail(std::string(name) + " is out of range" + std::string(context));
  return static_cast<float>(v);
}

float Number(const json& object, const char* key, std::string_view context = "") {
  auto it = object.find(key);
  if (it == object.end()) Fail("missing " + Quoted(key) + std::string(context));
  return NumberValue(*it, Quoted(key), context);
}

// A whole number in [min, max]. Integers of any size and whole numbers
// written with a fraction or exponent (3.0, 1e10) are compared exactly, so
// the message shows the number as written in the line, never a wrapped one.
int Integer(const json& object, const char* key, int min, int max, const std::string& tooLarge = {}) {
  auto it = object.find(key);
  if (it == object.end()) Fail("missing " + Quoted(key));
  const json& v = *it;
  bool below = false, above = false;
  long long n = 0;
  // The JSON library stores non-negative integers as unsigned. Comparing before the cast to long
  // long keeps a value above its range from wrapping to a negative number.
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    above = u > static_cast<unsigned long long>(max);
    if (!above) n = static_cast<long long>(u);
  } else if (v.is_number_integer()) {
    n = v.get<long long>();
  } else if (v.is_number_float() && std::isfinite(v.get<double>()) && v.get<double>() == std::floor(v.get<double>())) {
    const double d = v.get<double>();
    below = d < min;
    above = d > max;
    // Converted only once it is known to lie in range, since casting a double that is too large
    // for the integer type is undefined.
    if (!below && !above) n = static_cast<long long>(d);
  } else {
    Fail(Quoted(key) + " must be a whole number");
  }
  // When a flag is already set, n may still be its initial 0. With min 1 and the value 1e10, above
  // is true and n is 0; testing !above keeps the value from being called too small as well.
  below = below || (!above && n < min);
  above = above || (!below && n > max);
  if (above && !tooLarge.empty()) Fail(Quoted(key) + " " + v.dump() + " " + tooLarge);
  if (below || above)
    Fail(Quoted(key) + " must be between " + std::to_string(min) + " and " + std::to_string(max) + ", not " +
         v.dump());
  return static_cast<int>(n);
}

bool Bool(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) Fail("missing " + Quoted(key));
  if (!it->is_boolean()) Fail(Quoted(key) + " must be true or false");
  return it->get<bool>();
}

// The key must be present, because the iterator is used without a check for end. Both callers pass
// the key that was found as the line's action.
std::string NonEmptyString(const json& object, const char* key) {
  auto it = object.find(key);
  if (!it->is_string() || it->get<std::string>().empty()) Fail(Quoted(key) + " must be a non-empty string");
  return it->get<std::string>();
}

TouchPhase Phase(const json& value, std::string_view context) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    // Compares with the names TouchPhaseName gives, so the spelling is kept in one place. The
    // match is exact: "Began" is refused.
    for (TouchPhase p :
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Canceled})
      if (s == TouchPhaseName(p)) return p;
  }
  Fail("\"touch\" must be one of began, moved, stationary, ended, canceled, not " + value.dump() +
       std::string(context));
}

// {"touch":phase, "x","y" | "world":[x,y,z], "finger"?}
void ParseTouch(const json& object, int defaultFinger, bool allowFinger, std::string_view context,
                std::vector<ScriptedInput::TouchLine>& out) {
  if (!object.is_object()) Fail("each touch must be an object" + std::string(context));
  // allowFinger also tells the two forms apart: an entry of a "touches" list may name a finger but
  // no frame, while a lone touch shares its object with "frame" and is given its finger by the
  // caller.
  if (allowFinger)
    OnlyKeys(object, {"touch", "x", "y", "world", "finger"}, context);
  else
    OnlyKeys(object, {"frame", "touch", "x", "y", "world"}, context);
  ScriptedInput::TouchLine t;
  auto phase = object.find("touch");
  if (phase == object.end()) Fail("missing \"touch\"" + std::string(context));
  t.phase = Phase(*phase, context);
  t.fingerId = defaultFinger;
  if (allowFinger && object.contains("finger")) {
    const json& f = object["finger"];
    // Stricter than Integer: 1.0 is refused here. An unsigned value too big for long long turns
    // negative in get and so fails the lower bound.
    if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<long long>() > 1000)
      Fail("\"finger\" must be a whole number from 0 to 1000" + std::string(context));
    t.fingerId = f.get<int>();
  }
  bool hasX = object.contains("x"), hasY = object.contains("y"), hasWorld = object.contains("world");
  // Each touch that is kept has exactly one of position and world set. Poll depends on this when
  // it reads position without testing it.
  if (hasWorld && (hasX || hasY)) Fail("give either \"x\" and \"y\" or \"world\", not both" + std::string(context));
  if (hasWorld) {
    const json& w = object["world"];
    if (!w.is_array() || w.size() != 3 || !std::all_of(w.begin(), w.end(), [](const json& v) { return v.is_number(); }))
      Fail("\"world\" must be [x, y, z], three numbers" + std::string(context));
    t.world = Vec3(NumberValue(w[0], "\"world\"", context), NumberValue(w[1], "\"world\"", context),
                   NumberValue(w[2], "\"world\"", context));
  } else {
    if (!hasX || !hasY) Fail("a touch needs \"x\" and \"y\" (pixels) or \"world\"" + std::string(context));
    t.position = Vec2(Number(object, "x", context), Number(object, "y", context));
  }
  out.push_back(t);
}

}  // namespace

ScriptedInput::ScriptedInput(std::string_view text, std::string fileName) : file_(std::move(fileName)) {
  int number = 0;
  std::size_t start = 0;
  // The <= lets empty text and the empty piece after a final newline go through the loop once,
  // where they count as blank and end it.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so messages give the line number an editor shows.
    ++number;
    // Accepts files with Windows line ends.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find_first_not_of(" \t") == std::string_view::npos) {
      if (end == text.size()) break;
      continue;
    }
    try {
      json object;
      JsonSyntaxError syntax;
      if (!ReadJson(raw, object, syntax)) {
        // A repeated key gets its own message that points at both places; a plain parse would keep
        // just one of the two values without a word.
        if (syntax.Duplicate())
          throw ColumnError{syntax.column, syntax.what + " (first at column " + std::to_string(syntax.firstColumn) + ")"};
        throw ColumnError{syntax.column, "malformed JSON: " + syntax.what};
      }
      if (!object.is_object()) Fail("each line must be a JSON object");
      Line line;
      line.number = number;
      // Frames start at 1, so 0 is refused.
      line.frame = Integer(object, "frame", 1, kMaxFrame,
                           "is past the last frame a run counts to (" + std::to_string(kMaxFrame) + ")");

      static constexpr const char* kActions[] = {"touch", "touches", "key",      "mouse", "mouse_button",
                                                 "wheel", "click",   "dropdown", "slider"};
      const char* action = nullptr;
      // Looks through the whole list even after a match, so that a line with both "key" and
      // "click" is refused rather than read as whichever comes first.
      for (const char* a : kActions) {
        if (!object.contains(a)) continue;
        if (action) Fail("one action a line: both " + Quoted(action) + " and " + Quoted(a));
        action = a;
      }
      if (!action)
        Fail(
            "no action: expected one of \"touch\", \"touches\", \"key\", \"mouse\", \"mouse_button\", \"wheel\", "
            "\"click\", \"dropdown\", \"slider\"");
      // Made a std::string so that the == tests below compare text, not pointers.
      const std::string kind = action;
      if (kind == "touch") {
        line.kind = Line::Kind::Touches;
        ParseTouch(object, 0, false, "", line.touches);
      } else if (kind == "touches") {
        OnlyKeys(object, {"frame", "touches"}, "");
        line.kind = Line::Kind::Touches;
        const json& list = object["touches"];
        if (!list.is_array() || list.empty()) Fail("\"touches\" must be a non-empty list of touches");
        // The index is the default finger, so a list without "finger" keys gets 0, 1, 2 and so on.
        for (std::size_t i = 0; i < list.size(); ++i)
          ParseTouch(list[i], static_cast<int>(i), true, " in touch " + std::to_string(i), line.touches);
        // Runs after all entries are parsed, because a default can clash with a finger that was
        // named: in a list of two where the second says "finger":0, both are finger 0.
        for (std::size_t i = 0; i < line.touches.size(); ++i)
          for (std::size_t j = 0; j < i; ++j)
            if (line.touches[i].fingerId == line.touches[j].fingerId)
              Fail("finger " + std::to_string(line.touches[i].fingerId) + " appears twice in \"touches\"");
      } else if (kind == "key") {
        OnlyKeys(object, {"frame", "key", "down"}, "");
        line.kind = Line::Kind::Key;
        line.key = NonEmptyString(object, "key");
        line.down = Bool(object, "down");
      } else if (kind == "mouse") {
        OnlyKeys(object, {"frame", "mouse"}, "");
        line.kind = Line::Kind::Mouse;
        const json& m = object["mouse"];
        if (!m.is_object()) Fail("\"mouse\" must be an object {\"x\":..,\"y\":..}");
        OnlyKeys(m, {"x", "y"}, " in \"mouse\"");
        line.mouse = Vec2(Number(m, "x", " in \"mouse\""), Number(m, "y", " in \"mouse\""));
      } else if (kind == "mouse_button") {
        OnlyKeys(object, {"frame", "mouse_button", "down"}, "");
        line.kind = Line::Kind::MouseButton;
        // The limit follows Input's button count, so 0 to 7 are accepted.
        line.button = Integer(object, "mouse_button", 0, Input::kMouseButtons - 1);
        line.down = Bool(object, "down");
      } else if (kind == "wheel") {
        OnlyKeys(object, {"frame", "wheel"}, "");
        line.kind = Line::Kind::Wheel;
        line.wheel = Number(object, "wheel");
      } else {
        line.kind = Line::Kind::Ui;
        line.ui.path = NonEmptyString(object, action);
        // Stored with the action because the handler receives only the UiAction and has no other
        // way to name the script line.
        line.ui.where = Where(number);
        if (kind == "click") {
          OnlyKeys(object, {"frame", "click"}, "");
          line.ui.kind = UiAction::Kind::Click;
        } else if (kind == "dropdown") {
          OnlyKeys(object, {"frame", "dropdown", "value"}, "");
          line.ui.kind = UiAction::Kind::Dropdown;
          // Integers up to 1,000,000 are exact in a float, which holds every whole number up to
          // 16,777,216, so the option index survives the cast.
          line.ui.value = static_cast<float>(Integer(object, "value", 0, 1'000'000));
        } else {
          OnlyKeys(object, {"frame", "slider", "value"}, "");
          line.ui.kind = UiAction::Kind::Slider;
          line.ui.value = Number(object, "value");
        }
      }
      lines_.push_back(std::move(line));
    } catch (const LineError& e) {
      throw ScriptError(Where(number) + ": " + e.what);
    } catch (const ColumnError& e) {
      throw ScriptError(Where(number) + ":" + std::to_string(e.column) + ": " + e.what);
    } catch (const std::exception& e) {
      // Every check above comes first; this only keeps a surprise from ending the run unexplained.
      throw ScriptError(Where(number) + ": cannot be read: " + e.what());
    }
    if (end == text.size()) break;
  }
  // Poll stops at the first line with a later frame, and LastFrame reads the last element, so both
  // need this order. Stable sorting keeps file order within a frame: frames 5, 3, 5 become 3, then
  // the first 5, then the second.
  std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) { return a.frame < b.frame; });
}

ScriptedInput ScriptedInput::FromFile(const std::filesystem::path& file) {
  // Read in pieces up to a cap, not by size: the script may come through a
  // pipe, and something endless (a device) must not fill the memory.
  constexpr std::size_t kMaxBytes = 64u << 20;
  // Builds the error and leaves the throw to the caller, so each exit stays visible at its place.
  const auto fail = [&](const std::string& why) {
    return ScriptError(file.string() + ": cannot read the input script" + (why.empty() ? "" : ": " + why));
  };
  // Opened without blocking, so a named pipe nobody writes to cannot hold the
  // start for ever: its first read says at once whether a writer is there
  // (no data yet) or not (end of file).
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw fail("");
  // Closes the descriptor on every way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw fail(std::strerror(errno));
  const bool pipe = S_ISFIFO(st.st_mode);
  std::string text;
  char buffer[1 << 16];
  // True until the first read has shown that data or a writer is there; while it is true the
  // descriptor is still non-blocking.
  bool first = true;
  for (;;) {
    const ::ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && first) {
      // A pipe with its writer still writing: from here on, wait for it.
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) throw fail(std::strerror(errno));
      first = false;
      continue;
    }
    if (n < 0) throw fail("");
    if (n == 0) {
      // End of file on the very first read of a pipe means no writer, which is reported rather
      // than taken for an empty script. An empty regular file passes and gives a script with no
      // lines.
      if (first && pipe) throw fail("a named pipe with nobody writing to it");
      break;
    }
    if (first) {
      // Data at once: read the rest blocking, as from any file.
      const int flags = ::fcntl(fd, F_GETFL);
      // Without this, a pipe whose writer pauses later would give EAGAIN with first already false,
      // and the load would fail.
      if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) throw fail(std::strerror(errno));
      first = false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    // Tested after each piece, so the text exceeds the cap by at most one 64 KB buffer before the
    // load is given up. Exactly 64 MB still passes.
    if (text.size() > kMaxBytes)
      throw ScriptError(file.string() + ": larger than " + std::to_string(kMaxBytes >> 20) + " MB; not an input script");
  }
  return ScriptedInput(text, file.string());
}

std::string ScriptedInput::Where(int lineNumber) const { return file_ + ":" + std::to_string(lineNumber); }

void ScriptedInput::Poll(int frame, InputFrame& out) {
  // next_ lives on between calls, so each line is applied once. Using <= catches up on frames that
  // were not polled: after polls for 10 and 12, a line for frame 11 is applied at 12.
  for (; next_ < lines_.size() && lines_[next_].frame <= frame; ++next_) {
    const Line& line = lines_[next_];
    switch (line.kind) {
      case Line::Kind::Touches:
        for (const TouchLine& t : line.touches) {
          Vec2 position;
          if (t.world) {
            // Projected now rather than while parsing, so the point follows the camera as it
            // stands in this frame. Without a projector the touch is skipped like one that is off
            // the screen.
            std::optional<Vec2> projected = projector_ ? projector_(*t.world) : std::nullopt;
            if (!projected) {
              std::ostringstream what;
              what << Where(line.number) << ": the world point [" << t.world->x << ", " << t.world->y << ", "
                   << t.world->z << "] is not on the screen (no main camera, or behind it); touch skipped";
              Log::Error(what.str());
              // Drops this touch only; the other fingers of the line still go through.
              continue;
            }
            position = *projected;
          } else {
            position = *t.position;
          }
          out.touches.push_back({t.fingerId, t.phase, position});
          if (t.fingerId == 0) {
            // The first finger is also the mouse.
            out.mousePosition = position;
            // The button follows only the start and end of the touch; Moved and Stationary just
            // place the pointer.
            if (t.phase == TouchPhase::Began) out.mouseButtons.push_back({0, true});
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) out.mouseButtons.push_back({0, false});
          }
        }
        break;
      case Line::Kind::Key:
        out.keys.push_back({line.key, line.down});
        break;
      case Line::Kind::Mouse:
        // The last position of a frame wins, whether it came from a mouse line or from finger 0,
        // while wheel steps below add up.
        out.mousePosition = line.mouse;
        break;
      case Line::Kind::MouseButton:
        out.mouseButtons.push_back({line.button, line.down});
        break;
      case Line::Kind::Wheel:
        out.wheel += line.wheel;
        break;
      case Line::Kind::Ui:
        // Runs at once inside Poll and leaves nothing in out, so a widget action takes effect
        // before the caller has the frame's complete input.
        if (uiAction_)
          uiAction_(line.ui);
        else
          Log::Error(line.ui.where + ": no UI to take this action; skipped");
        break;
    }
  }
}

}  // namespace lh
