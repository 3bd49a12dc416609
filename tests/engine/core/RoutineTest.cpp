/*
 * Pins down in which frame and in which phase of it a component's routines resume. Components log
 * what their routines did together with the frame number; a test starts routines, steps the world
 * and compares the log with the exact sequence it should hold. The expected numbers rest on sixty
 * frames to a second, so 0.5 seconds is 30 frames, and on frame 0 being the time before the first
 * step. Other tests follow nested routines, stopping, exceptions and the death of the owner, and
 * use the world's routine count to see that nothing is left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace lh {
namespace {

// Appends what its routines did, with the frame in which they did it.
class Sequencer : public Component {
 public:
  std::vector<std::string> log;

  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(time().frameCount)); }

  Routine GameWait(double seconds) {
    Note("begin");
    co_await WaitSeconds(seconds);
    Note("game");
  }
  Routine RealWait(double seconds) {
    Note("begin");
    co_await WaitRealSeconds(seconds);
    Note("real");
  }
  Routine Frames() {
    // Started in frame 1, this logs next@2, end@2, next@3: an end-of-frame wait begun while frame
    // 2 resumes its routines still ends within frame 2.
    co_await NextFrame();
    Note("next");
    co_await EndOfFrame();
    Note("end");
    co_await NextFrame();
    Note("next");
  }
  Routine Inner() {
    Note("inner");
    co_await WaitSeconds(0.1);
    Note("inner done");
  }
  Routine Outer() {
    co_await Inner();
    Note("outer done");
  }
  Routine Deep() {
    co_await Outer();
    Note("deep done");
  }
  Routine NoWaits() {
    Note("no waits");
    co_return;
  }
  Routine AfterNoWaits() {
    co_await NoWaits();
    Note("after no waits");
    co_await NoWaits();
    co_await NextFrame();
    Note("next");
  }
  Routine RethrowsNested() {
    // The exception comes out of this co_await, so the note below is not reached and the log stays
    // empty.
    co_await Throws();
    Note("never");
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
  // Takes a pointer because the body starts running inside StartRoutine, before the caller has the
  // id. It is read only after the first wait, when the caller has stored it, and the variable must
  // still exist then.
  Routine StopsItself(RoutineId* id) {
    co_await NextFrame();
    StopRoutine(*id);
    Note("after stop");  // the routine ends at its next wait
    co_await NextFrame();
    Note("never");
  }
};

// Starts one routine from inside its first Update and notes each Update and
// LateUpdate, so the log shows in which frame and phase the routine resumed.
class UpdateStarter : public Component {
 public:
  enum class Wait { NextFrame, EndOfFrame, ZeroSeconds, NextFrameTwice };
  Wait wait = Wait::NextFrame;
  std::vector<std::string> log;

  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(time().frameCount)); }
  void Update() override {
    Note("update");
    // The routine runs up to its first wait inside this call, so "begin" lands between "update"
    // and "late" of frame 1.
    if (!started) StartRoutine(Waits());
    started = true;
  }
  void LateUpdate() override { Note("late"); }

 private:
  Routine Waits() {
    Note("begin");
    switch (wait) {
      case Wait::NextFrame:
        co_await NextFrame();
        break;
      case Wait::EndOfFrame:
        co_await EndOfFrame();
        break;
      case Wait::ZeroSeconds:
        co_await WaitSeconds(0);
        break;
      case Wait::NextFrameTwice:
        co_await NextFrame();
        Note("once");
        co_await NextFrame();
        break;
    }
    Note("resumed");
  }
  bool started = false;
};

class RoutineTest : public ::testing::Test {
 protected:
  test::TestWorld w;
  // Its initializer uses w, so w must be declared first.
  Sequencer* seq = w.world.CreateObject("seq")->AddComponent<Sequencer>();
};

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWait) {
  w.Step();
  seq->StartRoutine(seq->GameWait(0.5));
  EXPECT_EQ(seq->log, (std::vector<std::string>{"begin@1"}));
}

TEST_F(RoutineTest, GameSecondsStopAtTimeScaleZeroRealSecondsDoNot) {
  seq->StartRoutine(seq->GameWait(0.5));
  seq->StartRoutine(seq->RealWait(0.5));
  // Both waits have begun by now. In the next 60 frames the real wait ends at frame 30 while the
  // game wait makes no progress; it then needs its full 30 frames at scale 1, which gives 60 + 30
  // = 90.
  w.world.SetTimeScale(0);
  w.Step(60);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"begin@0", "begin@0", "real@30"}));
  w.world.SetTimeScale(1);
  w.Step(30);
  EXPECT_EQ(seq->log.back(), "game@90");
}

TEST_F(RoutineTest, FrameWaitsResumeInTheirPhases) {
  w.Step();
  seq->StartRoutine(seq->Frames());
  w.Step(3);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"next@2", "end@2", "next@3"}));
}

// Update runs before the frame's routines resume: a routine that begins a
// frame wait there must not be resumed by that same frame's pass.
TEST(RoutineFromUpdate, AWaitBegunInUpdateEndsInItsOwnPhaseNeverEarly) {
  using Wait = UpdateStarter::Wait;
  struct Case {
    const char* name;
    Wait wait;
    std::vector<std::string> log;  // three frames
  };
  // The place of "resumed" tells the phases apart: a next-frame wait ends between Update and
  // LateUpdate of frame 2, an end-of-frame wait after LateUpdate of frame 1.
  const Case cases[] = {
      {"next frame",
       Wait::NextFrame,
       {"update@1", "begin@1", "late@1", "update@2", "resumed@2", "late@2", "update@3", "late@3"}},
      {"end of this frame",
       Wait::EndOfFrame,
       {"update@1", "begin@1", "late@1", "resumed@1", "update@2", "late@2", "update@3", "late@3"}},
      {"zero seconds",
       Wait::ZeroSeconds,
       {"update@1", "begin@1", "late@1", "update@2", "resumed@2", "late@2", "update@3", "late@3"}},
      {"next frame, twice",
       Wait::NextFrameTwice,
       {"update@1", "begin@1", "late@1", "update@2", "once@2", "late@2", "update@3", "resumed@3", "late@3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case starts the frame count again, so every expected log begins at
    // frame 1.
    test::TestWorld w;
    auto* starter = w.world.CreateObject("starter")->AddComponent<UpdateStarter>();
    starter->wait = c.wait;
    w.Step(3);
    EXPECT_EQ(starter->log, c.log);
    EXPECT_EQ(w.world.RoutineCount(), 0u);
  }
}

TEST_F(RoutineTest, ZeroSecondWaitStillYieldsAFrame) {
  w.Step();
  seq->StartRoutine(seq->GameWait(0));
  // Only "begin" is there: the zero wait did not fall through inside StartRoutine.
  EXPECT_EQ(seq->log.size(), 1u);
  w.Step();
  EXPECT_EQ(seq->log.back(), "game@2");
}

TEST_F(RoutineTest, NestedRoutineRunsAsAStep) {
  seq->StartRoutine(seq->Outer());
  w.StepSeconds(0.2);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"inner@0", "inner done@6", "outer done@6"}));
  EXPECT_EQ(w.world.RoutineCount(), 0u);
}

// A nested step that ends hands straight back to its parent: the parent goes
// on in the same frame, before the routines after it in the list, however
// deep the chain and whether or not the step ever waited.
TEST_F(RoutineTest, AParentGoesOnAtOnceWhenItsNestedStepEnds) {
  seq->StartRoutine(seq->Deep());
  seq->StartRoutine(seq->GameWait(0.1));
  seq->StartRoutine(seq->AfterNoWaits());
  w.StepSeconds(0.2);
  // At frame 6 both 0.1 second waits are due. The first routine unwinds all three of its levels
  // before the second one logs "game", and the steps without waits add no frame: all their notes
  // carry frame 0.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"inner@0", "begin@0", "no waits@0", "after no waits@0",
                                                "no waits@0", "next@1", "inner done@6", "outer done@6",
                                                "deep done@6", "game@6"}));
  EXPECT_EQ(w.world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionInANestedStepReachesTheFrameThroughItsParent) {
  seq->StartRoutine(seq->RethrowsNested());
  EXPECT_THROW(w.Step(), std::runtime_error);
  EXPECT_TRUE(seq->log.empty());
  EXPECT_EQ(w.world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, EndsWithoutItsRemainingStepsWhenTheOwnerIsDestroyed) {
  seq->StartRoutine(seq->GameWait(0.1));
  seq->StartRoutine(seq->Outer());
  // Outer is already waiting on Inner, yet the two count as one routine; the other is GameWait.
  EXPECT_EQ(w.world.RoutineCount(), 2u);
  Ref<Sequencer> ref(seq);
  w.world.Destroy(&seq->gameObject());
  w.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.world.RoutineCount(), 0u);
  w.Step(20);  // nothing resumes into the destroyed component
}

TEST_F(RoutineTest, SeveralRoutinesOnOneComponentAndStopping) {
  RoutineId a = seq->StartRoutine(seq->GameWait(0.1));
  seq->StartRoutine(seq->RealWait(0.1));
  seq->StopRoutine(a);
  w.Step(10);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"begin@0", "begin@0", "real@6"}));

  RoutineId self = 0;
  // Ten frames have passed, so the routine wakes in frame 11, stops itself, still logs "after
  // stop" and ends at its next wait.
  self = seq->StartRoutine(seq->StopsItself(&self));
  w.Step(3);
  EXPECT_EQ(seq->log.back(), "after stop@11");
  EXPECT_EQ(w.world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionInARoutineReachesTheFrame) {
  seq->StartRoutine(seq->Throws());
  EXPECT_THROW(w.Step(), std::runtime_error);
  EXPECT_EQ(w.world.RoutineCount(), 0u);
}

}  // namespace
}  // namespace lh
