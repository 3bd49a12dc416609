/*
 * Turns parsed JSON documents into live objects: scene objects in a world, a template's tree, or
 * the fields of a resource. Each entry point sets up a scope and walks the document: nodes become
 * objects, a placed template is built into its object first, then the node's own properties go on
 * top, down to single values written by type. Object references are queued in the scope and
 * resolved once its objects exist. Problems are added to the caller's error list and the walk goes
 * on, so one build can report many. World objects stay inactive until Finish, which must follow
 * the scene build.
 */
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/CharConv.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Ref.h"

namespace lh::detail {
namespace {

using nlohmann::json;

// Escapes the key as a JSON pointer segment: "a/b~c" below "/x" gives "/x/a~1b~0c". It works
// character by character, so the '~' that an escape itself writes is not escaped again.
std::string Child(const std::string& pointer, std::string_view key) {
  std::string out = pointer;
  out += '/';
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// An index is only digits, so it needs no escaping.
std::string Child(const std::string& pointer, std::size_t index) { return pointer + "/" + std::to_string(index); }

// A value as a message may show it: quoted, or for a secret field (an app
// token) only the fact that it is one. Messages name the field by its pointer.
std::string Shown(std::string_view value, std::uint32_t flags) {
  if (flags & kSecret) return "(the value of a secret field is not shown)";
  return Quoted(value);
}

// Decides where FindPath starts looking, and whether SetValue accepts object paths: in a Resource
// scope it refuses them.
enum class ScopeKind { Scene, Template, Resource };

// Where references of one file resolve: a scene's top-level objects, or the
// root of one template copy. Object and component references are collected
// while the objects are made and resolved once every object exists.
struct Scope {
  ScopeKind kind = ScopeKind::Scene;
  // Named in every message Fail writes. While a template is expanded this is the template's own
  // file, so the pointer beside it is read in that document and not in the one placing it.
  std::string file;
  GameObject* root = nullptr;      // Template: paths start below this object; "." is the object itself
  std::vector<GameObject*> roots;  // Scene: the top-level objects, first path segment
  struct Pending {
    // Points straight at the field to fill, so that field must not move before Resolve runs.
    // SetValue keeps to this by giving a list its final size before it visits the elements.
    void* value;  // a Ref<...> (RefBase) inside a component
    const ValueType* type;
    std::string path;
    std::string pointer;
    std::uint32_t flags;  // the field's: a secret's path is never shown
  };
  // Every expansion has its own queue. A template's references are resolved before the placing
  // node's overrides are written, so an override of the same field wins.
  std::vector<Pending> pending;
};

// out needs room for maxCount floats. Elements beyond the array's length are left alone, which
// lets a caller set defaults first; after a failure, out may be partly written. A number beyond
// FLT_MAX is refused before the cast, because that conversion would be undefined.
bool ReadFloats(const json& j, std::size_t minCount, std::size_t maxCount, float* out) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    double d = j[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

// A bound as the messages show it: whole numbers without a fraction or an
// exponent (100000, -1000), others in their shortest form (0.01).
std::string BoundText(double v) {
  // The limit keeps the cast within what a long long can hold, and it also sends infinity, which
  // equals its own floor, to the other branch.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char text[32];
  auto [end, ec] = lh::ToChars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : std::to_string(v);
}

// Why v is not a value a number field with these flags and range takes, or
// "" when it is. A positive field says so first: too small reads "greater
// than 0", too large adds its upper bound.
std::string OutOfRange(double v, bool integer, std::uint32_t flags, const NumberRange& range) {
  // With kPositive and a range from -5 to 10, 0 gives "expected a number greater than 0", since
  // the negative minimum is raised to 0, and 11 gives "expected a number greater than 0 and at
  // most 10".
  const bool positive = flags & kPositive;
  if (range.Contains(v) && (!positive || v > 0)) return {};
  const std::string what = integer ? "expected an integer" : "expected a number";
  if (positive) {
    const std::string above = what + " greater than " + BoundText(std::max(0.0, range.min));
    return v > range.max ? above + " and at most " + BoundText(range.max) : above;
  }
  if (range.HasMin() && range.HasMax()) return what + " from " + BoundText(range.min) + " to " + BoundText(range.max);
  if (range.HasMin()) return what + " of at least " + BoundText(range.min);
  return what + " of at most " + BoundText(range.max);
}

// The object's first component that is a type (or derives from it).
Component* FirstComponentOf(const GameObject& object, const TypeInfo& type) {
  // Component order decides: an earlier component of a derived type is taken before a later one of
  // exactly this type.
  for (const auto& c : object.Components())
    if (c->Type().IsA(type)) return c.get();
  return nullptr;
}

// Keeps a template's name on the stack while it is copied. The stack belongs to the store and not
// to this build, so the name must also come off when an exception unwinds to Guarded; left behind,
// it would make the next use of that template look like recursion.
struct ExpandingGuard {
  std::vector<std::string>& stack;
  ExpandingGuard(std::vector<std::string>& s, std::string_view name) : stack(s) { stack.emplace_back(name); }
  ~ExpandingGuard() { stack.pop_back(); }
};

// Counts one level of nesting for as long as it lives. The outermost level is 1 and kMaxDepth
// levels are allowed; a level that turns out too deep is still recorded in deepest.
struct DepthGuard {
  int& depth;
  DepthGuard(int& d, int& deepest) : depth(d) {
    ++depth;
    if (depth > deepest) deepest = depth;
  }
  ~DepthGuard() { --depth; }
  bool TooDeep() const { return depth > kMaxDepth; }
};

}  // namespace

// The state of one build and the recursive walk over its document. A non-null world takes the new
// objects; otherwise they go to tmpl, which must then be set if the document makes objects. The
// database, store and error list are references, so they must outlive the builder.
struct Builder::Impl {
  AssetDatabase& db;
  AssetStore& store;
  World* world;
  Template* tmpl;
  std::vector<std::string>& errors;
  // Held as Ref so that an object destroyed before Finish reaches it reads as null instead of
  // dangling.
  std::vector<std::pair<Ref<GameObject>, bool>> created;  // world builds: each object and its authored active flag
  // Position of each object in created. The positions stay right because created only grows until
  // Finish clears both together.
  std::unordered_map<const GameObject*, std::size_t> createdIndex;
  int depth = 0;
  int deepest = 0;
  // Counts only objects made by NewObject. A node built into an existing object adds nothing: a
  // placed template's root was counted when the placing node made its object.
  int objects = 0;               // made by this build
  bool reportedTooMany = false;  // "more than kMaxObjects" is said once

  Impl(AssetDatabase& d, AssetStore& s, World* w, Template* t, std::vector<std::string>& e)
      : db(d), store(s), world(w), tmpl(t), errors(e) {}

  // Only records the problem. Whether to skip the value, the node or nothing at all is up to the
  // caller, and most return at once.
  void Fail(const Scope& scope, const std::string& pointer, const std::string& what) {
    errors.push_back(AssetError::Format(scope.file, pointer, what));
  }

  // --- objects ----------------------------------------------------------------

  GameObject* NewObject(std::string name, GameObject* parent) {
    Transform* parentTransform = parent ? &parent->transform() : nullptr;
    if (world) {
      GameObject* o = world->CreateObject(std::move(name), parentTransform);
      o->SetActive(false);  // no component wakes before the whole scene is made
      // Taken before the entry is added, so the current size is the index that entry will get. It
      // starts as true, which makes a node without "active" an active one.
      createdIndex[o] = created.size();
      created.emplace_back(o, true);
      return o;
    }
    return tmpl->CreateObject(std::move(name), parentTransform);
  }

  // In a world build only the wanted flag is noted, and the last write wins: a template root with
  // "active": false that is placed by a node with "active": true ends up active when Finish
  // applies the flags.
  void SetActive(GameObject& o, bool active) {
    if (world) {
      if (auto it = createdIndex.find(&o); it != createdIndex.end()) created[it->second].second = active;
    } else {
      o.SetActive(active);
    }
  }

  // Builds one node and, through ApplyProperties, its children. When into is given, the node fills
  // that object instead of making a new one, and parent is not used; this is how a template's root
  // node lands in the object prepared for it.
  void BuildNode(const json& node, const std::string& pointer, GameObject* parent, Scope& scope, GameObject* into) {
    DepthGuard guard(depth, deepest);
    if (guard.TooDeep()) return Fail(scope, pointer, "objects nested too deeply");
    if (!node.is_object()) return Fail(scope, pointer, "expected an object");
    static constexpr std::string_view kKeys[] = {"name",  "tag",        "active",   "position", "rotation",
                                                 "scale", "components", "children", "template"};
    // Unknown keys are reported but do not stop the node, so its other problems still come out in
    // the same build.
    for (const auto& [key, value] : node.items()) {
      bool known = false;
      for (std::string_view k : kKeys) known = known || key == k;
      if (!known) Fail(scope, Child(pointer, key), "unknown key " + Quoted(key));
    }

    std::string name;
    bool hasName = false;
    if (auto it = node.find("name"); it != node.end()) {
      if (!it->is_string()) {
        Fail(scope, Child(pointer, "name"), "expected a string");
      } else if (into && scope.kind == ScopeKind::Template && pointer.empty()) {
        Fail(scope, Child(pointer, "name"), "a template's root is named after its file");
      } else {
        name = it->get<std::string>();
        hasName = true;
      }
    }
    std::string templateName;
    bool isInstance = false;
    if (auto it = node.find("template"); it != node.end()) {
      if (it->is_string()) {
        templateName = it->get<std::string>();
        isInstance = true;
      } else {
        Fail(scope, Child(pointer, "template"), "expected a template name");
      }
    }

    GameObject* object = into;
    if (!object) {
      // Checked before the object is made. Past the limit each further node is dropped with its
      // whole subtree, and only the first one leaves a message.
      if (objects >= kMaxObjects) {
        if (!reportedTooMany) Fail(scope, pointer, "more than " + std::to_string(kMaxObjects) + " objects");
        reportedTooMany = true;
        return;
      }
      ++objects;
      // The node's own name comes first, then the template's: {"template": "Panel"} makes an
      // object called "Panel". An authored empty string counts as a name.
      object = NewObject(hasName ? name : isInstance ? templateName : "GameObject", parent);
      // Only top-level scene nodes are listed; FindPath reaches everything below them through the
      // transforms.
      if (!parent && scope.kind == ScopeKind::Scene) scope.roots.push_back(object);
    }
    // The template has to come first. The node's properties then overwrite the template's values
    // and its children are added to those the template made; in the other order the template would
    // undo the overrides.
    if (isInstance) Expand(templateName, Child(pointer, "template"), *object, scope);
    ApplyProperties(node, pointer, *object, scope, isInstance);
  }

  // Builds template name into object, as one copy with its own references.
  void Expand(const std::string& name, const std::string& pointer, GameObject& object, Scope& scope) {
    // These names are being copied at this moment, so placing one of them again below itself would
    // never end.
    for (const std::string& open : store.expanding)
      if (open == name) return Fail(scope, pointer, "template " + Quoted(name) + " contains itself");
    // Built already, as a rule: a template's build first builds every
    // template it places, without recursion, so a chain of any length costs
    // no stack here and its size is known before it is copied.
    TemplateEntry* entry = EnsureTemplate(db, store, name);
    if (!entry) return Fail(scope, pointer, "unknown template " + Quoted(name));
    // The template's own messages, which already name its file, are passed on so that this build
    // fails too and shows the real cause.
    if (entry->state == LoadState::Failed) {
      errors.insert(errors.end(), entry->errors.begin(), entry->errors.end());
      return;
    }
    // Still waiting for its own build: it places, through others, the template being built.
    if (entry->state != LoadState::Ready) return Fail(scope, pointer, "template " + Quoted(name) + " contains itself");
    // The placing node's level is still held while its template is built, so the two add up: a
    // node on level 5 placing a template 3 levels deep reaches level 8.
    if (depth + entry->depth > kMaxDepth)
      return Fail(scope, pointer,
                  "template " + Quoted(name) + " placed here would nest more than " + std::to_string(kMaxDepth) +
                      " levels deep");
    // Asked before copying, so a template that does not fit is refused as a whole and not cut off
    // halfway. The object it is placed in is already part of the count.
    if (objects + entry->objects > kMaxObjects)
      return Fail(scope, pointer,
                  "template " + Quoted(name) + " placed here would make more than " + std::to_string(kMaxObjects) +
                      " objects");
    // The copy gets a scope of its own, so paths in the template's document start at this copy's
    // root, and two copies of one template each refer to their own objects.
    Scope inner;
    inner.kind = ScopeKind::Template;
    inner.file = entry->file;
    inner.root = &object;
    ExpandingGuard open(store.expanding, name);
    // A copy is made by building the template's document again, not by cloning objects. The
    // pointer starts empty because it now counts from the top of that document.
    BuildNode(entry->doc, "", nullptr, inner, &object);
    Resolve(inner);
  }

  // Applies what the node states. A missing key leaves the object as it is, which is how an
  // instance keeps the template's value.
  void ApplyProperties(const json& node, const std::string& pointer, GameObject& object, Scope& scope,
                       bool isInstance) {
    if (auto it = node.find("tag"); it != node.end()) {
      if (it->is_string())
        object.SetTag(it->get<std::string>());
      else
        Fail(scope, Child(pointer, "tag"), "expected a string");
    }
    if (auto it = node.find("active"); it != node.end()) {
      if (it->is_boolean())
        SetActive(object, it->get<bool>());
      else
        Fail(scope, Child(pointer, "active"), "expected true or false");
    }
    Transform& transform = object.transform();
    // One row per vector key, so all three share the same reading and range check. If a row fails,
    // its setter is not called and the transform keeps the value it had.
    const struct {
      const char* key;
      void (Transform::*set)(Vec3);
      const char* expected;
      NumberRange range;
    } kVectors[] = {
        {"position", &Transform::SetLocalPosition, "expected [x, y, z]", kWorldCoordinate},
        {"rotation", &Transform::SetLocalEulerAngles, "expected [x, y, z] (Euler angles in degrees)", {}},
        {"scale", &Transform::SetLocalScale, "expected [x, y, z]", kScaleFactor},
    };
    for (const auto& [key, set, expected, range] : kVectors) {
      auto it = node.find(key);
      if (it == node.end()) continue;
      float v[3];
      if (!ReadFloats(*it, 3, 3, v))
        Fail(scope, Child(pointer, key), expected);
      else if (InRange(v, 3, 0, range, Child(pointer, key), scope))
        (transform.*set)(Vec3(v[0], v[1], v[2]));
    }
    if (auto it = node.find("components"); it != node.end()) {
      std::string componentsPointer = Child(pointer, "components");
      if (!it->is_object()) {
        Fail(scope, componentsPointer, "expected an object");
      } else {
        // Every component first, then their values: a reference to this
        // object's template (from a field of its own root) finds the root's
        // components already there.
        struct Pending {
          Component* component;
          const json* values;
          std::string pointer;
          bool fresh;
        };
        std::vector<Pending> filled;
        // A json object iterates in key order and not in file order, so components are added
        // alphabetically by type name. FirstComponentOf depends on that order.
        for (const auto& [typeName, values] : it->items()) {
          std::string cp = Child(componentsPointer, typeName);
          const TypeInfo* type = db.Types().Find(typeName);
          if (!type) {
            Fail(scope, cp, "unknown component type " + Quoted(typeName));
            continue;
          }
          // A component type without createComponent cannot be instantiated, so it gets the same
          // message as a type of another category.
          if (type->category != TypeCategory::Component || !type->createComponent) {
            Fail(scope, cp, Quoted(typeName) + " is not a component type");
            continue;
          }
          // Matched by exact type and not with IsA: naming a base type does not override a derived
          // component of the template but adds a component of its own.
          Component* component = nullptr;
          if (isInstance)  // an override of the template's own component
            for (const auto& c : object.Components())
              if (&c->Type() == type) {
                component = c.get();
                break;
              }
          // Only a new component must bring all its required fields. An override may name a single
          // field, because the template has already supplied the others.
          bool fresh = component == nullptr;
          if (!component) component = object.AddComponent(*type);
          filled.push_back(Pending{component, &values, std::move(cp), fresh});
        }
        for (const Pending& p : filled) FillComponent(*p.component, *p.values, p.pointer, scope, p.fresh);
        // A new tag may break a rule of a component this node leaves alone;
        // otherwise only the components it set are asked again.
        if (node.contains("tag"))
          ReportComponentProblems(object, componentsPointer, scope);
        else
          for (const Pending& p : filled) ReportProblems(p.component->Problems(), p.pointer, scope);
      }
    } else if (node.contains("tag")) {
      // The node lists no components of its own here, so the message may point below a
      // "components" key that its document does not have; it names the component on the object
      // that the new tag upset.
      ReportComponentProblems(object, Child(pointer, "components"), scope);
    }
    // Children come after the node's own components and after any children a template brought.
    // References to them work from anywhere in the scope, since paths are resolved later.
    if (auto it = node.find("children"); it != node.end()) {
      std::string childrenPointer = Child(pointer, "children");
      if (!it->is_array()) {
        Fail(scope, childrenPointer, "expected an array");
      } else {
        for (std::size_t i = 0; i < it->size(); ++i)
          BuildNode((*it)[i], Child(childrenPointer, i), &object, scope, nullptr);
      }
    }
  }

  // Problems() of an asset as a whole ("/field: message") at their place below pointer.
  void ReportProblems(const std::vector<std::string>& problems, const std::string& pointer, const Scope& scope) {
    // "/clip: unknown" reported for "/objects/0/components/Panel" becomes the message "unknown" at
    // "/objects/0/components/Panel/clip". A problem without ": " is placed at the pointer itself.
    for (const std::string& problem : problems) {
      const std::size_t colon = problem.find(": ");
      if (colon == std::string::npos)
        Fail(scope, pointer, problem);
      else
        Fail(scope, pointer + problem.substr(0, colon), problem.substr(colon + 2));
    }
  }

  void ReportComponentProblems(const GameObject& object, const std::string& componentsPointer, const Scope& scope) {
    for (const auto& c : object.Components())
      if (std::vector<std::string> problems = c->Problems(); !problems.empty())
        ReportProblems(problems, Child(componentsPointer, c->Type().name), scope);
  }

  // "enabled" is handled here because it is set through the component and not through a reflected
  // field; passing it on as the reserved key stops FillFields from treating it as an unknown one.
  void FillComponent(Component& component, const json& values, const std::string& pointer, Scope& scope, bool fresh) {
    if (!values.is_object()) return Fail(scope, pointer, "expected an object");
    if (auto it = values.find("enabled"); it != values.end()) {
      if (it->is_boolean())
        component.SetEnabled(it->get<bool>());
      else
        Fail(scope, Child(pointer, "enabled"), "expected true or false");
    }
    // A void* may only be turned back into the pointer type it was made from, so the conversion to
    // Component* is spelled out. Field accessors that get this owner must start from the same
    // type.
    void* owner = static_cast<Component*>(&component);
    FillFields(component.Type(), owner, values, pointer, scope, fresh, "enabled");
  }

  // inherited: flags of the field that holds this record (a secret record's
  // fields are secrets too).
  void FillFields(const TypeInfo& type, void* owner, const json& values, const std::string& pointer, Scope& scope,
                  bool checkRequired, std::string_view reservedKey, std::uint32_t inherited = 0) {
    // A bad key is reported and passed over, and the remaining fields are still set.
    for (const auto& [key, value] : values.items()) {
      if (!reservedKey.empty() && key == reservedKey) continue;
      const FieldInfo* field = type.FindField(key);
      if (!field) {
        Fail(scope, Child(pointer, key), "unknown field " + Quoted(key));
      } else if (!field->Serialized()) {
        Fail(scope, Child(pointer, key), Quoted(key) + " is runtime state, not an authored field");
      } else {
        SetValue(*field->type, field->address(owner), value, Child(pointer, key), scope, field->flags | inherited,
                 field->range);
      }
    }
    // Presence is judged by the key alone: a required field with a value of the wrong type has
    // been reported above and does not count as missing as well.
    if (!checkRequired) return;
    for (const FieldInfo& f : type.fields)
      if (f.Required() && f.Serialized() && !values.contains(f.name))
        Fail(scope, pointer, "missing required field " + Quoted(f.name));
  }

  // --- values -------------------------------------------------------------------

  // Whether every component of a vector is within range; the first that is
  // not fails at its own place (/position/0).
  bool InRange(const float* v, std::size_t count, std::uint32_t flags, const NumberRange& range,
               const std::string& pointer, Scope& scope) {
    for (std::size_t i = 0; i < count; ++i)
      if (std::string problem = OutOfRange(v[i], false, flags, range); !problem.empty()) {
        Fail(scope, Child(pointer, i), problem);
        return false;
      }
    return true;
  }

  // The casts below are unchecked, so value must point at storage of the type that type.kind
  // names. A refused plain value leaves the field untouched, while a list or record may end up
  // partly filled. Lists and records come back here for their contents.
  void SetValue(const ValueType& type, void* value, const json& j, const std::string& pointer, Scope& scope,
                std::uint32_t flags, const NumberRange& range) {
    // Values share the level counter with objects: a field of an object on level 5 is on level 6,
    // and the elements of its list are on level 7.
    DepthGuard guard(depth, deepest);
    if (guard.TooDeep()) return Fail(scope, pointer, "value nested too deeply");
    float f[4];
    switch (type.kind) {
      case ValueKind::Bool:
        if (!j.is_boolean()) return Fail(scope, pointer, "expected true or false");
        *static_cast<bool*>(value) = j.get<bool>();
        return;
      case ValueKind::Int: {
        long long n = 0;
        // Asked first because is_number_integer is also true for unsigned values, and one above
        // the signed range would wrap: 18446744073709551615 read as a long long is -1.
        if (j.is_number_unsigned()) {
          auto u = j.get<unsigned long long>();
          if (u > static_cast<unsigned long long>(INT_MAX)) return Fail(scope, pointer, "integer out of range");
          n = static_cast<long long>(u);
        } else if (j.is_number_integer()) {
          n = j.get<long long>();
        } else if (j.is_number_float()) {
          // A whole number written as a float is accepted: 3.0 is 3, while 3.5 is refused. The
          // limits are tested before the cast, which is undefined for a double that does not fit.
          double d = j.get<double>();
          if (!std::isfinite(d) || d != std::floor(d)) return Fail(scope, pointer, "expected an integer");
          if (d < INT_MIN || d > INT_MAX) return Fail(scope, pointer, "integer out of range");
          n = static_cast<long long>(d);
        } else {
          return Fail(scope, pointer, "expected an integer");
        }
        // Still needed for the signed branch, where -3000000000 fits a long long but not an int.
        if (n < INT_MIN || n > INT_MAX) return Fail(scope, pointer, "integer out of range");
        if (std::string problem = OutOfRange(static_cast<double>(n), true, flags, range); !problem.empty())
          return Fail(scope, pointer, problem);
        *static_cast<int*>(value) = static_cast<int>(n);
        return;
      }
      case ValueKind::Float: {
        if (!j.is_number()) return Fail(scope, pointer, "expected a number");
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return Fail(scope, pointer, "number out of range");
        // The range is tested on the float that will be stored. For a positive field, 1e-60 is
        // greater than 0 as a double but becomes 0 as a float, so it is refused.
        if (std::string problem = OutOfRange(static_cast<float>(d), false, flags, range); !problem.empty())
          return Fail(scope, pointer, problem);
        *static_cast<float*>(value) = static_cast<float>(d);
        return;
      }
      case ValueKind::String: {
        if (!j.is_string()) return Fail(scope, pointer, "expected a string");
        std::string s = j.get<std::string>();
        // The name only has to belong to a known scene; the field keeps the string.
        if ((flags & kSceneName) && !db.HasScene(s)) return Fail(scope, pointer, "unknown scene " + Shown(s, flags));
        *static_cast<std::string*>(value) = std::move(s);
        return;
      }
      case ValueKind::Vec2:
        if (!ReadFloats(j, 2, 2, f)) return Fail(scope, pointer, "expected [x, y]");
        if (!InRange(f, 2, flags, range, pointer, scope)) return;
        *static_cast<Vec2*>(value) = Vec2(f[0], f[1]);
        return;
      case ValueKind::Vec3:
        if (!ReadFloats(j, 3, 3, f)) return Fail(scope, pointer, "expected [x, y, z]");
        if (!InRange(f, 3, flags, range, pointer, scope)) return;
        *static_cast<Vec3*>(value) = Vec3(f[0], f[1], f[2]);
        return;
      case ValueKind::Color:
        // Set beforehand because ReadFloats leaves the fourth element alone when only three are
        // given, so [1, 0, 0] is opaque red.
        f[3] = 1;
        if (!ReadFloats(j, 3, 4, f)) return Fail(scope, pointer, "expected [r, g, b] or [r, g, b, a]");
        *static_cast<Color*>(value) = Color(f[0], f[1], f[2], f[3]);
        return;
      case ValueKind::Quat:
        // The number of elements selects the form. A quaternion need not have unit length, [0, 0,
        // 0, 2] is stored as [0, 0, 0, 1], but four zeros have no direction to normalise and are
        // refused.
        if (ReadFloats(j, 3, 3, f)) {
          *static_cast<Quat*>(value) = Quat::Euler(f[0], f[1], f[2]);
        } else if (ReadFloats(j, 4, 4, f) && (f[0] != 0 || f[1] != 0 || f[2] != 0 || f[3] != 0)) {
          *static_cast<Quat*>(value) = Quat(f[0], f[1], f[2], f[3]).Normalized();
        } else {
          Fail(scope, pointer, "expected [x, y, z] (Euler angles in degrees) or a quaternion [x, y, z, w]");
        }
        return;
      case ValueKind::Enum: {
        // The list for the message grows during the search, so it is complete exactly when no
        // entry matched.
        std::string names;
        for (const EnumEntry& e : type.enumEntries) {
          if (j.is_string() && j.get_ref<const std::string&>() == e.name) {
            type.setEnum(value, e.value);
            return;
          }
          if (!names.empty()) names += ", ";
          names += e.name;
        }
        if (j.is_string())
          return Fail(scope, pointer,
                      "unknown value " + Shown(j.get_ref<const std::string&>(), flags) + ", expected one of " + names);
        return Fail(scope, pointer, "expected one of " + names);
      }
      case ValueKind::ObjectRef:
      case ValueKind::ComponentRef:
        if (j.is_null()) {
          static_cast<RefBase*>(value)->handle = ObjectHandle{};
          return;
        }
        if (!j.is_string()) return Fail(scope, pointer, "expected an object path or null");
        // Tested after null, so a resource may still state an empty reference explicitly.
        if (scope.kind == ScopeKind::Resource) return Fail(scope, pointer, "a resource cannot refer to scene objects");
        // Cleared before the path is queued: if the path does not resolve, an override leaves the
        // field empty and not pointing at the template's target.
        static_cast<RefBase*>(value)->handle = ObjectHandle{};
        scope.pending.push_back(Scope::Pending{value, &type, j.get<std::string>(), pointer, flags});
        return;
      case ValueKind::Template:
        return SetTemplate(type, value, j, pointer, scope, flags);
      case ValueKind::Resource:
        return SetResource(type, value, j, pointer, scope, flags);
      case ValueKind::List: {
        if (!j.is_array()) return Fail(scope, pointer, "expected an array");
        if ((flags & kNonEmpty) && j.empty()) return Fail(scope, pointer, "expected at least one element");
        type.resize(value, 0);  // fresh elements: an override replaces the whole list
        // The final size is set before any element is filled, since references inside the elements
        // queue their addresses for Resolve and growing the list later could move them. The
        // elements take over the list's flags and range, so a range on a list limits each number
        // in it.
        type.resize(value, j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
          SetValue(*type.element, type.at(value, i), j[i], Child(pointer, i), scope, flags, range);
        return;
      }
      case ValueKind::Record:
        if (!j.is_object()) return Fail(scope, pointer, "expected an object");
        // Required fields are always checked here, even inside an override, so an overridden
        // record must state them again. Of the flags only kSecret passes down to its fields.
        FillFields(*type.target(), value, j, pointer, scope, true, {}, flags & kSecret);
        return;
    }
  }

  void SetTemplate(const ValueType& type, void* value, const json& j, const std::string& pointer, Scope& scope,
                   std::uint32_t flags) {
    // Every TemplateRef<T> is one GameObject pointer.
    auto* ref = static_cast<TemplateRef<GameObject>*>(value);
    if (j.is_null()) {
      ref->root = nullptr;
      return;
    }
    if (!j.is_string()) return Fail(scope, pointer, "expected a template name or null");
    const std::string& name = j.get_ref<const std::string&>();
    // Has to come before EnsureTemplate, which may start building the template inside this call.
    if (TooManyLoading(store.templates, name))
      return Fail(scope, pointer, "template " + Shown(name, flags) + " is reached through more than " +
                                      std::to_string(kMaxLoading) + " templates and resources that refer on");
    TemplateEntry* entry = EnsureTemplate(db, store, name);
    if (!entry) return Fail(scope, pointer, "unknown template " + Shown(name, flags));
    if (entry->state == LoadState::Failed) {
      errors.insert(errors.end(), entry->errors.begin(), entry->errors.end());
      return;
    }
    // Without a target type, a template with any root will do.
    const TypeInfo* target = type.target ? type.target() : nullptr;
    // The template may be the one being built, when a field of its root refers to it. The check
    // works then because ApplyProperties adds all of a node's components before it fills the
    // first.
    if (target && !FirstComponentOf(entry->tmpl->Root(), *target))
      return Fail(scope, pointer, "template " + Shown(name, flags) + " has no " + target->name + " on its root");
    // The field gets the address of the template's own root; no copy is made here.
    ref->root = &entry->tmpl->Root();
  }

  void SetResource(const ValueType& type, void* value, const json& j, const std::string& pointer, Scope& scope,
                   std::uint32_t flags) {
    // Every ResourceRef<T> is one T*, and T's Resource base sits at its start.
    auto* slot = static_cast<Resource**>(value);
    if (j.is_null()) {
      *slot = nullptr;
      return;
    }
    if (!j.is_string()) return Fail(scope, pointer, "expected a resource name or null");
    const std::string& name = j.get_ref<const std::string&>();
    if (TooManyLoading(store.resources, name))
      return Fail(scope, pointer, "resource " + Shown(name, flags) + " is reached through more than " +
                                      std::to_string(kMaxLoading) + " templates and resources that refer on");
    ResourceEntry* entry = EnsureResource(db, store, name);
    if (!entry) return Fail(scope, pointer, "unknown resource " + Shown(name, flags));
    // As with templates, the messages of the failed resource are passed on and the field keeps the
    // value it had.
    if (entry->state == LoadState::Failed || !entry->resource) {
      errors.insert(errors.end(), entry->errors.begin(), entry->errors.end());
      return;
    }
    const TypeInfo& target = *type.target();
    // A resource of a derived type is accepted too.
    if (!entry->resource->Type().IsA(target))
      return Fail(scope, pointer,
                  "resource " + Shown(name, flags) + " is a " + entry->resource->Type().name + ", not a " + target.name);
    *slot = entry->resource.get();
  }

  // A reference to an asset not built yet builds it here, inside this build:
  // a chain of references is a chain of calls, so its length is bounded.
  template <class Entries>
  bool TooManyLoading(const Entries& entries, const std::string& name) const {
    // At the limit, an asset that is past its Parsed state is still accepted, because using it
    // starts no further build. One that is only parsed, or not in the store yet, could start one
    // and is refused.
    if (store.loading < kMaxLoading) return false;
    auto it = entries.find(name);
    return it == entries.end() || it->second->state == LoadState::Parsed;
  }

  // --- references -----------------------------------------------------------------

  GameObject* FindPath(const Scope& scope, std::string_view path) const {
    std::vector<std::string_view> segments;
    GameObject* current = nullptr;
    // In a template, "A/B" and "./A/B" are the same path below the copy's root. In a scene, "A/B"
    // looks for A among the top-level objects, where the first of several with that name is taken,
    // and then for B from its transform.
    if (scope.kind == ScopeKind::Template) {
      current = scope.root;
      if (path == ".") return current;
      if (path.starts_with("./")) path.remove_prefix(2);
    }
    std::size_t start = 0;
    while (true) {
      std::size_t slash = path.find('/', start);
      std::string_view segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
      // Refuses an empty path, a leading or trailing slash and a doubled one: "A//B" finds
      // nothing.
      if (segment.empty()) return nullptr;
      if (!current) {
        for (GameObject* r : scope.roots)
          if (r->Name() == segment) {
            current = r;
            break;
          }
      } else {
        Transform* child = current->transform().Find(segment);
        current = child ? &child->gameObject() : nullptr;
      }
      if (!current) return nullptr;
      if (slash == std::string_view::npos) return current;
      start = slash + 1;
    }
  }

  void Resolve(Scope& scope) {
    // Fields whose path or component is not found stay empty, as SetValue left them, and the
    // remaining ones are still resolved.
    for (const Scope::Pending& p : scope.pending) {
      GameObject* object = FindPath(scope, p.path);
      if (!object) {
        Fail(scope, p.pointer, "no object " + Shown(p.path, p.flags));
        continue;
      }
      auto* ref = static_cast<RefBase*>(p.value);
      if (p.type->kind == ValueKind::ObjectRef) {
        ref->handle = object->Handle();
        continue;
      }
      const TypeInfo& target = *p.type->target();
      Component* found = FirstComponentOf(*object, target);
      if (!found) {
        Fail(scope, p.pointer, "object " + Shown(p.path, p.flags) + " has no " + target.name);
        continue;
      }
      ref->handle = found->Handle();
    }
    scope.pending.clear();
  }

  template <typename Fn>
  void Guarded(const std::string& file, Fn&& fn) {
    // An exception from anywhere in the build becomes one message for the whole file, with an
    // empty pointer because the place is not known. Messages collected before it are kept, and so
    // are the objects already made.
    try {
      fn();
    } catch (const std::exception& e) {
      errors.push_back(AssetError::Format(file, "", std::string("cannot be loaded: ") + e.what()));
    }
  }
};

Builder::Builder(AssetDatabase& db, AssetStore& store, World* world, Template* tmpl, std::vector<std::string>& errors)
    : impl_(std::make_unique<Impl>(db, store, world, tmpl, errors)) {}

// Defined here because the unique_ptr can only delete Impl where that type is complete.
Builder::~Builder() = default;

void Builder::BuildScene(const nlohmann::json& doc, const std::string& file) {
  Impl& b = *impl_;
  b.Guarded(file, [&] {
    // One scope serves the whole scene, and Resolve runs after the loop, so the first object may
    // refer to the last.
    Scope scope;
    scope.kind = ScopeKind::Scene;
    scope.file = file;
    if (!doc.is_object()) return b.Fail(scope, "", "expected an object with an \"objects\" list");
    for (const auto& [key, value] : doc.items())
      if (key != "objects") b.Fail(scope, Child("", key), "unknown key " + Quoted(key));
    auto it = doc.find("objects");
    if (it == doc.end()) return b.Fail(scope, "", "missing \"objects\"");
    if (!it->is_array()) return b.Fail(scope, "/objects", "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) b.BuildNode((*it)[i], Child("/objects", i), nullptr, scope, nullptr);
    b.Resolve(scope);
  });
}

void Builder::BuildTemplate(const nlohmann::json& doc, const std::string& file, GameObject& root) {
  Impl& b = *impl_;
  b.Guarded(file, [&] {
    Scope scope;
    scope.kind = ScopeKind::Template;
    scope.file = file;
    scope.root = &root;
    // The caller has already made the root, so the top node is built into it and does not count
    // towards Objects().
    b.BuildNode(doc, "", nullptr, scope, &root);
    b.Resolve(scope);
  });
}

void Builder::FillResource(const nlohmann::json& doc, const std::string& file, Resource& resource,
                           const TypeInfo& type) {
  Impl& b = *impl_;
  b.Guarded(file, [&] {
    Scope scope;
    scope.kind = ScopeKind::Resource;
    scope.file = file;
    void* owner = &resource;
    // The error list may already hold messages from elsewhere, so success is judged by whether it
    // grew and not by whether it is empty.
    const std::size_t before = b.errors.size();
    // "type" is reserved because it says which resource type the document describes and is not one
    // of that type's fields.
    b.FillFields(type, owner, doc, "", scope, true, "type");
    // Refused values are left at their defaults: the resource as a whole is
    // judged only when every field loaded, so no second message follows from them.
    if (b.errors.size() == before) b.ReportProblems(resource.Problems(), "", scope);
  });
}

int Builder::Deepest() const { return impl_->deepest; }
int Builder::Objects() const { return impl_->objects; }

// Applies the noted active flags. A template build notes none, so this does nothing there, and a
// second call does nothing either because the lists are cleared at the end.
void Builder::Finish() {
  Impl& b = *impl_;
  // Inner objects first (their parents are still off, so nothing wakes),
  // then the top-level objects in scene order: each wakes its tree.
  for (auto& [ref, active] : b.created)
    if (GameObject* o = ref.Get(); o && o->transform().Parent()) o->SetActive(active);
  for (auto& [ref, active] : b.created)
    if (GameObject* o = ref.Get(); o && !o->transform().Parent()) o->SetActive(active);
  b.created.clear();
  b.createdIndex.clear();
}

}  // namespace lh::detail
