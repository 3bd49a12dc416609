#include <gtest/gtest.h>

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
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
  Routine StopsItself(RoutineId* id) {
    co_await NextFrame();
    StopRoutine(*id);
    Note("after stop");  // the routine ends at its next wait
    co_await NextFrame();
    Note("never");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  test::TestWorld w;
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

TEST_F(RoutineTest, ZeroSecondWaitStillYieldsAFrame) {
  w.Step();
  seq->StartRoutine(seq->GameWait(0));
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

TEST_F(RoutineTest, EndsWithoutItsRemainingStepsWhenTheOwnerIsDestroyed) {
  seq->StartRoutine(seq->GameWait(0.1));
  seq->StartRoutine(seq->Outer());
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
