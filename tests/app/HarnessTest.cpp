// The linehold binary driven from the outside, as scenario scripts and CI use
// it: exit codes, the trace and the state dump of the demo scene.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::kBinary;
using lh::test::kSource;
using lh::test::ReadFile;
using lh::test::Quote;
using lh::test::FindObject;
using lh::test::FindComponent;


// What one finished run of the binary left behind. The status stays -1 when the shell did not exit
// normally, so such a run matches none of the 0, 1 or 2 the tests expect.
struct Result {
  int status = -1;
  std::string out, err;
};

// A scratch folder per test, removed afterwards.
class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's own name go into the folder name, so tests run side by side in
    // separate processes do not write over each other's files.
    dir = fs::temp_directory_path() /
          ("lh_harness_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // Process ids are reused and a failed test leaves its folder behind, so an old folder of the
    // same name may still be there. For a path that does not exist, remove_all does nothing.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // After a failure the folder stays, so the traces, dumps and captured output can be looked at.
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Runs the binary through the shell and waits for it. Each argument is quoted on its own, so a
  // path with spaces arrives as one argument. Both output files have fixed names and are
  // overwritten by the next call, which is why their text is copied into the Result before
  // returning.
  Result Run(const std::vector<std::string>& args) {
    std::string command = Quote(kBinary.string());
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
    int raw = std::system(command.c_str());
    Result r;
    // WEXITSTATUS means something only for a process that exited by itself, hence the WIFEXITED
    // test first.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir / "out.txt");
    r.err = ReadFile(dir / "err.txt");
    return r;
  }

  // The demo scene with its scenario script; trace and dump under `tag`.
  Result RunDemo(const std::string& tag, int frames = 200) {
    // The data folder does not depend on the tag: two runs in one test share it, and the second
    // starts with whatever the first stored there. Trace and dump do carry the tag, so both runs'
    // results can be compared afterwards.
    return Run({"--headless", "--scene", "Demo", "--frames", std::to_string(frames), "--input",
                (kSource / "tests/scenarios/demo_click.jsonl").string(), "--trace", (dir / (tag + ".trace")).string(),
                "--dump-state", (dir / (tag + ".json")).string(), "--data-dir", (dir / "data").string(), "--assets",
                (kSource / "assets").string()});
  }

  // Parses the trace line by line. A line that is not complete JSON makes json::parse throw, which
  // fails the test. An empty trace gives an empty vector, so callers check for that before using
  // front() or back().
  std::vector<json> ReadTrace(const std::string& tag) {
    std::vector<json> lines;
    std::istringstream in(ReadFile(dir / (tag + ".trace")));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }

  // Set by SetUp; the scripts, outputs and data folders of a test all live below it.
  fs::path dir;
};

