/*
 * Turns listener records into method calls. For each record the loop resolves the target to a
 * component and a method, picks the argument that suits the method's parameter type, and invokes
 * the method on that component. A record that cannot be resolved is skipped, so the ones after it
 * still run.
 */
#include "engine/ui/PersistentCall.h"

#include <string>

#include "engine/core/Log.h"

namespace lh {
namespace {

MethodValue ArgumentFor(const PersistentCall& call, const MethodInfo& method, const MethodValue& eventValue) {
  // An empty event value, as from a click, falls back to the record's own argument even when
  // dynamic is on.
  const bool useEvent = call.dynamic && !std::holds_alternative<std::monostate>(eventValue);
  switch (method.arg) {
    case MethodArg::None:
      return std::monostate{};
    case MethodArg::Int:
      return useEvent ? eventValue : MethodValue(call.intArgument);
    case MethodArg::Float:
      return useEvent ? eventValue : MethodValue(call.floatArgument);
    case MethodArg::Bool:
      return useEvent ? eventValue : MethodValue(call.boolArgument);
    case MethodArg::String:
      return MethodValue(call.stringArgument);
  }
  return std::monostate{};
}

}  // namespace

bool ResolvePersistentCall(const PersistentCall& call, Component*& component, const MethodInfo*& method) {
  component = nullptr;
  method = nullptr;
  GameObject* target = call.target.Get();
  if (!target || call.method.empty()) return false;
  for (const auto& c : target->Components()) {
    const TypeInfo& type = c->Type();
    if (!call.component.empty()) {
      bool named = false;
      // Walks up the base types too, so a record naming Shadow also accepts an Outline.
      for (const TypeInfo* t = &type; t; t = t->base) named = named || t->name == call.component;
      if (!named) continue;
    }
    if (const MethodInfo* m = type.FindMethod(call.method)) {
      component = c.get();
      method = m;
      return true;
    }
  }
  return false;
}

void InvokePersistentCalls(const std::vector<PersistentCall>& calls, const MethodValue& eventValue,
                           const Component& source, const char* listName) {
  // By index: a listener may add records to this very list.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Copied, not referenced: a listener that grows the list can reallocate it while this record
    // is still in use. Records appended meanwhile are reached in this same pass, since size() is
    // read again each round.
    const PersistentCall call = calls[i];
    if (!call.target) continue;  // the target has been destroyed
    Component* component = nullptr;
    const MethodInfo* method = nullptr;
    if (!ResolvePersistentCall(call, component, method)) {
      Log::Warning(source.gameObject().Path() + ": " + listName + "/" + std::to_string(i) + ": no method \"" +
                   call.method + "\" on " + (call.component.empty() ? std::string("any component") : call.component) +
                   " of " + call.target->Path());
      continue;
    }
    method->invoke(static_cast<void*>(component), ArgumentFor(call, *method, eventValue));
  }
}

}  // namespace lh
