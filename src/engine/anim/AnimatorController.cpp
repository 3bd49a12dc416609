/*
 * Finds an animator controller's states and parameters by name and checks that the names its parts
 * use fit together. The lookups scan in list order and return an index into the same list, so the
 * first of two equal names wins. Problems() builds on them and starts each message with a JSON
 * pointer, a colon and a space, which the asset builder splits off to place the error.
 */
#include "engine/anim/AnimatorController.h"

namespace lh {

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// A default state that is named but not found also gives -1; there is no fallback to the first
// state.
int AnimatorController::DefaultStateIndex() const {
  if (states.empty()) return -1;
  if (defaultState.empty()) return 0;
  return FindState(defaultState);
}

std::vector<std::string> AnimatorController::Problems() const {
  std::vector<std::string> problems;
  if (!defaultState.empty() && FindState(defaultState) < 0)
    problems.push_back("/defaultState: no state named \"" + defaultState + "\"");
  // Each state is compared with the ones before it, so three states of one name give three
  // messages: one at index 1 and two at index 2.
  for (std::size_t i = 0; i < states.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (states[i].name == states[j].name)
        problems.push_back("/states/" + std::to_string(i) + "/name: a second state named \"" + states[i].name + "\"");
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const AnimatorTransition& tr = transitions[i];
    const std::string at = "/transitions/" + std::to_string(i);
    if (tr.from != AnimatorTransition::kAny && FindState(tr.from) < 0)
      problems.push_back(at + "/from: no state named \"" + tr.from + "\"");
    if (FindState(tr.to) < 0) problems.push_back(at + "/to: no state named \"" + tr.to + "\"");
    if (!tr.hasExitTime && tr.conditions.empty())
      problems.push_back(at + ": a transition needs a condition or an exit time");
    for (std::size_t c = 0; c < tr.conditions.size(); ++c) {
      const AnimatorCondition& cond = tr.conditions[c];
      const std::string cat = at + "/conditions/" + std::to_string(c);
      const int p = FindParameter(cond.parameter);
      if (p < 0) {
        problems.push_back(cat + "/parameter: no parameter named \"" + cond.parameter + "\"");
        // Without a parameter there is no type to hold the mode against, and -1 must not reach the
        // index below.
        continue;
      }
      const AnimatorParameterType type = parameters[static_cast<std::size_t>(p)].type;
      const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
      const bool flagMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
      // A Bool with Greater (true, false) and an Int with If (false, true) both end here.
      if (flag != flagMode)
        problems.push_back(cat + "/mode: does not suit the parameter \"" + cond.parameter + "\"");
      else if (type == AnimatorParameterType::Float &&
               (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))
        problems.push_back(cat + "/mode: a float parameter compares only with Greater or Less");
    }
  }
  return problems;
}

}  // namespace lh
