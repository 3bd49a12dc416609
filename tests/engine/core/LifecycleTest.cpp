/*
 * Pins down when a world calls each component hook and how its clocks advance. Probe components
 * write their hook calls to one shared log, and the tests step the world by chosen frame lengths
 * and compare the log with the expected sequence. Awake and OnEnable run at creation, Start waits
 * for a frame, and destruction takes effect at the end of one. Later tests count fixed steps per
 * frame and compare game time with real time.
 */
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::CallLog;
using test::TestWorld;

// Shared by the hooks of all components here, so it outlives each world and has to be cleared
// between tests.
CallLog calls;

// Records every hook it receives under its label.
class Probe : public Component {
 public:
  std::string label = "probe";
  static void Describe(TypeBuilder<Probe>& t) {
    t.Name("Probe");
    // Registered as a field so that Instantiate copies it. Without this the copy in the template
    // test would log under "probe".
    t.Field<&Probe::label>("label");
  }
  void Awake() override { calls.Add(label, "Awake"); }
  void OnEnable() override { calls.Add(label, "OnEnable"); }
  void Start() override { calls.Add(label, "Start"); }
  void FixedUpdate() override { calls.Add(label, "FixedUpdate"); }
  void Update() override { calls.Add(label, "Update"); }
  void LateUpdate() override { calls.Add(label, "LateUpdate"); }
  void OnDisable() override { calls.Add(label, "OnDisable"); }
  void OnDestroy() override { calls.Add(label, "OnDestroy"); }
};

// Instantiates a template from its Update and records what the copy has done
// by the time Instantiate returns.
class Spawner : public Component {
 public:
  GameObject* original = nullptr;
  GameObject* spawned = nullptr;
  void Update() override {
    // Spawns once only, which keeps later frames from adding more copies to the log.
    if (spawned) return;
    spawned = world().Instantiate(*original);
    // Marks the moment after Instantiate, so entries before it were made during the call.
    calls.Add("spawner", "returned");
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.Clear(); }
  // The label is set after AddComponent has returned, so on an active object Awake and OnEnable
  // are already logged under "probe". Tests that care clear the log afterwards or deactivate the
  // object first.
  Probe* AddProbe(GameObject* o, const std::string& label) {
    Probe* p = o->AddComponent<Probe>();
    p->label = label;
    return p;
  }
  TestWorld w;
};

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
  GameObject* o = w.world.CreateObject("o");
  o->AddComponent<Probe>();  // Awake and OnEnable run inside AddComponent
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"probe:Awake", "probe:OnEnable"}));
  calls.Clear();
  w.Step(1, 0.02f);  // exactly one fixed step
  EXPECT_EQ(calls.entries,
            (std::vector<std::string>{"probe:Start", "probe:FixedUpdate", "probe:Update", "probe:LateUpdate"}));
  calls.Clear();
  w.world.Destroy(o);
  EXPECT_TRUE(calls.entries.empty()) << "destroy is deferred to the end of the frame";
  // A frame of zero length still runs Update and LateUpdate but no fixed step. The object takes
  // part in that frame before it is disabled and destroyed.
  w.Step(1, 0.0f);
  EXPECT_EQ(calls.entries,
            (std::vector<std::string>{"probe:Update", "probe:LateUpdate", "probe:OnDisable", "probe:OnDestroy"}));
}

TEST_F(LifecycleTest, InstantiateAwakesBeforeReturningAndStartsAfter) {
  Template tmpl("Enemy");
  // The probe on the template itself logs nothing, so the entries seen below all come from the
  // copy.
  AddProbe(&tmpl.Root(), "copy");
  GameObject* host = w.world.CreateObject("host");
  auto* spawner = host->AddComponent<Spawner>();
  spawner->original = &tmpl.Root();
  w.Step(1, 0.0f);  // frames of no game time: no fixed steps in these records
  // The copy was made during Update but gets neither Start nor Update in that frame; both follow
  // in the next.
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"copy:Awake", "copy:OnEnable", "spawner:returned"}));
  calls.Clear();
  w.Step(1, 0.0f);
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"copy:Start", "copy:Update", "copy:LateUpdate"}));
  EXPECT_EQ(spawner->spawned->Name(), "Enemy(Clone)");
}

