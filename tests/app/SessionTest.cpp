// A run driven one frame at a time, as the browser's main loop drives the
// page: it must compute what the binary's own loop computes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Harness.h"
#include "app/Options.h"
#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using lh::test::kBinary;
using lh::test::kSource;
using lh::test::Quote;
using lh::test::ReadFile;

app::Options Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "linehold");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::optional<int> status;
  app::Options options = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), status);
  EXPECT_FALSE(status.has_value());
  return options;
}

// The demo scene's click script, its trace and dump under `tag`.
std::vector<std::string> DemoArgs(const fs::path& dir, const std::string& tag) {
  return {"--headless", "--scene", "Demo", "--frames", "200", "--input",
          (kSource / "tests/scenarios/demo_click.jsonl").string(), "--trace", (dir / (tag + ".trace")).string(),
          "--dump-state", (dir / (tag + ".json")).string(), "--data-dir", (dir / (tag + ".data")).string(),
          "--assets", (kSource / "assets").string()};
}

TEST(Session, FramesCalledOneByOneComputeWhatTheBinarysLoopDoes) {
  const fs::path dir = lh::test::FreshTestFolder("lh_session");
  std::string command = Quote(kBinary.string());
  for (const std::string& a : DemoArgs(dir, "binary")) command += " " + Quote(a);
  const int raw = std::system((command + " >/dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);

  app::Session session(Parse(DemoArgs(dir, "session")), "linehold");
  ASSERT_TRUE(session.Start());
  int frames = 1;  // the call that says the run is over has run the last frame
  while (session.Frame()) ++frames;
  EXPECT_EQ(frames, 200);
  EXPECT_FALSE(session.Frame());  // over is over: no frame 201
  EXPECT_EQ(session.Finish(), 0);
  EXPECT_EQ(session.Finish(), 0);  // once only; the same status again

  const std::string trace = ReadFile(dir / "session.trace");
  EXPECT_FALSE(trace.empty());
  EXPECT_EQ(trace, ReadFile(dir / "binary.trace"));
  EXPECT_EQ(ReadFile(dir / "session.json"), ReadFile(dir / "binary.json"));
  fs::remove_all(dir);
}

TEST(Session, ARunThatCannotStartRunsNoFrameAndGivesTheBinarysStatus) {
  const fs::path dir = lh::test::FreshTestFolder("lh_session");
  std::vector<std::string> args = DemoArgs(dir, "bad");
  args[2] = "NoSuchScene";
  app::Session session(Parse(args), "linehold");
  EXPECT_FALSE(session.Start());
  EXPECT_FALSE(session.Frame());
  EXPECT_EQ(session.Finish(), 2);
  fs::remove_all(dir);
}

// A page closed mid-run destroys the session without Finish: what the run
// wrote so far is still closed and dumped.
TEST(Session, DestroyedWithoutFinishItStillWritesTheDumpAndTheTrace) {
  const fs::path dir = lh::test::FreshTestFolder("lh_session");
  {
    app::Session session(Parse(DemoArgs(dir, "cut")), "linehold");
    ASSERT_TRUE(session.Start());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(session.Frame());
  }
  EXPECT_NE(ReadFile(dir / "cut.json").find("\"frame\": 10"), std::string::npos);
  EXPECT_FALSE(ReadFile(dir / "cut.trace").empty());
  fs::remove_all(dir);
}

}  // namespace
