/*
 * Drives Animator components through small clips and controllers built in code, then checks the
 * parameters, states, events and animated values that result. Free builders make curves, keys,
 * events and transitions; the fixture turns them into clips and controllers it owns, and Make puts
 * an Animator next to a Panel that receives the values and calls. Tests either call Advance with
 * chosen seconds, so that no frame rate takes part, or register an AnimationSystem and step the
 * world. Parameters are set first and the following Advance takes the transition; the new state
 * starts at 0, so its motion shows one Advance later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/Vec2.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Log.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::TestWorld;

// A widget-like component: animatable fields of every kind and methods for events.
class Panel : public Component {
 public:
  // Starts at 1, so a reading of 0 in the Hidden state proves that the clip wrote it.
  float alpha = 1;
  Vec2 offset;
  Color tint = Color::White();
  int frame = 0;
  bool lit = false;
  // Keeps the calls in order with their arguments, so one vector comparison checks which events
  // fired, how often and in what sequence.
  std::vector<std::string> calls;

  void OnShown() { calls.push_back("OnShown"); }
  void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
  void Say(std::string s) { calls.push_back("Say " + s); }

  // Registers the names that curves and events use to find fields and methods. The list of calls
  // is not registered, and the test of bad curve targets relies on that.
  static void Describe(TypeBuilder<Panel>& t) {
    t.Name("Panel");
    t.Field<&Panel::alpha>("alpha");
    t.Field<&Panel::offset>("offset");
    t.Field<&Panel::tint>("tint");
    t.Field<&Panel::frame>("frame");
    t.Field<&Panel::lit>("lit");
    t.Method<&Panel::OnShown>("OnShown");
    t.Method<&Panel::Count>("Count");
    t.Method<&Panel::Say>("Say");
  }
};

// The path is relative to the object that holds the Animator, with an empty path for that object
// itself; "Banner/Label" goes two levels down. The property may name one channel of a field, as in
// "tint.a".
AnimationCurve Curve(std::string path, std::string component, std::string property, std::vector<AnimationKey> keys) {
  AnimationCurve c;
  c.path = std::move(path);
  c.component = std::move(component);
  c.property = std::move(property);
  c.keys = std::move(keys);
  return c;
}

// A key for a number uses value, and a key for a vector puts its channels in values. A lone value
// on a vector property sets its axes alike: localScale keyed from 0 to 2 gives 0.5 on both x and z
// a quarter of the way through.
AnimationKey Key(float time, float value, std::vector<float> values = {}) {
  AnimationKey k;
  k.time = time;
  k.value = value;
  k.values = std::move(values);
  return k;
}

// Both parameters are stored whatever the function takes. Count receives the integer and Say the
// string, while OnShown takes neither.
AnimationEvent Event(float time, std::string function, int i = 0, std::string s = {}) {
  AnimationEvent e;
  e.time = time;
  e.function = std::move(function);
  e.intParameter = i;
  e.stringParameter = std::move(s);
  return e;
}

// The threshold stays 0 for If and IfNot, which look at whether the parameter is set and need no
// number to compare with.
AnimatorCondition When(std::string parameter, AnimatorConditionMode mode, float threshold = 0) {
  AnimatorCondition c;
  c.parameter = std::move(parameter);
  c.mode = mode;
  c.threshold = threshold;
  return c;
}

// A duration of 0 switches states at once, while a longer one blends them over that many seconds.
// Exit times have no argument here, so a test that needs one sets it on the returned value.
AnimatorTransition Transition(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                              float duration = 0) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions = std::move(conditions);
  t.duration = duration;
  return t;
}

// Clips and controllers made in code, owned by the fixture as the resource cache would own them.
class AnimatorTest : public ::testing::Test {
 protected:
  // The returned pointer stays valid while more clips are added: the vector may move its
  // unique_ptr elements, but the clips themselves stay where they are. The controllers below
  // depend on this, since they hold plain pointers to clips made earlier.
  AnimationClip* Clip(std::string name, float length, bool loop, std::vector<AnimationCurve> curves = {},
                      std::vector<AnimationEvent> events = {}) {
    auto clip = std::make_unique<AnimationClip>();
    clip->SetIdentity(std::move(name), &TypeOf<AnimationClip>());
    clip->length = length;
    clip->loop = loop;
    clip->curves = std::move(curves);
    clip->events = std::move(events);
    clips.push_back(std::move(clip));
    return clips.back().get();
  }

  // Leaves defaultState unset, and the tests that use such a controller find the animator in the
  // first state of the list. That makes the order of the states argument matter.
  AnimatorController* Controller(std::vector<AnimatorParameter> params, std::vector<AnimatorState> states,
                                 std::vector<AnimatorTransition> transitions) {
    auto c = std::make_unique<AnimatorController>();
    // The size is read before the new controller is added, so the names count up from "Test
    // controller 0" and stay distinct within a test.
    c->SetIdentity("Test controller " + std::to_string(controllers.size()), &TypeOf<AnimatorController>());
    c->parameters = std::move(params);
    c->states = std::move(states);
    c->transitions = std::move(transitions);
    controllers.push_back(std::move(c));
    return controllers.back().get();
  }

  // One float carries the default for every parameter type.
  static AnimatorParameter Param(std::string name, AnimatorParameterType type, float value = 0) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = type;
    p.defaultValue = value;
    return p;
  }
  // The clip pointer is borrowed from the fixture and may be null, as in the test of controller
  // problems. The speed multiplies the rate at which the clip plays.
  static AnimatorState State(std::string name, AnimationClip* clip, float speed = 1) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip.resource = clip;
    s.speed = speed;
    return s;
  }

  // Adds Panel before Animator, which puts the Animator at index 1 in the dumped component list. A
  // second call overwrites object and panel, so a test with two animators has to save the first
  // panel before making the second.
  Animator* Make(AnimatorController* controller) {
    object = w.world.CreateObject("Hud");
    panel = object->AddComponent<Panel>();
    Animator* a = object->AddComponent<Animator>();
    a->controller.resource = controller;
    return a;
  }

  // The widget controller of the HUD: an integer "State" picks hidden, showing, hiding or shown.
  AnimatorController* WidgetController() {
    // A clip of length 0 with a single key is just a pose: entering the state writes alpha 0 with
    // no motion.
    AnimationClip* hidden = Clip("Hidden", 0, false, {Curve("", "Panel", "alpha", {Key(0, 0)})});
    // The event sits exactly at the clip's end, so it fires only when the animation has been
    // played right through.
    AnimationClip* show =
        Clip("Show", 0.5f, false, {Curve("", "Panel", "alpha", {Key(0, 0), Key(0.5f, 1)})}, {Event(0.5f, "OnShown")});
    AnimationClip* hide = Clip("Hide", 0.5f, false, {Curve("", "Panel", "alpha", {Key(0, 1), Key(0.5f, 0)})});
    AnimationClip* shown = Clip("Shown", 0, false, {Curve("", "Panel", "alpha", {Key(0, 1)})});
    using M = AnimatorConditionMode;
    // "Any" lets a transition start from whatever state is current. The four conditions test one
    // integer for different values, so no two can hold together, and the default of 0 selects
    // Hidden.
    return Controller({Param("State", AnimatorParameterType::Int)},
                      {State("Hidden", hidden), State("Show", show), State("Hide", hide), State("Shown", shown)},
                      {Transition("Any", "Hidden", {When("State", M::Equals, 0)}),
                       Transition("Any", "Show", {When("State", M::Equals, 1)}),
                       Transition("Any", "Hide", {When("State", M::Equals, 2)}),
                       Transition("Any", "Shown", {When("State", M::Equals, 3)})});
  }

  // Clips and controllers are declared before the world because members are destroyed in reverse
  // order: the world and its animators go first, while the resources they point to still exist.
  std::vector<std::unique_ptr<AnimationClip>> clips;
  std::vector<std::unique_ptr<AnimatorController>> controllers;
  TestWorld w;
  // These two follow the latest call to Make and belong to the world.
  GameObject* object = nullptr;
  Panel* panel = nullptr;
};

// The hash is an unsigned 32-bit value read as a signed int. The empty name gives the FNV offset
// basis 2166136261, and subtracting 2^32 leaves -2128831035; "State" hashes to less than 2^31 and
// stays positive.
TEST(AnimatorHash, IsFnv1a32OfTheName) {
  EXPECT_EQ(Animator::StringToHash(""), -2128831035);
  EXPECT_EQ(Animator::StringToHash("a"), -468965076);
  EXPECT_EQ(Animator::StringToHash("State"), 502047894);
}

// With no controller to declare types, the setter used decides the kind that is dumped, and the
// parameters appear in the order they were first set.
TEST_F(AnimatorTest, DumpShowsEachParameterInItsOwnKind) {
  Animator* a = Make(nullptr);
  a->SetInteger("State", 2);
  a->SetBool("hide", true);
  a->SetBool("shown", false);
  a->SetFloat("blend", 0.25f);
  a->SetTrigger("fade");
  const nlohmann::json dump = DumpWorld(w.world);
  // Index 1 is the Animator, since Make adds the Panel first. The type check on the next line
  // guards this assumption before the parameters are compared.
  const nlohmann::json& state = dump["objects"][0]["components"][1]["state"];
  ASSERT_EQ(dump["objects"][0]["components"][1]["type"], "Animator");
  EXPECT_EQ(state["parameters"].dump(),
            R"([{"name":"State","type":"Int","value":2},{"name":"hide","type":"Bool","value":true},)"
            R"({"name":"shown","type":"Bool","value":false},{"name":"blend","type":"Float","value":0.25},)"
            R"({"name":"fade","type":"Trigger","value":true}])");
}

TEST_F(AnimatorTest, HoldsParametersWithoutControllerOrSystem) {
  Animator* a = Make(nullptr);
  a->SetInteger("State", 2);
  a->SetBool("hide", true);
  // Set by hash here and read back by name below, so both forms have to reach the same parameter.
  a->SetFloat(Animator::StringToHash("blend"), 0.25f);
  a->SetTrigger("fade");
  w.Step(3);  // no system: nothing moves, nothing is lost
  EXPECT_EQ(a->GetInteger(Animator::StringToHash("State")), 2);
  EXPECT_TRUE(a->GetBool("hide"));
  EXPECT_FLOAT_EQ(a->GetFloat("blend"), 0.25f);
  // A trigger reads as a bool that is true until it is reset or used up by a transition.
  EXPECT_TRUE(a->GetBool("fade"));
  a->ResetTrigger("fade");
  EXPECT_FALSE(a->GetBool("fade"));
  // An unknown name reads as 0 and is not an error.
  EXPECT_EQ(a->GetInteger("missing"), 0);
  // Without a controller there is no current state, and even an empty name must not match it.
  EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsName(""));
}

TEST_F(AnimatorTest, TracesEverySetChangedOrNot) {
  // Holds copies of the strings, because the sink is handed views that need not outlive the
  // callback.
  struct Line {
    std::string event, path, parameter;
    TraceValue value;
  };
  std::vector<Line> lines;
  w.world.SetTraceSink([&](std::string_view event, std::span<const TraceField> fields) {
    Line l{std::string(event), {}, {}, {}};
    // Fields are picked by name and not by position, so the test does not depend on the order in
    // which they are traced.
    for (const auto& [name, value] : fields) {
      if (std::string_view(name) == "path") l.path = std::get<std::string>(value);
      if (std::string_view(name) == "parameter") l.parameter = std::get<std::string>(value);
      if (std::string_view(name) == "value") l.value = value;
    }
    lines.push_back(l);
  });
  Animator* a = Make(WidgetController());
  GameObject* child = w.world.CreateObject("Banner", &object->transform());
  // This animator has no controller, yet its sets must be traced with their names as well.
  Animator* b = child->AddComponent<Animator>();
  const int state = Animator::StringToHash("State");
  a->SetInteger(state, 1);
  a->SetInteger("State", 1);  // same value: still traced
  b->SetTrigger("fade");
  b->SetBool("hide", false);
  b->SetFloat("speed", 0.5f);
  // Nothing is advanced or stepped in this test, so the five lines are exactly the five sets, in
  // call order.
  ASSERT_EQ(lines.size(), 5u);
  for (const Line& l : lines) EXPECT_EQ(l.event, "animator");
  EXPECT_EQ(lines[0].path, "Hud");
  EXPECT_EQ(lines[0].parameter, "State");  // set by id, traced by name
  EXPECT_EQ(std::get<int>(lines[0].value), 1);
  EXPECT_EQ(std::get<int>(lines[1].value), 1);
  EXPECT_EQ(lines[2].path, "Hud/Banner");
  EXPECT_EQ(lines[2].parameter, "fade");
  EXPECT_EQ(std::get<bool>(lines[2].value), true);
  EXPECT_EQ(std::get<bool>(lines[3].value), false);
  // A float parameter is traced as a double; 0.5 has an exact binary form, so the widening changes
  // nothing.
  EXPECT_DOUBLE_EQ(std::get<double>(lines[4].value), 0.5);
}

TEST_F(AnimatorTest, IntegerStateDrivesAnyStateTransitionsWithoutRestarting) {
  Animator* a = Make(WidgetController());
  // State defaults to 0, which already selects Hidden.
  a->Advance(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Hidden"));
  EXPECT_FLOAT_EQ(panel->alpha, 0);

  a->SetInteger("State", 1);
  a->Advance(0.1f);  // the transition is taken, the new state starts at 0
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Show"));
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Show"));
  // A quarter second of a half-second clip puts alpha halfway from 0 to 1.
  a->Advance(0.25f);
  EXPECT_NEAR(panel->alpha, 0.5f, 1e-5f);
  // Five steps of 0.05 s add the remaining 0.25 s, so normalised time reaches 1. If the "Any"
  // transition could enter the state it is already in, each pass would throw the time back to 0
  // and the animation would never end.
  for (int i = 0; i < 5; ++i) {  // the HUD re-issues its state every frame
    a->SetInteger("State", 1);
    a->Advance(0.05f);
  }
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Show"));
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(panel->alpha, 1);

  a->SetInteger("State", 2);
  a->Advance(0.1f);
  // The previous Advance entered Hide at 0. Now 0.125 of 0.5 seconds is a quarter of the way from
  // 1 down to 0, giving 0.75.
  a->Advance(0.125f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Hide"));
  EXPECT_NEAR(panel->alpha, 0.75f, 1e-5f);

  a->SetInteger("State", 3);  // without animation: the pose is there in the same frame
  a->Advance(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Shown"));
  EXPECT_FLOAT_EQ(panel->alpha, 1);
}

TEST_F(AnimatorTest, TriggerIsUsedUpByTheTransitionItFires) {
  // These clips have no curves and serve purely as timers.
  AnimationClip* idle = Clip("Idle", 1, true);
  AnimationClip* fade = Clip("Fade", 0.5f, false);
  using M = AnimatorConditionMode;
  // With no conditions, the exit time alone takes this transition. It is in normalised time, so 1
  // means one full pass of the clip, here 0.5 s.
  AnimatorTransition back = Transition("Fade", "Idle", {});
  back.hasExitTime = true;
  back.exitTime = 1;
  Animator* a = Make(Controller(
      {Param("fade", AnimatorParameterType::Trigger), Param("other", AnimatorParameterType::Trigger)},
      {State("Idle", idle), State("Fade", fade)}, {Transition("Idle", "Fade", {When("fade", M::If)}), back}));
  a->SetTrigger("other");  // no transition tests it: it stays set
  a->SetTrigger("fade");
  a->Advance(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Fade"));
  EXPECT_FALSE(a->GetBool("fade"));
  EXPECT_TRUE(a->GetBool("other"));
  // 0.6 s into a clip of 0.5 s is 1.2 passes, beyond the exit time of 1.
  a->Advance(0.6f);  // exit time reached: back to idle, and the used trigger does not fire again
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // One more Advance from Idle would enter Fade again if the trigger had survived its first use.
  a->Advance(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  a->SetTrigger("fade");
  a->Advance(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Fade"));
}

TEST_F(AnimatorTest, ConditionModesCompareAsDeclared) {
  using M = AnimatorConditionMode;
  // The threshold and value are floats for every kind; the switch below converts the value for the
  // setter that suits the type.
  struct Case {
    AnimatorParameterType type;
    M mode;
    float threshold;
    float value;
    bool fires;
  };
  // The equal pair 0.5 and 0.5 shows that Greater is strict.
  const Case cases[] = {
      {AnimatorParameterType::Int, M::Equals, 2, 2, true},
      {AnimatorParameterType::Int, M::Equals, 2, 3, false},
      {AnimatorParameterType::Int, M::NotEqual, 2, 3, true},
      {AnimatorParameterType::Int, M::NotEqual, 2, 2, false},
      {AnimatorParameterType::Float, M::Greater, 0.5f, 0.5f, false},
      {AnimatorParameterType::Float, M::Greater, 0.5f, 0.6f, true},
      {AnimatorParameterType::Float, M::Less, 0.5f, 0.4f, true},
      {AnimatorParameterType::Bool, M::If, 0, 1, true},
      {AnimatorParameterType::Bool, M::IfNot, 0, 1, false},
      {AnimatorParameterType::Bool, M::IfNot, 0, 0, true},
  };
  // Every case gets its own object, animator and controller, so no state carries over. Both states
  // share one clip, since the state name is all that is checked.
  for (const Case& c : cases) {
    AnimationClip* clip = Clip("Still", 1, true);
    Animator* a = Make(Controller({Param("p", c.type)}, {State("A", clip), State("B", clip)},
                                  {Transition("A", "B", {When("p", c.mode, c.threshold)})}));
    switch (c.type) {
      case AnimatorParameterType::Int:
        a->SetInteger("p", static_cast<int>(c.value));
        break;
      case AnimatorParameterType::Float:
        a->SetFloat("p", c.value);
        break;
      default:
        // Bool is the one kind left for this branch in the table above.
        a->SetBool("p", c.value != 0);
    }
    a->Advance(0.1f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), c.fires)
        << "mode " << static_cast<int>(c.mode) << " threshold " << c.threshold << " value " << c.value;
  }
}

TEST_F(AnimatorTest, NormalizedTimeCountsPassesAndClipHoldsItsLastPose) {
  AnimationClip* loop = Clip("Run", 0.5f, true, {Curve("", "Panel", "alpha", {Key(0, 0), Key(0.5f, 1)})});
  AnimationClip* once = Clip("Die", 0.5f, false, {Curve("", "Panel", "alpha", {Key(0, 0), Key(0.5f, 1)})});
  Animator* a = Make(Controller({}, {State("Run", loop), State("Die", once, 2)}, {}));
  // 1.125 s over a length of 0.5 s is 2.25 passes. The looping clip is sampled a quarter of the
  // way into its third pass, where alpha is 0.25.
  a->Advance(1.125f);  // 2.25 passes
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_NEAR(info.normalizedTime, 2.25f, 1e-5f);
  EXPECT_FLOAT_EQ(info.length, 0.5f);
  EXPECT_TRUE(info.loop);
  EXPECT_NEAR(panel->alpha, 0.25f, 1e-5f);

  // Play jumps to the state directly; this controller has no transitions at all.
  ASSERT_TRUE(a->Play("Die"));
  a->Advance(0.125f);  // state speed 2: a quarter second of clip
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
  // At speed 2 one second adds 2 s of clip, which is 4 passes on top of 0.5. Normalised time keeps
  // counting although the clip does not loop, while the pose stays at the last key.
  a->Advance(1.0f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 4.5f, 1e-4f);
  EXPECT_FLOAT_EQ(panel->alpha, 1);  // held at the end
  // An unknown state makes Play return false and leaves the current state as it was.
  EXPECT_FALSE(a->Play("Nowhere"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Die"));
}

TEST_F(AnimatorTest, NormalizedTimeFollowsBothSpeedsAndTheStartingPoint) {
  AnimationClip* attack = Clip("Attack", 0.8f, true);
  AnimationClip* pose = Clip("Pose", 0, false);  // no length: a pass counts as one second
  Animator* a = Make(Controller({}, {State("Attack", attack, 0.5f), State("Pose", pose)}, {}));
  // The expected value is startAt + seconds * 0.5 * animatorSpeed / 0.8. For the starting point
  // case that is 0.25 + 1.6 * 0.5 / 0.8 = 1.25, and for many passes 2.38 * 0.5 * 4 / 0.8 = 5.95.
  struct Case {
    const char* what;
    float animatorSpeed;
    float startAt;  // normalised
    float seconds;
    float normalized;
  };
  const Case cases[] = {
      {"state speed 0.5", 1, 0, 0.8f, 0.5f},
      {"times the animator's speed", 2, 0, 0.8f, 1.0f},
      {"from a starting point", 1, 0.25f, 1.6f, 1.25f},
      {"frozen", 0, 0.5f, 3, 0.5f},
      {"many passes", 4, 0, 2.38f, 5.95f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->speed = c.animatorSpeed;
    // Attack is already playing from the second case on, so Play has to restart it at the given
    // point for the cases to stay independent.
    ASSERT_TRUE(a->Play("Attack", c.startAt));
    a->Advance(c.seconds);
    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_NEAR(info.normalizedTime, c.normalized, 1e-4f);
    // The cycle position is the part after the whole passes: 5.95 gives 0.95.
    EXPECT_NEAR(info.CyclePosition(), c.normalized - std::floor(c.normalized), 1e-4f);
    // The reported speed is the product of the state's and the animator's speed, so it is 0 in the
    // frozen case.
    EXPECT_FLOAT_EQ(info.speed, 0.5f * c.animatorSpeed);
  }
  a->speed = 1;
  // Dividing by a length of 0 is not possible, so elapsed seconds stand in for passes: 2.5 s gives
  // 2.5.
  ASSERT_TRUE(a->Play("Pose"));
  a->Advance(2.5f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5f, 1e-5f);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 0);
}

TEST_F(AnimatorTest, CyclePositionOfAPassJustBegunIsZero) {
  AnimatorStateInfo info;
  struct Case {
    float normalized;
    float cycle;
  };
  // A whole number belongs to the pass that is starting, so 3 gives 0 and not 1, while 2.97 is
  // still 0.97 through the pass before it.
  const Case cases[] = {{0, 0}, {2.97f, 0.97f}, {3, 0}, {0.25f, 0.25f}, {10.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normalized);
    info.normalizedTime = c.normalized;
    EXPECT_NEAR(info.CyclePosition(), c.cycle, 1e-5f);
  }
}

TEST_F(AnimatorTest, NormalizedTimeRunsOnGameTime) {
  AnimationSystem system;
  w.world.AddSystem(&system);
  AnimationClip* run = Clip("Run", 1, true);
  Animator* a = Make(Controller({}, {State("Run", run)}, {}));
  // The tolerance leaves room for a few frames around the first step. The later checks compare
  // with the measured value and not with 0.5.
  w.StepSeconds(0.5);
  const float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  EXPECT_NEAR(before, 0.5f, 0.05f);
  w.world.SetTimeScale(0);
  w.Step(30);
  // An exact comparison, since a paused game must not add even a rounding error.
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before) << "the game is paused";
  w.world.SetTimeScale(2);
  w.Step(15);  // a quarter second of real time, half a second of game time
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before + 0.5f, 1e-3f);
  // The system is a local and dies before the fixture's world, so it has to be taken out first or
  // the world would keep a pointer to it.
  w.world.RemoveSystem(&system);
}

TEST_F(AnimatorTest, ExitTimeWaitsForThePassToEnd) {
  AnimationClip* attack = Clip("Attack", 1, false);
  AnimationClip* idle = Clip("Idle", 1, true);
  AnimatorTransition done = Transition("Attack", "Idle", {});
  done.hasExitTime = true;
  done.exitTime = 1;
  Animator* a = Make(Controller({}, {State("Attack", attack), State("Idle", idle)}, {done}));
  // The steps add up to 0.5, 0.9 and 1.0 of a one-second clip. The state must hold at 0.9 and
  // leave at 1.0, so reaching the exit time is enough.
  a->Advance(0.5f);
  a->Advance(0.4f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Attack"));
  a->Advance(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, EventsFireOnceWhenTheClipPassesThem) {
  AnimationClip* show =
      Clip("Show", 1, false, {}, {Event(0, "Count", 0), Event(0.5f, "Say", 0, "half"), Event(1, "OnShown")});
  AnimationClip* spin = Clip("Spin", 0.5f, true, {}, {Event(0.25f, "Count", 7)});
  using M = AnimatorConditionMode;
  Animator* a =
      Make(Controller({Param("spin", AnimatorParameterType::Bool)}, {State("Show", show), State("Spin", spin)},
                      {Transition("Show", "Spin", {When("spin", M::If)})}));
  // A step includes its end time, so the event at 0.5 fires now and must not fire again in the
  // next step. The event at 0 belongs to the first step.
  a->Advance(0.5f);  // start and the middle
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"Count 0", "Say half"}));
  a->Advance(0.5f);  // lands exactly on the end of a clip that does not loop
  // Time runs on past the end of the clip, but these further steps must not repeat the end event.
  a->Advance(0.5f);
  a->Advance(0.5f);
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"Count 0", "Say half", "OnShown"}));

  panel->calls.clear();
  a->SetBool("spin", true);
  a->Advance(0.1f);  // switches; the looping state starts at 0
  // Spin goes from 0 to 1.0 s and passes its event at 0.25 and 0.75. The next one is due at 1.25,
  // so the step to 1.2 adds nothing and the step to 1.3 adds the third call.
  a->Advance(1.0f);  // two passes of 0.5 s: the event at 0.25 of each pass, twice
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"Count 7", "Count 7"}));
  a->Advance(0.2f);
  EXPECT_EQ(panel->calls.size(), 2u);
  a->Advance(0.1f);
  EXPECT_EQ(panel->calls.size(), 3u);
}

TEST_F(AnimatorTest, EventWithoutReceiverIsLoggedNotFatal) {
  std::vector<std::string> logged;
  // The sink writes to a local vector, so it is removed before the test can return.
  const int sink = Log::AddSink([&](LogLevel, std::string_view m) { logged.emplace_back(m); });
  AnimationClip* clip = Clip("Pop", 0.2f, false, {}, {Event(0.1f, "NoSuchMethod")});
  Animator* a = Make(Controller({}, {State("Pop", clip)}, {}));
  // One step runs past both the event and the end of the clip, and still just one message may come
  // out, naming the method and the object.
  a->Advance(0.3f);
  Log::RemoveSink(sink);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("NoSuchMethod"), std::string::npos);
  EXPECT_NE(logged[0].find("Hud"), std::string::npos);
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStates) {
  // Constant curves of 0 and 10 make the blended x equal to ten times the weight of the new state.
  AnimationClip* left = Clip("Left", 1, true, {Curve("", "Transform", "localPosition.x", {Key(0, 0)})});
  AnimationClip* right = Clip("Right", 1, true, {Curve("", "Transform", "localPosition.x", {Key(0, 10)})});
  using M = AnimatorConditionMode;
  Animator* a =
      Make(Controller({Param("go", AnimatorParameterType::Bool)}, {State("Left", left), State("Right", right)},
                      {Transition("Left", "Right", {When("go", M::If)}, 1.0f)}));
  object->transform().SetLocalPosition(Vec3(0, 3, 0));
  a->Advance(0.1f);
  a->SetBool("go", true);
  a->Advance(0.1f);  // the fade begins
  EXPECT_TRUE(a->IsInTransition(0));
  // Half of the one-second fade gives a weight of 0.5, so x is 0 * 0.5 + 10 * 0.5 = 5. The Advance
  // that began the fade did not count towards it.
  a->Advance(0.5f);
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Right"));
  EXPECT_NEAR(object->transform().LocalPosition().x, 5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(object->transform().LocalPosition().y, 3);  // channels not keyed are left alone
  // The fade reaches its full second here: Right becomes the current state and x is its value
  // alone.
  a->Advance(0.5f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Right"));
  EXPECT_FLOAT_EQ(object->transform().LocalPosition().x, 10);
}

TEST_F(AnimatorTest, CurvesKeyChildTransformsAndComponentFields) {
  AnimationClip* clip =
      Clip("Pop", 1, false,
           {Curve("Banner/Label", "Transform", "localScale", {Key(0, 0), Key(1, 2)}),
            Curve("Banner", "Transform", "localRotation", {Key(0, 0, {0, 0, 0}), Key(1, 0, {0, 90, 0})}),
            Curve("", "Transform", "localPosition", {Key(0, 0, {1, 2, 3}), Key(1, 0, {3, 2, 1})}),
            Curve("", "Panel", "offset", {Key(0, 0, {0, 10}), Key(1, 0, {100, 20})}),
            Curve("", "Panel", "tint.a", {Key(0, 1), Key(1, 0)}), Curve("", "Panel", "frame", {Key(0, 0), Key(1, 10)}),
            Curve("", "Panel", "lit", {Key(0, 0), Key(1, 1)})});
  Animator* a = Make(Controller({}, {State("Pop", clip)}, {}));
  // The children are made after the Animator, so their curve paths can be resolved at the first
  // Advance but not while the component is being added.
  GameObject* banner = w.world.CreateObject("Banner", &object->transform());
  GameObject* label = w.world.CreateObject("Label", &banner->transform());
  // At a quarter of the clip the scale is 0.5, the angle is 90 * 0.25 = 22.5 degrees, and position
  // x goes from 1 towards 3 and reaches 1.5.
  a->Advance(0.25f);
  EXPECT_NEAR(label->transform().LocalScale().x, 0.5f, 1e-5f);
  EXPECT_NEAR(label->transform().LocalScale().z, 0.5f, 1e-5f);
  EXPECT_NEAR(banner->transform().LocalEulerAngles().y, 22.5f, 1e-3f);
  EXPECT_NEAR(object->transform().LocalPosition().x, 1.5f, 1e-5f);
  EXPECT_NEAR(object->transform().LocalPosition().z, 2.5f, 1e-5f);
  EXPECT_NEAR(panel->offset.x, 25, 1e-4f);
  EXPECT_NEAR(panel->offset.y, 12.5f, 1e-4f);
  EXPECT_NEAR(panel->tint.a, 0.75f, 1e-5f);
  // Keying "tint.a" must leave the other channels at their white default.
  EXPECT_FLOAT_EQ(panel->tint.r, 1);
  EXPECT_EQ(panel->frame, 3);  // 2.5 rounds away from zero
  EXPECT_FALSE(panel->lit);
  // The curve for lit is now at 0.75, which reads as true, where 0.25 read as false.
  a->Advance(0.5f);
  EXPECT_TRUE(panel->lit);
}

TEST_F(AnimatorTest, BadCurveTargetsAreSkippedWithAWarning) {
  std::vector<std::string> logged;
  const int sink = Log::AddSink([&](LogLevel, std::string_view m) { logged.emplace_back(m); });
  // The first three curves each fail in their own way: no child of that name, a field that is not
  // registered, and a channel that a plain float does not have.
  AnimationClip* clip =
      Clip("Bad", 1, false,
           {Curve("Nobody", "Transform", "localScale", {Key(0, 2)}), Curve("", "Panel", "calls", {Key(0, 1)}),
            Curve("", "Panel", "alpha.z", {Key(0, 1)}), Curve("", "Panel", "alpha", {Key(0, 0.5f)})});
  Animator* a = Make(Controller({}, {State("Bad", clip)}, {}));
  a->Advance(0.1f);
  // The second Advance would double the count of messages if the warnings were given per frame.
  a->Advance(0.1f);
  Log::RemoveSink(sink);
  EXPECT_EQ(logged.size(), 3u);         // once each, not every frame
  EXPECT_FLOAT_EQ(panel->alpha, 0.5f);  // the sound curve still plays
}

TEST_F(AnimatorTest, ControllerProblemsNameThePlace) {
  using M = AnimatorConditionMode;
  // State A has no clip, and the expected list does not count that as a problem. Each transition
  // after it carries one mistake: an unknown target, an unknown parameter, a mode meant for bools
  // on an integer, and neither condition nor exit time.
  AnimatorController* c = Controller(
      {Param("State", AnimatorParameterType::Int)}, {State("A", nullptr)},
      {Transition("A", "B", {When("State", M::Equals, 1)}), Transition("Any", "A", {When("Stat", M::Equals, 1)}),
       Transition("A", "A", {When("State", M::If)}), Transition("A", "A", {})});
  c->defaultState = "Z";
  // Each message begins with the path to the faulty entry, with list positions counted from 0, and
  // the default state is reported ahead of the transitions.
  const std::vector<std::string> problems = c->Problems();
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "/defaultState: no state named \"Z\"",
                          "/transitions/0/to: no state named \"B\"",
                          "/transitions/1/conditions/0/parameter: no parameter named \"Stat\"",
                          "/transitions/2/conditions/0/mode: does not suit the parameter \"State\"",
                          "/transitions/3: a transition needs a condition or an exit time",
                      }));
}

TEST_F(AnimatorTest, SystemPlaysOnGameTimeAndSkipsSwitchedOffAnimators) {
  AnimationSystem system;
  Animator* early = Make(WidgetController());  // made before the system exists
  // Saved because the second Make below points panel at the other object.
  Panel* earlyPanel = panel;
  w.world.AddSystem(&system);
  Animator* late = Make(WidgetController());
  early->SetInteger("State", 1);
  late->SetInteger("State", 1);
  // At 60 steps a second, one step takes the transition and about 15 play, so alpha is near 0.5.
  // The limit of 0.3 leaves a margin for how the first frames are counted.
  w.Step(16);  // about a quarter second
  EXPECT_TRUE(early->GetCurrentAnimatorStateInfo(0).IsName("Show"));
  EXPECT_GT(earlyPanel->alpha, 0.3f);
  EXPECT_EQ(system.AnimatorCount(), 2u);

  const float before = late->GetCurrentAnimatorStateInfo(0).normalizedTime;
  // Switching off the component has to stop its time just as a time scale of 0 does below; in both
  // cases it holds its place and does not start over.
  late->SetEnabled(false);
  w.Step(5);
  EXPECT_FLOAT_EQ(late->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
  late->SetEnabled(true);
  w.world.SetTimeScale(0);
  w.Step(5);
  EXPECT_FLOAT_EQ(late->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
  w.world.SetTimeScale(1);
  // One more second carries both clips past their end at 0.5 s, and the end event must have fired
  // once for each panel despite the interruptions.
  w.Step(60);
  EXPECT_EQ(earlyPanel->calls, (std::vector<std::string>{"OnShown"}));
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"OnShown"}));

  // Destroys the component alone and keeps its object. The steps that follow give the world time
  // to carry this out before the system's count is read.
  w.world.Destroy(late->gameObject().GetComponent<Animator>());
  w.Step(2);
  EXPECT_EQ(system.AnimatorCount(), 1u);
  EXPECT_EQ(&AnimationSystem::Of(w.world), &system);
  w.world.RemoveSystem(&system);
  // Once the system is removed the lookup throws; it does not return null.
  EXPECT_THROW(AnimationSystem::Of(w.world), std::logic_error);
}

TEST(AnimTypes, RegistersResourcesAndComponent) {
  // A registry of its own shows what RegisterAnimTypes adds without help from the fixture's world.
  TypeRegistry registry;
  RegisterAnimTypes(registry);
  ASSERT_NE(registry.Find("Animator"), nullptr);
  EXPECT_EQ(registry.Find("AnimatorController")->category, TypeCategory::Resource);
  EXPECT_EQ(registry.Find("AnimationClip")->category, TypeCategory::Resource);
  const TypeInfo& controller = *registry.Find("AnimatorController");
  ASSERT_NE(controller.FindField("transitions"), nullptr);
  EXPECT_EQ(controller.FindField("transitions")->type->kind, ValueKind::List);
}

}  // namespace
}  // namespace lh