TEST_F(LifecycleTest, InactiveObjectAwakesWhenFirstActivated) {
  GameObject* o = w.world.CreateObject("o");
  o->SetActive(false);
  Probe* p = AddProbe(o, "p");
  // The object is inactive and the component disabled, so the test can lift one obstacle at a
  // time.
  p->SetEnabled(false);
  w.Step();
  EXPECT_TRUE(calls.entries.empty());
  o->SetActive(true);
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"p:Awake"})) << "Awake runs for a disabled component too";
  w.Step();
  EXPECT_EQ(calls.entries.size(), 1u) << "a disabled component never starts";
  p->SetEnabled(true);
  w.Step(1, 0.0f);
  // Awake appears once. Enabling the component adds OnEnable at once, and Start follows in the
  // next frame.
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update", "p:LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndStopsTheirUpdates) {
  GameObject* parent = w.world.CreateObject("parent");
  GameObject* child = w.world.CreateObject("child", &parent->transform());
  AddProbe(child, "c");
  w.Step();
  calls.Clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  // The child's own switch is untouched, which is how it becomes active again together with its
  // parent.
  EXPECT_TRUE(child->ActiveSelf());
  w.Step();
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"c:OnDisable"}));
  calls.Clear();
  parent->SetActive(true);
  w.Step(1, 0.0f);
  // Awake and Start are not repeated when an object comes back, only OnEnable.
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"c:OnEnable", "c:Update", "c:LateUpdate"}));
}

// Components that start together run Start by their type's order, whatever
// order they were created in.
class EarlyStarter : public Component {
 public:
  static void Describe(TypeBuilder<EarlyStarter>& t) {
    t.Name("EarlyStarter");
    // Lower numbers start first, so -10 goes ahead of LateStarter, which sets no order.
    t.StartOrder(-10);
  }
  void Start() override { calls.Add("early", "Start"); }
};
class LateStarter : public Component {
 public:
  void Start() override { calls.Add("late", "Start"); }
};

TEST_F(LifecycleTest, StartOrderPutsEarlierTypesFirst) {
  Template level("Level");
  // Added first and on the root, so creation order alone would give the opposite of the expected
  // result.
  level.Root().AddComponent<LateStarter>();
  level.CreateObject("spawner")->AddComponent<EarlyStarter>();
  w.world.Instantiate(level.Root());
  w.Step();
  EXPECT_EQ(calls.entries, (std::vector<std::string>{"early:Start", "late:Start"}));
}