TEST_F(HarnessTest, BadCommandLinesExitTwoWithOneLine) {
  std::ofstream(dir / "bad.jsonl")
      << "{\"frame\":1,\"wheel\":0.1}\n{\"frame\":2,\"touch\":\"tapped\",\"x\":1,\"y\":1}\n";
  const std::string assets = (kSource / "assets").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the start of the one line on stderr
  };
  // Where the expected text is just the program's prefix, the rest of the wording is left free.
  // Two of the asset cases differ: one names a folder that does not exist, the other the existing
  // scratch folder, which has no scenes.json in it.
  const std::vector<Case> cases = {
      {{"--bogus"}, "linehold: "},
      {{"--headless", "--frames"}, "linehold: "},
      {{"--headless", "--frames", "ten"}, "linehold: "},
      {{"--headless", "--frames", "-1"}, "linehold: "},
      {{"--headless", "--dt", "0"}, "linehold: "},
      {{"--headless", "--size", "640"}, "linehold: --size: expected WxH"},
      {{"--headless", "--size", "8x8"}, "linehold: --size: each side must be between 16 and 16384 pixels"},
      {{"--headless", "--density", "0"}, "linehold: --density: expected a density from 0.5 to 8, not \"0\""},
      {{"--headless", "--density", "2.75x"}, "linehold: --density: expected a density from 0.5 to 8"},
      {{"--headless", "--density", "nan"}, "linehold: --density: expected a density from 0.5 to 8"},
      {{"--headless", "--input", (dir / "missing.jsonl").string()}, "linehold: --input: "},
      {{"--headless", "--assets", (dir / "no-assets").string()}, "linehold: --assets: "},
      {{"--headless", "--screenshot", (dir / "s.png").string()}, "linehold: --screenshot: needs a window"},
      {{"--headless", "--assets", assets, "--scene", "Nowhere"}, "linehold: --scene: no scene \"Nowhere\""},
      {{"--headless", "--assets", dir.string()},
       "linehold: " + dir.filename().string() + "/scenes.json: missing; an assets folder lists its scenes there"},
      {{"--headless", "--assets", assets, "--input", (dir / "bad.jsonl").string()},
       "linehold: " + (dir / "bad.jsonl").string() + ":2: \"touch\" must be one of"},
      {{"--headless", "--assets", assets, "--trace", (dir / "no/such/dir/t.jsonl").string()},
       "linehold: " + (dir / "no/such/dir/t.jsonl").string() + ": cannot open"},
      {{"--headless", "--assets", assets, "--dump-state", (dir / "no/such/dir/d.json").string()},
       "linehold: " + (dir / "no/such/dir/d.json").string() + ": cannot open"},
  };
  for (const Case& c : cases) {
    // Joined only to label a failure with the arguments that caused it.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // test: 0 on a match, npos otherwise.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    // Without this stop an empty stderr would pass the check below: find gives npos, and size() -
    // 1 wraps around to the same value.
    ASSERT_FALSE(r.err.empty());
    // The first newline is also the last character, so there is exactly one line and it is
    // complete.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// A script the parser cannot take ends the run before it starts, as status 2
// with the file and line, never as a crash.
TEST_F(HarnessTest, ScriptLinesThatOnceCrashedOrWereMisreadExitTwoWithFileAndLine) {
  using namespace std::string_literals;
  const std::string assets = (kSource / "assets").string();
  // The message begins with the position. The bad line is written second, so it starts with 2,
  // followed by a column counted from 1 where the error has one. In the last case the first "down"
  // starts at column 22 and the repeated one at column 34, hence "2:34" and "first at column 22".
  struct Case {
    std::string line;
    std::string message;  // after "linehold: <file>:"
  };
  // The s suffix on the second line keeps the bytes after the NUL. As a plain literal the string
  // would end there, leaving a valid script line and nothing to refuse.
  const Case cases[] = {
      {"{\"frame\":1,\"wheel\":4e444}", "2:20: malformed JSON: number out of range"},
      {"{\"frame\":1,\"wheel\":1}\0junk"s, "2:22: malformed JSON: a NUL byte (this is not JSON text)"},
      {"{\"frame\":99999999999,\"wheel\":1}", "2: \"frame\" 99999999999 is past the last frame a run counts to"},
      {"{\"frame\":1,\"key\":\"a\",\"down\":true,\"down\":false}",
       "2:34: key \"down\" appears twice in one object (first at column 22)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new file name for each case, so the path in the error also proves which script was read.
    const fs::path script = dir / ("s" + std::to_string(n++) + ".jsonl");
    // Binary mode writes the bytes as they are, the NUL included.
    std::ofstream(script, std::ios::binary) << "{\"frame\":1,\"wheel\":0.1}\n" << c.line << "\n";
    Result r = Run({"--headless", "--assets", assets, "--frames", "1", "--data-dir", (dir / "data").string(), "--input",
                    script.string()});
    EXPECT_EQ(r.status, 2);
    // The column and the reason are part of the expected start, so a correct status with the wrong
    // position still fails.
    EXPECT_EQ(r.err.rfind("linehold: " + script.string() + ":" + c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// A trace or dump that does not reach the disk is a failed run: status 1,
// naming the file and the reason, never a quiet 0 with a cut file.
TEST_F(HarnessTest, TraceAndDumpThatCannotBeWrittenFailTheRunNamingFileAndReason) {
  const std::string assets = (kSource / "assets").string();
  const std::string data = (dir / "data").string();
  const std::string script = (kSource / "tests/scenarios/demo_click.jsonl").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  };
  // Linux lets /dev/full be opened, but each write to it fails with "No space left on device". The
  // failure therefore comes while writing, which is status 1, unlike a path that cannot be opened,
  // which is status 2. Each case sends one output there and the others to ordinary files.
  const Case cases[] = {
      {"a full disk under the trace",
       {"--trace", "/dev/full", "--dump-state", (dir / "d.json").string()},
       "linehold: /dev/full: cannot write the trace: No space left on device"},
      {"a full disk under the dump",
       {"--trace", (dir / "t.trace").string(), "--dump-state", "/dev/full"},
       "linehold: /dev/full: cannot write the state dump: No space left on device"},
      {"a full disk under the frame statistics",
       {"--trace", (dir / "t.trace").string(), "--dump-state", (dir / "d.json").string(), "--frame-stats",
        "/dev/full"},
       "linehold: /dev/full: cannot write the frame statistics: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The part common to the cases; the outputs of each case are appended to it.
    std::vector<std::string> args = {"--headless", "--assets", assets, "--scene",    "Demo", "--frames",
                                     "200",        "--input",  script, "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    // Searched for anywhere in stderr, because a run also reports refused script actions there and
    // the demo script contains one. The newline at the end makes the reason the last thing on its
    // line.
    EXPECT_NE(r.err.find(c.message + "\n"), std::string::npos) << r.err;
  }
  // The trace that did reach a disk is whole lines only.
  const std::string trace = ReadFile(dir / "t.trace");
  // The last case to name this file is the one whose frame statistics fail, so a failure in
  // another output must not cost the trace its lines. back() needs a text that is not empty.
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\n');
  EXPECT_FALSE(ReadFile(dir / "d.json").empty()) << "the dump is written after a failed trace";
}

// A named pipe given for a file the run reads or writes, with nobody at its
// other end, is refused before the first frame (status 2, the file and why),
// never a run that waits for ever; with somebody there it is used as before.
TEST_F(HarnessTest, NamedPipesWithNobodyAtTheOtherEndAreRefusedAtOnce) {
  const std::string assets = (kSource / "assets").string();
  const std::string fifo = (dir / "pipe").string();
  // Opening a pipe for writing normally blocks until somebody opens it for reading, and the other
  // way round. One pipe serves all the cases below, as nothing is at its other end in any of them.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* flag;
    std::string message;
  };
  // Four flags write and lack a reader, while --input reads and lacks a writer, so its message
  // names the opposite end.
  const Case cases[] = {
      {"--trace", "cannot open the trace for writing: a named pipe with nobody reading it"},
      {"--dump-state", "cannot open the state dump for writing: a named pipe with nobody reading it"},
      {"--frame-stats", "cannot open the frame statistics for writing: a named pipe with nobody reading it"},
      {"--startup-stats", "cannot open the start-up statistics for writing: a named pipe with nobody reading it"},
      {"--input", "cannot read the input script: a named pipe with nobody writing to it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // `timeout` turns the old endless wait into a failure instead of a hung suite.
    const std::string command = "timeout 30 " + Quote(kBinary.string()) + " --headless --frames 2 --assets " +
                                Quote(assets) + " --data-dir " + Quote((dir / "data").string()) + " " + c.flag + " " +
                                Quote(fifo) + " 2>" + Quote((dir / "err.txt").string());
    // When the time runs out, timeout itself exits with 124, so a hanging run shows up below as a
    // status other than 2.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    // The whole of stderr is compared, so nothing may be printed beside the one message.
    EXPECT_EQ(ReadFile(dir / "err.txt"), "linehold: " + fifo + ": " + c.message + "\n");
  }
  // A reader on the pipe: the trace goes through it whole.
  const std::string command = "cat " + Quote(fifo) + " >" + Quote((dir / "through.trace").string()) + " & " +
                              "timeout 30 " + Quote(kBinary.string()) + " --headless --frames 30 --scene Demo --assets " +
                              Quote(assets) + " --data-dir " + Quote((dir / "data").string()) + " --trace " +
                              Quote(fifo) + " --input " +
                              Quote((kSource / "tests/scenarios/demo_click.jsonl").string()) + "; s=$?; wait; exit $s";
  // The command saves the binary's status before waiting for cat, because wait would replace it.
  // The wait is needed too: cat may still be copying when the binary exits, and the file read
  // below would then be cut short.
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  const std::string trace = ReadFile(dir / "through.trace");
  EXPECT_NE(trace.find("\"event\":\"scene_loaded\""), std::string::npos) << trace;
}

// --frame-stats is written as the run goes, not held until the end: a run
// killed in the middle has already left whole rows behind.
TEST_F(HarnessTest, FrameStatisticsReachTheFileWhileTheRunGoesOn) {
  const fs::path stats = dir / "stats.csv";
  // The run is far too long to end by itself, so rows found in the file were written while it was
  // going on. The loop polls 300 times at 0.1 s and leaves as soon as the file has content. Signal
  // 9 cannot be caught, so no code at exit gets a chance to write what was still held back. The
  // final exit 0 keeps the killed run's status out of the result.
  const std::string command =
      Quote(kBinary.string()) + " --headless --scene Defence --frames 10000000 --assets " +
      Quote((kSource / "assets").string()) + " --data-dir " + Quote((dir / "data").string()) + " --frame-stats " +
      Quote(stats.string()) + " >/dev/null 2>&1 & pid=$!; " +
      // Up to 30 s for the first batch of rows (a few hundred frames), then kill -9.
      "for i in $(seq 300); do [ -s " + Quote(stats.string()) + " ] && break; sleep 0.1; done; " +
      "kill -9 $pid; wait $pid 2>/dev/null; exit 0";
  // A 0 here says only that the shell got through its script; what the run did is judged from the
  // file.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = ReadFile(stats);
  ASSERT_FALSE(text.empty()) << "nothing reached the file before the run was killed";
  EXPECT_EQ(text.rfind("frame,interval_ms,frame_ms,step_ms,draw_ms,swap_ms\n", 0), 0u);
  EXPECT_EQ(text.back(), '\n') << "whole rows only";
  // The header is one of the counted lines, so more than 100 newlines means at least 100 rows.
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 100);
}

// A disk that fills in the middle of a run (a file size limit stands in for
// it): the run stops, says why, and the trace holds whole frames up to there.
TEST_F(HarnessTest, ATraceThatFillsTheDiskMidRunStopsTheRunAndKeepsWholeFrames) {
  const fs::path trace = dir / "t.trace";
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG, as on a full disk.
  const std::string command = "trap '' XFSZ; ulimit -f 16; exec " + Quote(kBinary.string()) +
                              " --headless --scene Defence --frames 3000 --input " +
                              Quote((kSource / "tests/scenarios/defence_level1_win.jsonl").string()) + " --trace " +
                              Quote(trace.string()) + " --data-dir " + Quote((dir / "data").string()) + " --assets " +
                              Quote((kSource / "assets").string()) + " 2>" + Quote((dir / "err.txt").string());
  // An ignored signal and a file size limit both survive exec, so they apply to the binary, and
  // exec makes its exit status the shell's own. The limit counts in blocks: with the 512 bytes of
  // a POSIX shell, 16 of them are 8192 bytes. The whole command is quoted once more to pass as a
  // single argument to sh -c.
  const int raw = std::system(("sh -c " + Quote(command)).c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "killed by a signal";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string err = ReadFile(dir / "err.txt");
  // "File too large" is the system's text for EFBIG, so the run reports the actual cause of the
  // failed write.
  EXPECT_NE(err.find("linehold: " + trace.string() + ": cannot write the trace: File too large\n"), std::string::npos)
      << err;
  const std::string text = ReadFile(trace);
  ASSERT_FALSE(text.empty());
  // The checks below cut the full trace at this length and rely on that being the start of a line.
  ASSERT_EQ(text.back(), '\n');
  // The same run on a roomy disk: the cut trace is its beginning, ending where a frame ends.
  ASSERT_EQ(
      Run({"--headless", "--scene", "Defence", "--frames", "3000", "--input",
           (kSource / "tests/scenarios/defence_level1_win.jsonl").string(), "--trace", (dir / "full.trace").string(),
           "--data-dir", (dir / "data").string(), "--assets", (kSource / "assets").string()})
          .status,
      0);
  const std::string full = ReadFile(dir / "full.trace");
  // A full trace of the same length would mean the limit was not reached and the test had shown
  // nothing.
  ASSERT_GT(full.size(), text.size());
  ASSERT_EQ(full.compare(0, text.size(), text), 0) << "the cut trace is the start of the full one";
  const std::vector<json> lines = ReadTrace("t");
  ASSERT_FALSE(lines.empty());
  // The first line the cut trace lacks. It starts at text.size(), and its length is the distance
  // to the next newline: with a cut at 100 and the newline at 180, it is the 80 characters from
  // 100 on.
  const json next = json::parse(full.substr(text.size(), full.find('\n', text.size()) - text.size()));
  // Had the cut fallen inside a frame, the last line kept and the first one lost would carry the
  // same frame number.
  EXPECT_NE(next.at("frame"), lines.back().at("frame")) << "a frame is never cut in two";
}

// Looks only for the flag names in stdout, so the wording and layout of the help can change
// freely.
TEST_F(HarnessTest, HelpListsEveryFlag) {
  Result r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* flag : {"--headless", "--scene", "--frames", "--dt", "--seed", "--size", "--input", "--trace",
                           "--dump-state", "--data-dir", "--assets", "--screenshot", "--density", "--touch",
                           "--check-assets", "--frame-stats"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST_F(HarnessTest, CheckAssetsPassesOnTheTreeAndNamesABrokenFile) {
  Result good = Run({"--check-assets", "--assets", (kSource / "assets").string()});
  EXPECT_EQ(good.status, 0) << good.out << good.err;

  // A copy, so that breaking a scene leaves the source tree alone.
  fs::copy(kSource / "assets", dir / "assets", fs::copy_options::recursive);
  // Opening the stream empties the file first, so this replaces the whole scene. Its one object
  // has a position of two numbers, and the error is expected to point at that value by its path
  // inside the JSON.
  std::ofstream(dir / "assets/scenes/Demo.json") << "{\"objects\": [{\"name\": \"A\", \"position\": [1, 2]}]}";
  Result bad = Run({"--check-assets", "--assets", (dir / "assets").string()});
  EXPECT_EQ(bad.status, 1);
  // The findings of a check are looked for on stdout, not stderr, and come with status 1, unlike
  // the 2 of a bad command line.
  EXPECT_NE(bad.out.find("assets/scenes/Demo.json: /objects/0/position: "), std::string::npos) << bad.out;
}

// The analytics token in the defence scene, broken so the parser stops inside
// it: neither --check-assets nor a run shows any of it.
TEST_F(HarnessTest, ABrokenSceneNeverShowsTheAnalyticsToken) {
  // The scene is damaged in a copy; the source tree stays as it is.
  fs::copy(kSource / "assets", dir / "assets", fs::copy_options::recursive);
  const fs::path scene = dir / "assets/scenes/Defence.json";
  std::string text = ReadFile(scene);
  // Must match the scene file character for character, spacing included. If the scene is
  // reformatted, the assertion below stops the test, since it would have nothing to replace.
  const std::string field = "\"androidToken\": \"\"";
  const auto at = text.find(field);
  ASSERT_NE(at, std::string::npos);
  // Errors name the line the token is on.
  const std::string where =
      "assets/scenes/Defence.json:" + std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n')) + ":";
  // Each value breaks the JSON in its own way: a raw tab, a raw newline and an unknown escape, \q.
  // The first two also hold text that looks like part of a parser's own message, so removing the
  // value by searching for such words would leave its tail showing.
  const std::string tokens[] = {"tok-31f'; expected k3y\tz9-rest", "tok-31f'; last read: 'k3y\nz9-rest",
                                "tok-31f\\qk3y-z9-rest"};
  for (const std::string& token : tokens) {
    SCOPED_TRACE(token);
    // Each round starts from the unbroken text, so the offset and the line number worked out above
    // hold for every value.
    std::string broken = text;
    broken.replace(at, field.size(), "\"androidToken\": \"" + token + "\"");
    std::ofstream(scene, std::ios::binary | std::ios::trunc) << broken;
    // The same broken scene goes through both ways of loading it, the check and a real run, and
    // both must end with status 1.
    for (const auto& args :
         {std::vector<std::string>{"--check-assets", "--assets", (dir / "assets").string()},
          std::vector<std::string>{"--headless", "--scene", "Defence", "--frames", "1", "--assets",
                                   (dir / "assets").string(), "--data-dir", (dir / "data").string()}}) {
      Result r = Run(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE((r.out + r.err).find(where), std::string::npos) << r.out << r.err;
      // The value is looked for in pieces, so showing even a part of it fails. The search is
      // case-sensitive: "tok" does not match the field name androidToken, which an error may still
      // mention.
      for (const char* part : {"tok", "31f", "k3y", "z9", "rest"})
        EXPECT_EQ((r.out + r.err).find(part), std::string::npos) << part << " in: " << r.out << r.err;
    }
  }
}

TEST_F(HarnessTest, DemoSceneTracesTheClickTheAnimatorAndTheDelayedText) {
  Result r = RunDemo("a");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> trace = ReadTrace("a");
  ASSERT_FALSE(trace.empty());
  // Every line must have these three keys. The loops below index with operator[], which on a const
  // json is undefined for a missing key.
  for (const json& line : trace) {
    ASSERT_TRUE(line.contains("frame") && line.contains("time") && line.contains("event")) << line;
  }
  EXPECT_EQ(trace.front().at("event"), "scene_loaded");
  EXPECT_EQ(trace.front().at("scene"), "Demo");
  EXPECT_EQ(trace.front().at("frame"), 0);

  // The scripted click at frame 30 sets the animator at once and the text a
  // game second later; the tap on the button (frames 100-103) clicks again.
  std::vector<json> animator, texts, logs;
  for (const json& line : trace) {
    if (line["event"] == "animator") animator.push_back(line);
    if (line["event"] == "text") texts.push_back(line);
    if (line["event"] == "log") logs.push_back(line);
  }
  ASSERT_GE(animator.size(), 1u);
  EXPECT_EQ(animator[0].at("frame"), 30);
  EXPECT_EQ(animator[0].at("path"), "Canvas/Pulse");
  EXPECT_EQ(animator[0].at("parameter"), "State");
  EXPECT_EQ(animator[0].at("value"), 1);
  ASSERT_GE(texts.size(), 1u);
  EXPECT_EQ(texts[0].at("path"), "Canvas/Status");
  EXPECT_EQ(texts[0].at("text"), "Started 1");
  // At 60 frames a second the click at frame 30 is at 0.5 s, so the text is due at 1.5 s, which is
  // frame 90. The small margin covers rounding in the summed time, and the frame limit of 92 below
  // leaves two frames of slack.
  EXPECT_GE(texts[0].at("time").get<double>(), 30 / 60.0 + 1.0 - 1e-6);
  EXPECT_LE(texts[0].at("frame").get<int>(), 92);

  ASSERT_EQ(animator.size(), 2u) << "the tap on the button clicks it";
  // The value follows the number of clicks: 1 after the scripted one, 2 after the tap.
  EXPECT_EQ(animator[1].at("value"), 2);
  EXPECT_GE(animator[1].at("frame").get<int>(), 100);
  EXPECT_LE(animator[1].at("frame").get<int>(), 103);
  // A tap that lands by frame 103 has its text due about 60 frames later, near 163, well before
  // the run ends at 200.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].at("text"), "Started 2");

  // The refused click is logged as an error, yet the run above still ended with status 0: a script
  // action without a target does not fail a run.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].at("frame"), 40);
  EXPECT_EQ(logs[0].at("level"), "error");
  EXPECT_NE(logs[0].at("message").get<std::string>().find("demo_click.jsonl:2: no active, interactable button at "
                                                          "\"Canvas/NoSuchButton\""),
            std::string::npos)
      << logs[0];

  const json dump = json::parse(ReadFile(dir / "a.json"));
  EXPECT_EQ(dump.at("frame"), 200);
  EXPECT_EQ(dump.at("scene"), "Demo");
  // 200 frames come to about 3.3333 s. The margin allows for rounding error in a time added up
  // step by step.
  EXPECT_NEAR(dump.at("time").get<double>(), 200 / 60.0, 1e-4);
  EXPECT_EQ(dump.at("timeScale"), 1);
  EXPECT_TRUE(dump.at("prefs").is_object());
  EXPECT_EQ(dump.at("masterVolume"), 1);
  EXPECT_EQ(dump.at("targetFrameRate"), -1);
  EXPECT_TRUE(dump.at("graphics").contains("qualityLevel"));
  const json* status = FindObject(dump, "Canvas/Status");
  ASSERT_NE(status, nullptr);
  const json* text = FindComponent(*status, "Text");
  ASSERT_NE(text, nullptr);
  // The dump has to agree with the trace: the last text set and the number of clicks are the same
  // in both.
  EXPECT_EQ(text->at("fields").at("text"), "Started 2");
  const json* responder = FindObject(dump, "Canvas/Responder");
  ASSERT_NE(responder, nullptr);
  EXPECT_EQ(FindComponent(*responder, "DemoClickResponder")->at("state").at("clicks"), 2);
}

TEST_F(HarnessTest, RefusedWidgetActionsAreLoggedWithTheirScriptLine) {
  const fs::path script = dir / "ui.jsonl";
  // The first three lines aim an action at an object of the wrong kind, and the fourth is a proper
  // click. Two lines share each frame, so the messages must follow the order of the script and not
  // just the frame numbers.
  std::ofstream(script) << R"({"frame":1,"dropdown":"Canvas/StartButton","value":0})"
                           "\n"
                        << R"({"frame":1,"slider":"Canvas/Title","value":0.5})"
                           "\n"
                        << R"({"frame":2,"click":"Canvas/Status"})"
                           "\n"
                        << R"({"frame":2,"click":"Canvas/StartButton"})"
                           "\n";
  Result r = Run({"--headless", "--scene", "Demo", "--frames", "3", "--input", script.string(), "--trace",
                  (dir / "ui.trace").string(), "--data-dir", (dir / "data").string(), "--assets",
                  (kSource / "assets").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> messages;
  int clicksDone = 0;  // the responder sets its animator on each click
  // Only log and animator events matter here; the other events of the trace are passed over.
  for (const json& line : ReadTrace("ui")) {
    if (line.at("event") == "log") messages.push_back(line.at("message"));
    if (line.at("event") == "animator") ++clicksDone;
  }
  EXPECT_EQ(clicksDone, 1);
  const std::string where = script.string();
  // The whole list is compared, so a missing, additional or reordered message fails as well as a
  // wrong line number.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          where + R"(:1: no active, interactable dropdown at "Canvas/StartButton")",
                          where + R"(:2: no active, interactable slider at "Canvas/Title")",
                          where + R"(:3: no active, interactable button at "Canvas/Status")",
                      }))
      << "the click on the start button (line 4) is not refused";
  // The same refusal goes to stderr too, so it can be seen without a trace.
  EXPECT_NE(r.err.find(where + ":1: no active, interactable dropdown"), std::string::npos) << r.err;
}

TEST_F(HarnessTest, TwoRunsAreByteIdentical) {
  ASSERT_EQ(RunDemo("a").status, 0);
  ASSERT_EQ(RunDemo("b").status, 0);
  const std::string traceA = ReadFile(dir / "a.trace"), dumpA = ReadFile(dir / "a.json");
  // Two empty traces would also be equal, so this makes sure there was something to compare.
  EXPECT_FALSE(traceA.empty());
  EXPECT_EQ(traceA, ReadFile(dir / "b.trace"));
  EXPECT_EQ(dumpA, ReadFile(dir / "b.json"));
}

// Frame statistics are real times, so they must never reach what a run
// computes: the trace and the dump are the same with them; the file has a
// row per frame, in order, each frame's parts within its whole.
TEST_F(HarnessTest, FrameStatsListEveryFrameAndLeaveTheTraceAlone) {
  ASSERT_EQ(RunDemo("plain", 120).status, 0);
  const fs::path stats = dir / "stats.csv";
  // The same arguments as RunDemo with 120 frames, plus the statistics, so any difference between
  // the files can come only from that flag.
  Result r = Run({"--headless", "--scene", "Demo", "--frames", "120", "--input",
                  (kSource / "tests/scenarios/demo_click.jsonl").string(), "--trace", (dir / "timed.trace").string(),
                  "--dump-state", (dir / "timed.json").string(), "--data-dir", (dir / "data").string(), "--assets",
                  (kSource / "assets").string(), "--frame-stats", stats.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "timed.trace"), ReadFile(dir / "plain.trace"));
  EXPECT_EQ(ReadFile(dir / "timed.json"), ReadFile(dir / "plain.json"));

  std::istringstream in(ReadFile(stats));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "frame,interval_ms,frame_ms,step_ms,draw_ms,swap_ms");
  // Rows count frames from 1. The loop raises this once for each row, so after 120 rows it stands
  // at 121.
  long expected = 1;
  double previousWhole = 0;
  for (; std::getline(in, line); ++expected) {
    SCOPED_TRACE(line);
    long frame = 0;
    double interval = -1, whole = -1, step = -1, draw = -1, swap = -1;
    // All six numbers must be read. A row cut short gives a smaller count and ends the test before
    // stale values are compared.
    ASSERT_EQ(std::sscanf(line.c_str(), "%ld,%lf,%lf,%lf,%lf,%lf", &frame, &interval, &whole, &step, &draw, &swap), 6);
    EXPECT_EQ(frame, expected);
    EXPECT_GE(step, 0);
    // Each time is rounded on its own, so a step that fills its whole frame may print slightly
    // larger than it. The 0.002 ms covers both roundings.
    EXPECT_GE(whole + 0.002, step) << "the step is part of the frame (values are rounded to 1 us)";
    EXPECT_EQ(draw, 0) << "a headless run draws nothing";
    EXPECT_EQ(swap, 0);
    if (frame == 1)
      EXPECT_EQ(interval, 0) << "the first frame has no frame before it";
    else
      EXPECT_GE(interval + 0.002, previousWhole) << "a frame does not start before the one before it ended";
    // Kept for the next row, whose interval runs from the start of this frame and so cannot be
    // shorter than this frame took.
    previousWhole = whole;
  }
  EXPECT_EQ(expected, 121) << "a row for every one of the 120 frames";

  // A folder that does not exist is refused before the first frame.
  Result bad = Run({"--headless", "--assets", (kSource / "assets").string(), "--frames", "5", "--data-dir",
                    (dir / "data").string(), "--frame-stats", (dir / "no/such/stats.csv").string()});
  // Status 2, as for other bad arguments: the file cannot even be opened, whereas a write that
  // fails later gives 1.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find((dir / "no/such/stats.csv").string() + ": cannot open the frame statistics for writing"),
            std::string::npos)
      << bad.err;
}

// The start-up's stages, in the order they run, each ending where the next
// begins: "at" is the running sum of "took". A headless run has no window,
// so its first frame is the step alone; a run of no frames writes the stages
// it went through at exit.
TEST_F(HarnessTest, StartupStatsListTheStagesUpToTheFirstFrame) {
  struct Case {
    const char* frames;
    std::vector<std::string> stages;
  };
  // The stages are recorded once for each run: three frames still give a single first_step, and
  // with no frames that stage is absent.
  const Case cases[] = {
      {"3", {"before_start", "assets_indexed", "game_made", "scene_loaded", "first_step"}},
      {"0", {"before_start", "assets_indexed", "game_made", "scene_loaded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("--frames ") + c.frames);
    const fs::path stats = dir / "startup.csv";
    Result r = Run({"--headless", "--frames", c.frames, "--assets", (kSource / "assets").string(), "--data-dir",
                    (dir / "data").string(), "--startup-stats", stats.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(ReadFile(stats));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "stage,at_ms,took_ms");
    std::vector<std::string> stages;
    double previousAt = 0;
    while (std::getline(in, line)) {
      SCOPED_TRACE(line);
      // The format reads at most 63 characters up to the comma, which leaves room for the
      // terminating zero.
      char stage[64] = {};
      double at = -1, took = -1;
      ASSERT_EQ(std::sscanf(line.c_str(), "%63[^,],%lf,%lf", stage, &at, &took), 3);
      stages.emplace_back(stage);
      EXPECT_GE(took, 0);
      // If the stage before ended at 12.500 and this one took 3.250, it must end at 15.750. Three
      // rounded values can be off by 0.0015 together, which the margin covers. The first stage is
      // measured from 0, so its two numbers agree.
      EXPECT_NEAR(at, previousAt + took, 0.002) << "a stage begins where the one before ended (rounded to 1 us)";
      previousAt = at;
    }
    // Compares names, number and order at once.
    EXPECT_EQ(stages, c.stages);
  }

  // A folder that does not exist is refused before the first frame.
  Result bad = Run({"--headless", "--assets", (kSource / "assets").string(), "--frames", "5", "--data-dir",
                    (dir / "data").string(), "--startup-stats", (dir / "no/such/startup.csv").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find((dir / "no/such/startup.csv").string() + ": cannot open the start-up statistics for writing"),
            std::string::npos)
      << bad.err;
}

TEST_F(HarnessTest, ZeroFramesLoadsTheSceneAndDumpsIt) {
  // No scene is named, so the run has to pick one itself, and the size given must show up in the
  // dump although no frame is played.
  Result r = Run({"--headless", "--assets", (kSource / "assets").string(), "--frames", "0", "--size", "800x600",
                  "--data-dir", (dir / "data").string(), "--dump-state", (dir / "d.json").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const json dump = json::parse(ReadFile(dir / "d.json"));
  EXPECT_EQ(dump.at("frame"), 0);
  EXPECT_EQ(dump.at("scene"), "Menu");  // the first scene of the list
  EXPECT_EQ(dump.at("screen").at("width"), 800);
  // An object of the scene is in the dump, so loading alone builds the scene and no step is needed
  // for it.
  EXPECT_NE(FindObject(dump, "Canvas/StartPanel/Campaign"), nullptr);
}

TEST_F(HarnessTest, TouchTellsTheGameItRunsOnATouchScreen) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "--touch" : "no --touch");
    const std::string assets = (kSource / "assets").string(), data = (dir / "data").string(),
                      dump = (dir / "d.json").string();
    std::vector<std::string> args = {"--headless", "--assets",   assets, "--scene",      "Demo", "--frames",
                                     "1",          "--data-dir", data,   "--dump-state", dump};
    if (touch) args.push_back("--touch");
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Both values are checked, so a dump that reported a touch screen in every run would fail.
    // at() throws if the key is absent, which fails the test as well.
    EXPECT_EQ(json::parse(ReadFile(dir / "d.json")).at("touchScreen"), touch);
  }
}

// The density a run was given reaches the dump, and the dump lists the
// controls a finger can press with their screen rectangles; a headless run
// without --density plays at 1.
TEST_F(HarnessTest, DensityReachesTheDumpBesideTheControlsOnTheScreen) {
  // The empty string stands for a run without the flag, which the loop below then leaves out.
  for (const char* density : {"", "2.75"}) {
    SCOPED_TRACE(*density ? density : "no --density");
    std::vector<std::string> args = {"--headless", "--assets", (kSource / "assets").string(), "--frames", "30",
                                     "--size", "720x1280", "--data-dir", (dir / "data").string(), "--dump-state",
                                     (dir / "d.json").string()};
    if (*density) args.insert(args.end(), {"--density", density});
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(ReadFile(dir / "d.json"));
    // 2.75 and 1.0 are exact in binary, so comparing them for equality is sound here.
    EXPECT_EQ(dump.at("screen").at("density").get<double>(), *density ? 2.75 : 1.0);
    const json* campaign = nullptr;
    for (const json& c : dump.at("controls"))
      if (c.at("path") == "Canvas/StartPanel/Campaign") campaign = &c;
    // The loop leaves the pointer null when no control has this path, and the lines below read
    // through it.
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(campaign->at("type"), "Button");
    EXPECT_TRUE(campaign->at("reachable").get<bool>());
    const json& rect = campaign->at("rect");
    EXPECT_GT(rect[2].get<double>(), 0);
    // The first entry is the left edge and the third the width, so their sum is the right edge,
    // which must lie within the 720 pixels of the screen.
    EXPECT_LE(rect[0].get<double>() + rect[2].get<double>(), 720);
  }
}

TEST_F(HarnessTest, QuitEndsTheRunWithStatusZero) {
  // Asks for 1000 frames while the script quits much earlier, so a quit that was ignored would
  // show as a dump at frame 1000.
  Result r =
      Run({"--headless", "--assets", (kSource / "assets").string(), "--scene", "Demo", "--frames", "1000", "--input",
           (kSource / "tests/scenarios/demo_quit.jsonl").string(), "--trace", (dir / "t.trace").string(), "--data-dir",
           (dir / "data").string(), "--dump-state", (dir / "d.json").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The dump is still written after a quit and carries the frame the run stopped at.
  EXPECT_EQ(json::parse(ReadFile(dir / "d.json")).at("frame"), 5);
  const std::vector<json> trace = ReadTrace("t");
  ASSERT_FALSE(trace.empty());
  // The quit has to be the last event: nothing more is traced once the run has decided to end.
  EXPECT_EQ(trace.back().at("event"), "quit");
  EXPECT_EQ(trace.back().at("frame"), 5);
}

}  // namespace
