#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace lh {

// The world as JSON: {"objects": [...]}, every object (active or not) in
// hierarchy order, roots first:
//   {"path", "id", "name", "tag", "activeSelf", "activeInHierarchy",
//    "position" (world), "eulerAngles" (world, degrees), "localScale",
//    "components": [{"type", "enabled", "fields": {...}, "state": {...}}]}
// "fields" holds the authored fields, "state" the runtime state and the
// values each type computes for the dump (Computed, Event, Pool in its
// Describe), under their reflected names; an event is {"handlers": n}, a pool
// {"size": n, "active": n} or null. Vectors and colours are arrays, rotations Euler angles in
// degrees, enums their names, object and component references the target's
// object path (or null), template and resource references names (or null);
// floats are written in their shortest form that reads back to the same float.
// The frame, scene, clocks and stored settings are the caller's to add.
nlohmann::json DumpWorld(const World& world);

// One value of a reflected field (the address FieldInfo::address gives).
nlohmann::json ValueToJson(const ValueType& type, const void* value);

// Every dumped field of a reflected owner (a Component*, Resource* or record
// address as FieldInfo expects), split into authored fields and state; the
// computed values go with the state.
void FieldsToJson(const TypeInfo& type, void* owner, nlohmann::json& fields, nlohmann::json& state);

// A float as a JSON number in its shortest round-trip form.
nlohmann::json FloatToJson(float value);

}  // namespace lh
