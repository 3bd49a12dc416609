/*
 * Plays input scripts, one JSON object a line, through ScriptedInput and checks what game code
 * then reads from Input. The fixture makes the script the backend of an Input and adds that Input
 * to a test world as a system, so stepping the world moves the script on frame by frame. The
 * playing tests step to a frame and query touches, keys, mouse and wheel, or collect the UI
 * actions handed to a callback. The error tests need no world: the constructor parses the whole
 * script and throws a ScriptError, whose text is compared. The last test reads scripts from disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

// A world whose input plays a script given as text.
class ScriptedInputTest : public ::testing::Test {
 protected:
  // The backend is set before the input joins the world, so the very first step already reads the
  // script. Callbacks on the script are set after this call, as the object does not exist earlier.
  void Play(std::string_view script) {
    scripted = std::make_unique<ScriptedInput>(script, "test.jsonl");
    input.SetBackend(scripted.get());
    tw.world.AddSystem(&input);
  }
  // Returns with the given frame already played, ready to be queried. If that frame has been
  // reached before, no step is made.
  void StepTo(int frame) {
    while (tw.world.time().frameCount < frame) tw.Step();
  }

  test::TestWorld tw;
  Input input;
  // Empty until Play. The fixture owns it because Input is handed only a raw pointer.
  std::unique_ptr<ScriptedInput> scripted;
};

// The first finger also drives mouse button 0 and the mouse position, so each phase is checked on
// both. Frames 4 and 5 have no line, to show that a finger stays down until a line ends it.
TEST_F(ScriptedInputTest, FirstFingerThroughItsPhasesAlsoDrivesTheMouse) {
  Play(R"({"frame":2,"touch":"began","x":640,"y":360}
{"frame":3,"touch":"moved","x":650,"y":340}
{"frame":6,"touch":"ended","x":655,"y":340}
)");
  tw.Step();  // frame 1: nothing yet
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButton(0));

  tw.Step();  // 2
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_EQ(input.mousePosition().x, 640);

  tw.Step();  // 3
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  // Deltas are taken against the position one frame earlier: 650 - 640 = 10 and 340 - 360 = -20.
  EXPECT_EQ(input.GetTouch(0).deltaPosition.x, 10);
  EXPECT_EQ(input.GetTouch(0).deltaPosition.y, -20);
  // The axis is a tenth of the pixel delta: -20 pixels read as -2.0.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -2.0f);
  EXPECT_TRUE(input.GetMouseButton(0));

  for (int frame = 4; frame <= 5; ++frame) {  // held without lines
    tw.Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(0).deltaPosition.x, 0);
  }

  tw.Step();  // 6
  // An ended touch is still listed for this one frame, together with the button-up edge, so that
  // polling code can see it; the next step removes it.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  tw.Step();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_TRUE(scripted->Finished());
}

TEST_F(ScriptedInputTest, SeveralFingersKeysButtonsWheelInFrameOrder) {
  // Out of order in the file: applied by frame, file order within a frame.
  Play(R"({"frame":4,"key":"x","down":false}
{"frame":2,"touches":[{"touch":"began","x":1,"y":2},{"touch":"began","x":3,"y":4,"finger":5}]}
{"frame":2,"key":"x","down":true}
{"frame":2,"mouse_button":1,"down":true}

{"frame":3,"mouse":{"x":30,"y":40}}
{"frame":3,"wheel":0.1}
{"frame":3,"wheel":0.1}
{"frame":3,"touches":[{"touch":"moved","x":6,"y":4,"finger":5}]}
)");
  StepTo(2);
  ASSERT_EQ(input.touchCount(), 2);
  // The index is not the finger id: index 1 holds the touch whose line named finger 5.
  EXPECT_EQ(input.GetTouch(1).fingerId, 5);
  EXPECT_TRUE(input.GetKeyDown("x"));
  EXPECT_TRUE(input.GetMouseButtonDown(1));

  StepTo(3);
  // A touch without "finger" is finger 0. It has no line in frame 3, so it is merely held while
  // finger 5 moves by 6 - 3 = 3.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(1).deltaPosition.x, 3);
  // The mouse line wins over the first finger, which began at y 2 and is still down: a stationary
  // finger does not pull the mouse back to itself.
  EXPECT_EQ(input.mousePosition().y, 40);
  // Wheel lines of one frame add up, 0.1 + 0.1 = 0.2, and the sum lasts for that frame only: frame
  // 4 reads 0.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_TRUE(input.GetKey("x"));
  // The down edge belongs to the frame of the press alone, while GetKey stays true until the
  // release in frame 4.
  EXPECT_FALSE(input.GetKeyDown("x"));

  StepTo(4);
  EXPECT_TRUE(input.GetKeyUp("x"));
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);
  // No line releases button 1, so it is still held on the script's last frame.
  EXPECT_TRUE(input.GetMouseButton(1));
}

// A tap written within one frame is spread over two: began shows in frame 2 and ended is held back
// to frame 3. Applied together, they would leave code that polls once a frame without a frame in
// which the finger is down.
TEST_F(ScriptedInputTest, ATapWithinOneFrameIsTheFingerAndTheMouseGoingDownThenUp) {
  Play(R"({"frame":2,"touch":"began","x":640,"y":170}
{"frame":2,"touch":"ended","x":640,"y":170}
)");
  StepTo(2);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  // Finished means that the lines have been read, not that their effects are over: the ended phase
  // still follows in frame 3.
  EXPECT_TRUE(scripted->Finished()) << "both lines were read in frame 2";

  StepTo(3);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_EQ(input.mousePosition().y, 170);

  StepTo(4);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButtonUp(0));
}

// World points need a projector to become pixels, and UI actions go to a handler instead of Input.
// Both callbacks must be in place before the first step, because frame 1 already has a world
// point.
TEST_F(ScriptedInputTest, WorldPointsGoThroughTheProjectorAndUiActionsToTheApp) {
  Play(R"({"frame":1,"touch":"began","world":[1,0,2]}
{"frame":2,"touch":"moved","world":[0,0,-9]}
{"frame":2,"click":"Canvas/Button"}
{"frame":2,"dropdown":"Canvas/Quality","value":3}
{"frame":2,"slider":"Canvas/Volume","value":0.5}
)");
  // Multiplies x and z by 100 to get pixels, so [1, 0, 2] lands at (100, 200). An empty result
  // says that the point has no place on the screen.
  scripted->SetProjector([](Vec3 p) -> std::optional<Vec2> {
    if (p.z < 0) return std::nullopt;  // behind the camera
    return Vec2(p.x * 100, p.z * 100);
  });
  std::vector<UiAction> actions;
  scripted->SetUiActionHandler([&](const UiAction& a) { actions.push_back(a); });
  std::vector<std::string> logged;
  // The sink writes to a local vector, so it has to be removed before that vector goes away.
  int sink = Log::AddSink([&](LogLevel, std::string_view m) { logged.emplace_back(m); });

  tw.Step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).position.x, 100);
  EXPECT_EQ(input.GetTouch(0).position.y, 200);

  tw.Step();
  Log::RemoveSink(sink);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);  // the unprojectable move is skipped
  ASSERT_EQ(logged.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a starts-with check; the
  // rest of the message is free to change.
  EXPECT_EQ(logged[0].rfind("test.jsonl:2: the world point [0, 0, -9] is not on the screen", 0), 0u) << logged[0];

  // Actions arrive in file order, each with its source line for later messages: the click is on
  // the script's third line, hence test.jsonl:3.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].kind, UiAction::Kind::Click);
  EXPECT_EQ(actions[0].path, "Canvas/Button");
  EXPECT_EQ(actions[0].where, "test.jsonl:3");
  EXPECT_EQ(actions[1].kind, UiAction::Kind::Dropdown);
  EXPECT_EQ(actions[1].value, 3);
  EXPECT_EQ(actions[2].kind, UiAction::Kind::Slider);
  EXPECT_FLOAT_EQ(actions[2].value, 0.5f);
}

TEST(ScriptedInputErrors, BadLinesNameFileLineAndProblem) {
  struct Case {
    const char* script;
    const char* message;
  };
  // In the first case the second line is 11 characters long, so the text ends unexpectedly at
  // column 12.
  const Case cases[] = {
      {"{\"frame\":1,\"touch\":\"began\",\"x\":1,\"y\":2}\n{\"frame\":2,",
       "s.jsonl:2:12: malformed JSON: unexpected end of the text"},
      {"[1,2]", "s.jsonl:1: each line must be a JSON object"},
      {"{\"touch\":\"began\",\"x\":1,\"y\":2}", "s.jsonl:1: missing \"frame\""},
      {"{\"frame\":0,\"wheel\":1}", "s.jsonl:1: \"frame\" must be between 1 and 1000000000, not 0"},
      {"{\"frame\":1.5,\"wheel\":1}", "s.jsonl:1: \"frame\" must be a whole number"},
      {"{\"frame\":1}", "s.jsonl:1: no action: expected one of"},
      {"{\"frame\":1,\"wheel\":1,\"key\":\"a\",\"down\":true}",
       "s.jsonl:1: one action a line: both \"key\" and \"wheel\""},
      {"{\"frame\":1,\"touch\":\"pressed\",\"x\":1,\"y\":2}",
       "s.jsonl:1: \"touch\" must be one of began, moved, stationary, ended, canceled, not \"pressed\""},
      {"{\"frame\":1,\"touch\":\"began\",\"x\":1}", "s.jsonl:1: a touch needs \"x\" and \"y\" (pixels) or \"world\""},
      {"{\"frame\":1,\"touch\":\"began\",\"x\":\"1\",\"y\":2}", "s.jsonl:1: \"x\" must be a number"},
      {"{\"frame\":1,\"touch\":\"began\",\"x\":1,\"y\":2,\"world\":[0,0,0]}",
       "s.jsonl:1: give either \"x\" and \"y\" or \"world\", not both"},
      {"{\"frame\":1,\"touch\":\"began\",\"world\":[0,0]}", "s.jsonl:1: \"world\" must be [x, y, z], three numbers"},
      {"{\"frame\":1,\"touch\":\"began\",\"x\":1,\"y\":2,\"finger\":1}", "s.jsonl:1: unknown key \"finger\""},
      {"{\"frame\":1,\"touches\":[]}", "s.jsonl:1: \"touches\" must be a non-empty list of touches"},
      {"{\"frame\":1,\"touches\":[{\"touch\":\"began\",\"x\":1,\"y\":2},{\"touch\":\"began\",\"x\":1,\"y\":2,"
       "\"finger\":0}]}",
       "s.jsonl:1: finger 0 appears twice in \"touches\""},
      {"{\"frame\":1,\"touches\":[{\"touch\":\"began\",\"x\":1}]}",
       "s.jsonl:1: a touch needs \"x\" and \"y\" (pixels) or \"world\" in touch 0"},
      {"{\"frame\":1,\"key\":\"a\"}", "s.jsonl:1: missing \"down\""},
      {"{\"frame\":1,\"key\":\"\",\"down\":true}", "s.jsonl:1: \"key\" must be a non-empty string"},
      {"{\"frame\":1,\"key\":\"a\",\"down\":1}", "s.jsonl:1: \"down\" must be true or false"},
      {"{\"frame\":1,\"mouse\":{\"x\":1}}", "s.jsonl:1: missing \"y\" in \"mouse\""},
      {"{\"frame\":1,\"mouse_button\":9,\"down\":true}", "s.jsonl:1: \"mouse_button\" must be between 0 and 7, not 9"},
      {"{\"frame\":1,\"wheel\":\"up\"}", "s.jsonl:1: \"wheel\" must be a number"},
      {"{\"frame\":1,\"click\":3}", "s.jsonl:1: \"click\" must be a non-empty string"},
      {"{\"frame\":1,\"dropdown\":\"D\"}", "s.jsonl:1: missing \"value\""},
      {"{\"frame\":1,\"dropdown\":\"D\",\"value\":-1}", "s.jsonl:1: \"value\" must be between 0 and 1000000, not -1"},
      {"{\"frame\":1,\"slider\":\"S\",\"value\":true}", "s.jsonl:1: \"value\" must be a number"},
      {"{\"frame\":1,\"click\":\"B\",\"vaule\":1}", "s.jsonl:1: unknown key \"vaule\""},
      {"\n\n{\"frame\":1,\"wheel\":1e40}", "s.jsonl:3: \"wheel\" is out of range"},
      {"{\"frame\":1,\"touch\":\"began\",\"world\":[1e300,0,0]}", "s.jsonl:1: \"world\" is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      ScriptedInput s(c.script, "s.jsonl");
      // Reached only if the constructor did not throw. ADD_FAILURE does not leave the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
    }
  }
}

// Lines that once ended the run without a message, were cut short or were
// read as something else: each is refused, naming the line and the column.
TEST(ScriptedInputErrors, NumbersPastDoubleNulBytesHugeFramesAndRepeatedKeysAreRefused) {
  using namespace std::string_literals;
  // These are std::string because two scripts contain a NUL byte: a C string would end there,
  // while the s suffix on the literal keeps the full length.
  struct Case {
    std::string script;
    std::string message;  // the whole message
  };
  // Columns count from 1. In the first case the number starts at column 20, and in the repeated
  // "wheel" case the two keys start at 12 and 22. A frame too large for the run has a message of
  // its own; -18446744073709551617 does not fit 64 bits and is therefore printed as a double.
  const Case cases[] = {
      {"{\"frame\":1,\"wheel\":4e444}", "s.jsonl:1:20: malformed JSON: number out of range"},
      {"{\"frame\":1,\"touch\":\"began\",\"x\":-4e444,\"y\":0}", "s.jsonl:1:32: malformed JSON: number out of range"},
      // A NUL is not the end of the line: what follows it would go unread.
      {"{\"frame\":1,\"wheel\":1}\0{\"frame\":x"s, "s.jsonl:1:22: malformed JSON: a NUL byte (this is not JSON text)"},
      {"{\"frame\":1,\"key\":\"a\0b\",\"down\":true}"s,
       "s.jsonl:1:20: malformed JSON: a NUL byte (this is not JSON text)"},
      {"{\"frame\":3000000000,\"wheel\":1}",
       "s.jsonl:1: \"frame\" 3000000000 is past the last frame a run counts to (1000000000)"},
      {"{\"frame\":18446744073709551615,\"wheel\":1}",
       "s.jsonl:1: \"frame\" 18446744073709551615 is past the last frame a run counts to (1000000000)"},
      {"{\"frame\":1e10,\"wheel\":1}",
       "s.jsonl:1: \"frame\" 10000000000.0 is past the last frame a run counts to (1000000000)"},
      {"{\"frame\":-18446744073709551617,\"wheel\":1}",
       "s.jsonl:1: \"frame\" must be between 1 and 1000000000, not -1.8446744073709552e+19"},
      // The last of two would silently win.
      {"{\"frame\":1,\"wheel\":1,\"wheel\":2}",
       "s.jsonl:1:22: key \"wheel\" appears twice in one object (first at column 12)"},
      {"{\"frame\":1,\"touches\":[{\"touch\":\"began\",\"x\":1,\"x\":2,\"y\":0}]}",
       "s.jsonl:1:46: key \"x\" appears twice in one object (first at column 40)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      ScriptedInput s(c.script, "s.jsonl");
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ScriptedInputFile, ReadsAFileAndNamesAMissingOne) {
  // The process id keeps test processes that run side by side out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("lh_scripted_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "in.jsonl") << "{\"frame\":3,\"wheel\":1}\r\n\r\n{\"frame\":1,\"wheel\":1}"; }
  // The stream above was a temporary in its own block, so the file is flushed and closed by now.
  // It has CRLF line ends and a blank line, which LineCount leaves out; LastFrame is the highest
  // frame, 3, not the frame of the last line.
  ScriptedInput s = ScriptedInput::FromFile(dir / "in.jsonl");
  EXPECT_EQ(s.LineCount(), 2u);
  EXPECT_EQ(s.LastFrame(), 3);
  try {
    ScriptedInput::FromFile(dir / "missing.jsonl");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "missing.jsonl").string() + ": cannot read the input script");
  }
  // Something endless given as a script is refused, not read until memory runs out.
  try {
    // A device such as this reports no useful size, so the limit has to act on the bytes as they
    // are read.
    ScriptedInput::FromFile("/dev/zero");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "/dev/zero: larger than 64 MB; not an input script");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lh
