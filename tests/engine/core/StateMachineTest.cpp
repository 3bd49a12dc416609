/*
 * Checks the order in which a state machine calls its start, update and stop handlers, above all
 * when a handler itself changes the state. The fixture registers logging handlers for three
 * states, and each test drives the machine and compares the recorded events with the full expected
 * list. Hooks let a test call back into the machine from the middle of a transition. The last two
 * tests use machines of their own with int labels to cover unknown labels and the adding of
 * states.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/StateMachine.h"

namespace lh {
namespace {

enum class Soldier { IDLE, MOVE, ATTACK };

const char* Name(Soldier s) {
  switch (s) {
    case Soldier::IDLE:
      return "IDLE";
    case Soldier::MOVE:
      return "MOVE";
    case Soldier::ATTACK:
      return "ATTACK";
  }
  // Reached only by a value outside the three enumerators.
  return "?";
}

// Three states whose handlers log "start MOVE", "update MOVE", "stop MOVE";
// a test can hang extra behaviour on any handler through the hooks.
class StateMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Soldier s : {Soldier::IDLE, Soldier::MOVE, Soldier::ATTACK}) {
      // The lambdas hold the fixture's address and their own copy of s. A copied machine therefore
      // still logs into this fixture, and a hook set after SetUp is seen because it is looked up
      // at each call.
      machine.AddState(
          s, [this, s] { Handle("start", s, onStart); }, [this, s] { Handle("update", s, onUpdate); },
          [this, s] { Handle("stop", s, onStop); });
    }
  }

  using Hook = std::function<void(Soldier)>;

  void Handle(const char* what, Soldier s, const Hook& hook) {
    // Recorded before the hook runs, so events caused by a state change inside the hook come after
    // this one.
    events.push_back(std::string(what) + " " + Name(s));
    // An unset hook is skipped, since calling an empty std::function throws.
    if (hook) hook(s);
  }

  StateMachine<Soldier> machine;
  std::vector<std::string> events;
  Hook onStart, onUpdate, onStop;
};

// Ops: a state name sets that state, "update" runs one frame.
struct SequenceCase {
  const char* name;
  std::vector<std::string> ops;
  std::vector<std::string> events;
};

TEST_F(StateMachineTest, HandlersRunInStopThenStartOrder) {
  const SequenceCase cases[] = {
      {"first state only starts", {"IDLE"}, {"start IDLE"}},
      {"change stops old then starts new", {"IDLE", "MOVE"}, {"start IDLE", "stop IDLE", "start MOVE"}},
      {"same state restarts", {"MOVE", "MOVE"}, {"start MOVE", "stop MOVE", "start MOVE"}},
      {"update runs only the current state",
       {"IDLE", "update", "ATTACK", "update", "update"},
       {"start IDLE", "update IDLE", "stop IDLE", "start ATTACK", "update ATTACK", "update ATTACK"}},
      {"update without a state does nothing", {"update"}, {}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateMachine<Soldier> fresh = machine;  // same handlers, no current state
    // All the copies log into the same vector, so it must be emptied between cases.
    events.clear();
    for (const std::string& op : c.ops) {
      if (op == "update")
        fresh.Update();
      else if (op == "IDLE")
        fresh.SetState(Soldier::IDLE);
      else if (op == "MOVE")
        fresh.SetState(Soldier::MOVE);
      else
        fresh.SetState(Soldier::ATTACK);
    }
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(StateMachineTest, ChangeInsideUpdateTakesEffectAtOnceAndNewUpdateRunsNextFrame) {
  onUpdate = [this](Soldier s) {
    if (s == Soldier::IDLE) machine.SetState(Soldier::ATTACK);
  };
  machine.SetState(Soldier::IDLE);
  machine.Update();
  EXPECT_EQ(machine.Current(), Soldier::ATTACK);
  // No "update ATTACK" yet: the Update call that made the change does not go on to run the new
  // state's handler.
  EXPECT_EQ(events, (std::vector<std::string>{"start IDLE", "update IDLE", "stop IDLE", "start ATTACK"}));
  machine.Update();
  EXPECT_EQ(events.back(), "update ATTACK");
}

TEST_F(StateMachineTest, ChangeInsideStartStopsTheStartedStateAndLaterStartWins) {
  onStart = [this](Soldier s) {
    if (s == Soldier::MOVE) machine.SetState(Soldier::ATTACK);
  };
  machine.SetState(Soldier::IDLE);
  machine.SetState(Soldier::MOVE);
  EXPECT_EQ(machine.Current(), Soldier::ATTACK);
  // The nested change runs to its end inside the start of MOVE, and the outer SetState does not
  // put MOVE back when it returns.
  EXPECT_EQ(events, (std::vector<std::string>{"start IDLE", "stop IDLE", "start MOVE", "stop MOVE", "start ATTACK"}));
}

TEST_F(StateMachineTest, ChangeInsideStopStillEndsInTheOuterStateWithStartsAndStopsPaired) {
  bool once = true;
  onStop = [&](Soldier s) {
    if (s == Soldier::IDLE && once) {
      // Cleared before the nested call, so only the first stop of IDLE redirects to MOVE. The
      // outer SetState then finds MOVE running, stops it and starts ATTACK; IDLE is not stopped a
      // second time.
      once = false;
      machine.SetState(Soldier::MOVE);
    }
  };
  machine.SetState(Soldier::IDLE);
  machine.SetState(Soldier::ATTACK);
  EXPECT_EQ(machine.Current(), Soldier::ATTACK);
  EXPECT_EQ(events, (std::vector<std::string>{"start IDLE", "stop IDLE", "start MOVE", "stop MOVE", "start ATTACK"}));
}

TEST_F(StateMachineTest, UnknownLabelThrowsAndKeepsTheCurrentState) {
  StateMachine<int> machine;
  int stops = 0;
  machine.AddState(1, {}, {}, [&] { ++stops; });
  EXPECT_FALSE(machine.HasState());
  EXPECT_EQ(machine.Current(), std::nullopt);
  machine.Update();  // no state, no handler: nothing happens
  machine.SetState(1);
  EXPECT_THROW(machine.SetState(2), std::out_of_range);
  EXPECT_EQ(machine.Current(), 1);
  // The label is looked up before anything is stopped, so a failed change leaves state 1 running.
  EXPECT_EQ(stops, 0);
}

TEST_F(StateMachineTest, AddStateReplacesHandlersButNotFromInsideAHandler) {
  StateMachine<int> machine;
  std::string log;
  machine.AddState(1, [&] { log += "old"; }, {}, {});
  machine.AddState(
      1, [&] { log += "new"; }, [&] { machine.AddState(2, {}, {}, {}); }, {});
  machine.SetState(1);
  EXPECT_EQ(log, "new");
  EXPECT_THROW(machine.Update(), std::logic_error);
  // The refused AddState left nothing behind: label 2 is still unknown.
  EXPECT_THROW(machine.SetState(2), std::out_of_range);
}

}  // namespace
}  // namespace lh
