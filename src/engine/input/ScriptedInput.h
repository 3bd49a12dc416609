#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/Vec3.h"
#include "engine/input/Input.h"

namespace lh {

// A bad input script: "<file>:<line>: <what>", or "<file>: <what>" when the
// file itself cannot be read.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A widget action of a script, carried out by the app through the UI.
struct UiAction {
  enum class Kind { Click, Dropdown, Slider };
  Kind kind = Kind::Click;
  std::string path;   // object path, "Canvas/NextLevelButton"
  float value = 0;    // Dropdown: the option index; Slider: the value
  std::string where;  // "<file>:<line>", for the app's messages
};

// Input played from a JSON Lines file, one object a line, each applied at the
// start of frame "frame" (the first frame is 1; lines of a frame in file order):
//
//   {"frame":10,"touch":"began","x":640,"y":360}      first finger (id 0); phases began,
//   {"frame":11,"touch":"moved","world":[0,0,5]}       moved, stationary, ended, canceled;
//                                                      "world" projects through the main camera
//   {"frame":12,"touches":[{"touch":"began","x":1,"y":2},{"touch":"began","x":3,"y":4,"finger":1}]}
//                                                      several fingers; "finger" defaults to
//                                                      the index in the list
//   {"frame":5,"key":"x","down":true}
//   {"frame":5,"mouse":{"x":1,"y":2}}
//   {"frame":5,"mouse_button":1,"down":true}
//   {"frame":5,"wheel":0.1}
//   {"frame":30,"click":"Canvas/NextLevelButton"}
//   {"frame":30,"dropdown":"path","value":3}
//   {"frame":30,"slider":"path","value":0.5}
//
// Blank lines are skipped. A finger held without a new line is Stationary. A
// press and release in one frame (a "began" and an "ended", mouse_button or key
// down and up) read as the press in that frame and the release in the next.
// The first finger also drives the mouse, as touch screens do: it moves the
// pointer, and its going down and up press and release mouse button 0.
class ScriptedInput : public InputBackend {
 public:
  // Returns the screen point of a world point, or nothing when it cannot be
  // seen (no main camera, or behind it).
  using Projector = std::function<std::optional<Vec2>(Vec3)>;
  using UiActionHandler = std::function<void(const UiAction&)>;

  // Parses and checks every line; throws ScriptError for the first bad one.
  // fileName is used in messages only.
  ScriptedInput(std::string_view text, std::string fileName);
  static ScriptedInput FromFile(const std::filesystem::path& file);

  void SetProjector(Projector projector) { projector_ = std::move(projector); }
  void SetUiActionHandler(UiActionHandler handler) { uiAction_ = std::move(handler); }

  // Applies every line whose frame is `frame` or earlier and not yet applied.
  // A world point that cannot be projected or a widget action with no UI to
  // take it is logged as an error naming the line and skipped.
  void Poll(int frame, InputFrame& out) override;

  std::size_t LineCount() const { return lines_.size(); }
  int LastFrame() const { return lines_.empty() ? 0 : lines_.back().frame; }
  bool Finished() const { return next_ == lines_.size(); }

  // One finger of a line, as parsed.
  struct TouchLine {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    std::optional<Vec2> position;
    std::optional<Vec3> world;
  };

 private:
  struct Line {
    enum class Kind { Touches, Key, Mouse, MouseButton, Wheel, Ui };
    int frame = 0;
    int number = 0;  // line in the file, from 1
    Kind kind = Kind::Touches;
    std::vector<TouchLine> touches;
    std::string key;
    bool down = false;
    Vec2 mouse;
    int button = 0;
    float wheel = 0;
    UiAction ui;
  };

  std::string Where(int lineNumber) const;

  std::string file_;
  std::vector<Line> lines_;  // by frame, then file order
  std::size_t next_ = 0;     // the first line not applied yet
  Projector projector_;
  UiActionHandler uiAction_;
};

}  // namespace lh
