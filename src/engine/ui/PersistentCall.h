#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace lh {

// A listener wired in a scene: call the scene-callable method `method`
// (declared with Method in the target type's Describe) of a component on
// `target`. `component` names the component type; empty takes the first
// component of the target that has such a method.
//
// The argument: a method taking an int, float, bool or string gets the
// matching *Argument field. For value-changed events (sliders, dropdowns) a
// method taking a number gets the new value instead, unless `dynamic` is off.
struct PersistentCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  int intArgument = 0;
  float floatArgument = 0;
  std::string stringArgument;
  bool boolArgument = false;
  bool dynamic = true;

  static void Describe(TypeBuilder<PersistentCall>& t) {
    t.Name("PersistentCall");
    t.Field<&PersistentCall::target>("target");
    t.Field<&PersistentCall::component>("component");
    t.Field<&PersistentCall::method>("method");
    t.Field<&PersistentCall::intArgument>("intArgument");
    t.Field<&PersistentCall::floatArgument>("floatArgument");
    t.Field<&PersistentCall::stringArgument>("stringArgument");
    t.Field<&PersistentCall::boolArgument>("boolArgument");
    t.Field<&PersistentCall::dynamic>("dynamic");
  }
};

// Calls every record in order. eventValue is the new value of a value-changed
// event, or empty for a click. A record whose target is gone does nothing; one
// whose method cannot be found logs a warning naming the widget (source) and
// the record's list (listName).
void InvokePersistentCalls(const std::vector<PersistentCall>& calls, const MethodValue& eventValue,
                           const Component& source, const char* listName);

// Whether the record would find a method to call (for checks and tests).
bool ResolvePersistentCall(const PersistentCall& call, Component*& component, const MethodInfo*& method);

}  // namespace lh
