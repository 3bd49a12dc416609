#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resource.h"

// An animator controller: the parameters an animator holds, its states (each
// playing a clip) and the transitions between them. A resource file:
//
//   {"type": "AnimatorController",
//    "parameters": [{"name": "State", "type": "Int", "default": 0}],
//    "states": [{"name": "Hidden", "clip": "PanelHidden"}, {"name": "Show", "clip": "PanelShow"}],
//    "defaultState": "Hidden",
//    "transitions": [{"from": "Any", "to": "Show", "duration": 0.1,
//                     "conditions": [{"parameter": "State", "mode": "Equals", "threshold": 1}]}]}

namespace lh {

enum class AnimatorParameterType { Int, Float, Bool, Trigger };

template <>
struct EnumTraits<AnimatorParameterType> {
  static constexpr EnumEntry entries[] = {{"Int", 0}, {"Float", 1}, {"Bool", 2}, {"Trigger", 3}};
};

// How a condition compares its parameter with the threshold. If / IfNot test
// a bool or trigger being set / clear; Equals / NotEqual suit ints, Greater /
// Less ints and floats (strict).
enum class AnimatorConditionMode { Equals, NotEqual, Greater, Less, If, IfNot };

template <>
struct EnumTraits<AnimatorConditionMode> {
  static constexpr EnumEntry entries[] = {{"Equals", 0}, {"NotEqual", 1}, {"Greater", 2},
                                          {"Less", 3},   {"If", 4},       {"IfNot", 5}};
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  // ints are rounded; bools are true when not 0; triggers start clear

  static void Describe(TypeBuilder<AnimatorParameter>& t) {
    t.Name("AnimatorParameter");
    t.Field<&AnimatorParameter::name>("name", kRequired);
    t.Field<&AnimatorParameter::type>("type");
    t.Field<&AnimatorParameter::defaultValue>("default");
  }
};

struct AnimatorState {
  std::string name;
  ResourceRef<AnimationClip> clip;  // none: an empty state of 1 second that holds the pose
  float speed = 1;                  // multiplies the animator's speed

  static void Describe(TypeBuilder<AnimatorState>& t) {
    t.Name("AnimatorState");
    t.Field<&AnimatorState::name>("name", kRequired);
    t.Field<&AnimatorState::clip>("clip");
    t.Field<&AnimatorState::speed>("speed", NumberRange{-100, 100});
  }
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;

  static void Describe(TypeBuilder<AnimatorCondition>& t) {
    t.Name("AnimatorCondition");
    t.Field<&AnimatorCondition::parameter>("parameter", kRequired);
    t.Field<&AnimatorCondition::mode>("mode");
    t.Field<&AnimatorCondition::threshold>("threshold");
  }
};

// From one state (or "Any": whichever plays) to another, when every condition
// holds and, with hasExitTime, once the source has played exitTime (in
// normalised time: 1 = one pass of its clip). The new state fades in over
// `duration` seconds. A transition from "Any" does not restart the state it
// leads to while that state plays, unless canTransitionToSelf is set; so
// setting a parameter again to the value it has changes nothing.
// A transition needs a condition or an exit time; one with neither is ignored.
struct AnimatorTransition {
  static constexpr const char* kAny = "Any";

  std::string from;
  std::string to;
  float duration = 0;  // seconds of cross-fade; 0 switches at once
  bool hasExitTime = false;
  float exitTime = 1;
  bool canTransitionToSelf = false;
  std::vector<AnimatorCondition> conditions;

  static void Describe(TypeBuilder<AnimatorTransition>& t) {
    t.Name("AnimatorTransition");
    t.Field<&AnimatorTransition::from>("from", kRequired);
    t.Field<&AnimatorTransition::to>("to", kRequired);
    t.Field<&AnimatorTransition::duration>("duration", kSeconds);
    t.Field<&AnimatorTransition::hasExitTime>("hasExitTime");
    t.Field<&AnimatorTransition::exitTime>("exitTime", NumberRange{0, 10000});
    t.Field<&AnimatorTransition::canTransitionToSelf>("canTransitionToSelf");
    t.Field<&AnimatorTransition::conditions>("conditions");
  }
};

class AnimatorController : public Resource {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorTransition> transitions;

  int FindState(std::string_view name) const;      // index, -1 when none
  int FindParameter(std::string_view name) const;  // index, -1 when none
  int DefaultStateIndex() const;                   // -1 when there are no states

  // What is wrong with the controller (unknown states or parameters, a
  // condition mode that does not suit its parameter, a transition that can
  // never fire), one message per problem naming the place; empty when sound.
  std::vector<std::string> Problems() const override;

  static void Describe(TypeBuilder<AnimatorController>& t) {
    t.Name("AnimatorController");
    t.Field<&AnimatorController::parameters>("parameters");
    t.Field<&AnimatorController::states>("states");
    t.Field<&AnimatorController::defaultState>("defaultState");
    t.Field<&AnimatorController::transitions>("transitions");
  }
};

}  // namespace lh