TEST_F(LifecycleTest, DestroyedObjectReadsEmptyThroughHandlesAfterTheFrame) {
  GameObject* o = w.world.CreateObject("o");
  Probe* p = AddProbe(o, "p");
  Ref<GameObject> objectRef(o);
  Ref<Probe> componentRef(p);
  w.world.Destroy(o);
  EXPECT_TRUE(objectRef) << "still there until the end of the frame";
  w.Step();
  EXPECT_FALSE(objectRef);
  // Destroying the object empties handles to its components too.
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(componentRef.Get(), nullptr);
  EXPECT_EQ(w.world.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameSeconds) {
  GameObject* o = w.world.CreateObject("o");
  Ref<GameObject> ref(o);
  w.world.Destroy(o, 0.5f);
  // 0.45 s is short of the 0.5 s delay. The frozen frames below add nothing, and the final 0.06 s
  // brings the total to 0.51 s.
  w.StepSeconds(0.45);
  EXPECT_TRUE(ref);
  w.world.SetTimeScale(0);
  w.Step(100);
  EXPECT_TRUE(ref) << "game time stands still at time scale 0";
  w.world.SetTimeScale(1);
  w.StepSeconds(0.06);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  GameObject* o = w.world.CreateObject("o");
  Probe* p = AddProbe(o, "p");
  w.Step();
  w.world.Destroy(p);
  w.Step();
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  // Only the last entry is checked, since the frame before it logs several hooks.
  EXPECT_EQ(calls.entries.back(), "p:OnDestroy");
  EXPECT_EQ(w.world.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTime) {
  struct Case {
    float dt;
    float timeScale;
    int frames;
    int fixedSteps;
  };
  // The expected count is frames times dt times timeScale divided by 0.02. Four frames of 0.05 s
  // hold 2.5 steps each, so the unused half must carry over to reach 10.
  const Case cases[] = {
      {1.0f / 60, 1, 60, 50},                        // 1 s of game time at 0.02 s a step
      {0.02f, 1, 10, 10},        {0.05f, 1, 4, 10},  // several steps in one long frame
      {1.0f / 60, 0, 60, 0},                         // no game time, no physics
      {1.0f / 60, 0.5f, 60, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << " scale " << c.timeScale);
    calls.Clear();
    // Each case gets its own world, so no leftover time from the case before can add a step.
    TestWorld local;
    local.world.SetTimeScale(c.timeScale);
    local.world.CreateObject("o")->AddComponent<Probe>();
    local.Step(c.frames, c.dt);
    long steps = std::count(calls.entries.begin(), calls.entries.end(), "probe:FixedUpdate");
    EXPECT_EQ(steps, c.fixedSteps);
  }
}

// Counts the fixed steps of each frame and the clocks each hook sees.
class StepCounter : public Component {
 public:
  std::vector<int> stepsPerFrame;
  std::vector<float> fixedDeltas;   // deltaTime inside each FixedUpdate
  std::vector<float> updateDeltas;  // deltaTime inside each Update
  // Set by either mismatch: a FixedUpdate without the flag, or an Update with it.
  bool sawFixedFlagOutsideFixedStep = false;

  void FixedUpdate() override {
    ++steps_;
    fixedDeltas.push_back(time().deltaTime);
    sawFixedFlagOutsideFixedStep |= !time().inFixedStep;
  }
  void Update() override {
    // Fixed steps run before Update in a frame, so steps_ holds this frame's count here and is
    // reset for the next.
    stepsPerFrame.push_back(steps_);
    steps_ = 0;
    updateDeltas.push_back(time().deltaTime);
    sawFixedFlagOutsideFixedStep |= time().inFixedStep;
  }

 private:
  int steps_ = 0;
};

// A frame far longer than the 0.02 s step runs at most 10 fixed steps and
// drops the rest of its backlog, so one stall (a loading hitch, a debugger)
// never makes the following frames race to catch up.
TEST(FixedSteps, ALongFrameRunsAtMostTenAndDropsTheBacklog) {
  struct Case {
    const char* name;
    float timeScale;
    std::vector<float> frames;  // real seconds
    std::vector<int> steps;     // fixed steps in each of them
  };
  // The cap applies to game time. A real second at scale 0.1 is 0.1 s, or 5 steps, while 0.1 s at
  // scale 4 is 0.4 s, whose 20 steps are cut to 10. The short frames that follow show whether any
  // backlog was kept.
  const Case cases[] = {
      {"a one-second stall, then normal frames", 1, {1.0f, 0.02f, 0.02f}, {10, 1, 1}},
      {"exactly ten steps long keeps nothing back", 1, {0.2f, 0.02f}, {10, 1}},
      {"eleven steps long drops the eleventh", 1, {0.22f, 0.02f, 0.02f}, {10, 1, 1}},
      {"a stall in slow motion is short in game time", 0.1f, {1.0f, 1.0f}, {5, 5}},
      {"a fast-forward frame is capped too", 4, {0.1f, 0.005f}, {10, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld local;
    local.world.SetTimeScale(c.timeScale);
    auto* counter = local.world.CreateObject("o")->AddComponent<StepCounter>();
    for (float dt : c.frames) local.world.Step(dt);
    EXPECT_EQ(counter->stepsPerFrame, c.steps);
    // During a fixed step, deltaTime is the step's length, whatever the frame's length or the time
    // scale.
    for (float d : counter->fixedDeltas) EXPECT_EQ(d, local.world.time().fixedDeltaTime);
    // Has to hold before the loop below, which indexes both lists together.
    ASSERT_EQ(counter->updateDeltas.size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i)
      EXPECT_FLOAT_EQ(counter->updateDeltas[i], c.frames[i] * c.timeScale)
          << "Update sees the whole frame, frame " << i;
    EXPECT_FALSE(counter->sawFixedFlagOutsideFixedStep);
  }
}

TEST(Time, ScaledClocksStopAtScaleZeroButRealTimeRuns) {
  TestWorld w;
  w.Step(30);
  w.world.SetTimeScale(0);
  w.Step(30);
  // Thirty frames of 1/60 s make 0.5 s. The thirty at scale 0 add nothing here, while real time
  // reaches 1 s and frameCount still goes up to 60.
  EXPECT_NEAR(w.world.time().time, 0.5, 1e-4);
  EXPECT_NEAR(w.world.time().timeSinceLevelLoad, 0.5, 1e-4);
  EXPECT_NEAR(w.world.time().realtimeSinceStartup, 1.0, 1e-4);
  EXPECT_EQ(w.world.time().deltaTime, 0.0f);
  EXPECT_NEAR(w.world.time().unscaledDeltaTime, 1.0 / 60, 1e-6);
  EXPECT_EQ(w.world.time().frameCount, 60);
}

}  // namespace
}  // namespace lh
