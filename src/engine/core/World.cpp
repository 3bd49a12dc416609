#include "engine/core/World.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace lh {
namespace {

constexpr int kMaxFixedStepsPerFrame = 10;  // a long frame drops the backlog beyond this
constexpr double kFixedStepEpsilon = 1e-9;

const std::vector<GameObject*>& EmptyObjectList() {
  static const std::vector<GameObject*> empty;
  return empty;
}

void EraseValue(std::vector<Transform*>& v, Transform* t) {
  auto it = std::find(v.begin(), v.end(), t);
  if (it != v.end()) v.erase(it);
}

void NullOut(std::vector<Component*>& v, const Component* c) {
  for (Component*& entry : v)
    if (entry == c) entry = nullptr;
}

std::uint64_t Key(ObjectHandle h) { return (std::uint64_t{h.index} << 32) | h.generation; }

using HandleMap = std::unordered_map<std::uint64_t, ObjectHandle>;

void RemapValue(const ValueType& type, void* value, const HandleMap& map) {
  switch (type.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
      auto* ref = static_cast<RefBase*>(value);
      if (auto it = map.find(Key(ref->handle)); it != map.end()) ref->handle = it->second;
      break;
    }
    case ValueKind::List: {
      std::size_t n = type.size(value);
      for (std::size_t i = 0; i < n; ++i) RemapValue(*type.element, type.at(value, i), map);
      break;
    }
    case ValueKind::Record:
      for (const FieldInfo& f : type.target()->fields) RemapValue(*f.type, f.address(value), map);
      break;
    default:
      break;
  }
}

}  // namespace

Component* CorrespondingComponentOf(const Component& original, GameObject& copyRoot) {
  const auto& from = original.gameObject().Components();
  for (std::size_t i = 0; i < from.size(); ++i)
    if (from[i].get() == &original) return i < copyRoot.Components().size() ? copyRoot.Components()[i].get() : nullptr;
  return nullptr;
}

World::World(std::uint64_t seed) : random_(seed) {}

World::~World() { Clear(); }

void World::SetTimeScale(float scale) {
  scale = std::max(0.0f, scale);
  time_.timeScale = scale;
  Trace("time_scale", {{"value", static_cast<double>(scale)}});
}

void World::SetFixedDeltaTime(float seconds) {
  if (seconds > 0) time_.fixedDeltaTime = seconds;
}

// --- the frame -----------------------------------------------------------------

void World::Step(float realDeltaTime) {
  realDeltaTime = std::max(0.0f, realDeltaTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = realDeltaTime;
  time_.deltaTime = realDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.timeSinceLevelLoad += time_.deltaTime;
  time_.realtimeSinceStartup += realDeltaTime;

  for (WorldSystem* s : systems_) s->BeginFrame(*this);
  RunStarts();

  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  const float frameDelta = time_.deltaTime;
  while (fixedAccumulator_ + kFixedStepEpsilon >= time_.fixedDeltaTime) {
    if (steps == kMaxFixedStepsPerFrame) {
      fixedAccumulator_ = 0;
      break;
    }
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    RunHook<kHookFixedUpdate>();
    for (WorldSystem* s : systems_) s->FixedStep(*this, time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
  }

  RunHook<kHookUpdate>();
  for (WorldSystem* s : systems_) s->AfterUpdate(*this, time_.deltaTime);
  ResumeRoutines(false);
  RunHook<kHookLateUpdate>();
  for (WorldSystem* s : systems_) s->Render(*this);
  ResumeRoutines(true);
  ProcessDestroys();
  for (WorldSystem* s : systems_) s->EndFrame(*this);
  if (hasPendingScene_) LoadPendingScene();
}

void World::RunStarts() {
  while (!startQueue_.empty()) {
    startBatch_.swap(startQueue_);
    auto byOrder = [](const Component* a, const Component* b) {
      int oa = a ? a->type_->startOrder : 0, ob = b ? b->type_->startOrder : 0;
      return oa < ob;
    };
    // Usually in order already; the stable sort's buffer is only asked for when not.
    if (!std::is_sorted(startBatch_.begin(), startBatch_.end(), byOrder))
      std::stable_sort(startBatch_.begin(), startBatch_.end(), byOrder);
    for (std::size_t i = 0; i < startBatch_.size(); ++i) {
      Component* c = startBatch_[i];
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->IsActiveAndEnabled()) continue;
      c->started_ = true;
      c->Start();
    }
    startBatch_.clear();
  }
}

template <std::uint32_t Hook>
void World::RunHook() {
  std::vector<Component*>& list = Hook == kHookUpdate       ? updaters_
                                  : Hook == kHookLateUpdate ? lateUpdaters_
                                                            : fixedUpdaters_;
  // By index: hooks may add components (appended, not started yet) or destroy
  // them (their entries become null).
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
    if constexpr (Hook == kHookUpdate) c->Update();
    if constexpr (Hook == kHookLateUpdate) c->LateUpdate();
    if constexpr (Hook == kHookFixedUpdate) c->FixedUpdate();
  }
}

// --- objects -------------------------------------------------------------------

GameObject* World::NewObject(std::string name, Transform* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), this, nextId_++));
  GameObject* o = object.get();
  objects_.push_back(std::move(object));
  ++liveObjects_;
  TagList& tag = tags_[o->tag_];
  tag.all.push_back(o);
  tag.dirty = true;
  if (parent) {
    if (parent->gameObject().GetWorld() != this) throw std::invalid_argument("parent belongs to another world");
    o->transform_.parent_ = parent;
    parent->children_.push_back(&o->transform_);
    o->activeInHierarchy_ = parent->gameObject().ActiveInHierarchy();
  } else {
    roots_.push_back(&o->transform_);
  }
  return o;
}

GameObject* World::CreateObject(std::string name, Transform* parent) { return NewObject(std::move(name), parent); }

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateTree(original, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  return InstantiateTree(original, parent, &position, &rotation);
}

GameObject* World::InstantiateTree(const GameObject& original, Transform* parent, const Vec3* position,
                                   const Quat* rotation) {
  HandleMap map;
  std::vector<std::pair<const GameObject*, GameObject*>> pairs;

  // Copy the tree with every copy inactive, so no hook runs while the copy is
  // half made; activation at the end runs Awake and OnEnable in hierarchy order.
  auto copyTree = [&](auto& self, const GameObject& from, Transform* into) -> GameObject* {
    GameObject* to = NewObject(from.Name(), into);
    to->activeInHierarchy_ = false;
    to->activeSelf_ = from.ActiveSelf();
    if (from.Tag() != to->Tag()) to->SetTag(from.Tag());
    to->transform_.localPosition_ = from.transform().localPosition_;
    to->transform_.localRotation_ = from.transform().localRotation_;
    to->transform_.localScale_ = from.transform().localScale_;
    map.emplace(Key(from.Handle()), to->Handle());
    pairs.emplace_back(&from, to);
    for (const auto& fc : from.Components()) {
      const TypeInfo& type = fc->Type();
      if (!type.createComponent) throw std::logic_error("component type cannot be copied: " + type.name);
      Component* tc = to->Attach(type.createComponent(), type);
      tc->enabled_ = fc->enabled_;
      map.emplace(Key(fc->Handle()), tc->Handle());
    }
    for (const Transform* child : from.transform().Children()) self(self, child->gameObject(), &to->transform_);
    return to;
  };
  GameObject* root = copyTree(copyTree, original, parent);
  root->SetName(original.Name() + "(Clone)");

  // Field values, with references into the original tree turned into
  // references into the copy.
  for (auto& [from, to] : pairs) {
    for (std::size_t i = 0; i < from->Components().size(); ++i) {
      Component* src = from->Components()[i].get();
      Component* dst = to->Components()[i].get();
      for (const FieldInfo& f : src->Type().fields) {
        if (!f.Serialized()) continue;
        void* value = f.address(dst);
        f.type->copy(value, f.address(src));
        RemapValue(*f.type, value, map);
      }
    }
  }

  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  root->UpdateActiveInHierarchy();
  return root;
}

void World::ComponentAttached(Component& c) {
  std::uint32_t hooks = c.type_->hooks;
  if (hooks & kHookUpdate) updaters_.push_back(&c);
  if (hooks & kHookLateUpdate) lateUpdaters_.push_back(&c);
  if (hooks & kHookFixedUpdate) fixedUpdaters_.push_back(&c);
}

void World::Activated(GameObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
      if (!o.activeInHierarchy_) return;
    }
    if (c.enabled_) EnableComponent(c);
    if (!o.activeInHierarchy_) return;
  }
}

void World::Deactivated(GameObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.awoken_ && c.enabled_) c.OnDisable();
  }
}

void World::EnableComponent(Component& c) {
  c.OnEnable();
  QueueStart(c);
}

void World::DisableComponent(Component& c) { c.OnDisable(); }

void World::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

// --- tags ----------------------------------------------------------------------

void World::TagChanged(GameObject& o, const std::string& oldTag) {
  if (auto it = tags_.find(oldTag); it != tags_.end()) {
    auto& all = it->second.all;
    all.erase(std::find(all.begin(), all.end(), &o));
    it->second.dirty = true;
  }
  TagList& now = tags_[o.tag_];
  auto pos = std::lower_bound(now.all.begin(), now.all.end(), &o,
                              [](const GameObject* a, const GameObject* b) { return a->id_ < b->id_; });
  now.all.insert(pos, &o);
  now.dirty = true;
}

void World::MarkTagDirty(const GameObject& o) {
  if (auto it = tags_.find(o.tag_); it != tags_.end()) it->second.dirty = true;
}

void World::RemoveFromTag(GameObject& o) {
  if (auto it = tags_.find(o.tag_); it != tags_.end()) {
    auto& all = it->second.all;
    if (auto pos = std::find(all.begin(), all.end(), &o); pos != all.end()) all.erase(pos);
    it->second.dirty = true;
  }
}

const std::vector<GameObject*>& World::FindGameObjectsWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return EmptyObjectList();
  TagList& list = it->second;
  if (list.dirty) {
    list.active.clear();
    for (GameObject* o : list.all)
      if (o->activeInHierarchy_) list.active.push_back(o);
    list.dirty = false;
  }
  return list.active;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  const auto& list = FindGameObjectsWithTag(tag);
  out.assign(list.begin(), list.end());
}

GameObject* World::FindWithTag(std::string_view tag) const {
  const auto& list = FindGameObjectsWithTag(tag);
  return list.empty() ? nullptr : list.front();
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

// --- destroying ----------------------------------------------------------------

void World::Destroy(GameObject* object, float delay) {
  if (!object || object->world_ != this) return;
  if (delay > 0) {
    delayedDestroys_.push_back({time_.time + delay, object->Handle()});
    return;
  }
  if (object->destroyQueued_) return;
  object->destroyQueued_ = true;
  destroyQueue_.push_back(object->Handle());
}

void World::Destroy(Component* component, float delay) {
  if (!component || !component->InWorld() || &component->world() != this) return;
  if (delay > 0) {
    delayedDestroys_.push_back({time_.time + delay, component->Handle()});
    return;
  }
  if (component->destroyQueued_) return;
  component->destroyQueued_ = true;
  componentDestroyQueue_.push_back(component->Handle());
}

void World::DestroyImmediate(GameObject* object) {
  if (!object || object->world_ != this || object->dying_) return;
  DestroyTree(*object);
}

void World::DestroyImmediate(Component* component) {
  if (!component || !component->InWorld() || &component->world() != this) return;
  DestroyComponentNow(*component);
}

void World::DestroyTree(GameObject& root) {
  // Mark the whole tree first: hooks below must not destroy parts of it again.
  std::vector<GameObject*> tree;
  auto collect = [&](auto& self, GameObject& o) -> void {
    o.dying_ = true;
    tree.push_back(&o);
    for (Transform* child : o.transform_.children_) self(self, child->gameObject());
  };
  collect(collect, root);

  for (GameObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awoken_ && c.enabled_ && o->activeInHierarchy_) c.OnDisable();
    }
  }
  for (GameObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awoken_) c.OnDestroy();
    }
  }
  for (GameObject* o : tree)
    for (WorldSystem* s : systems_) s->ObjectDestroyed(*this, *o);

  if (root.transform_.parent_)
    root.transform_.Detach();
  else
    RemoveRoot(root.transform_);

  // Children before parents, so no object is deleted while a live one lists it.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) DeleteTree(**it);
}

void World::DeleteTree(GameObject& o) {
  for (const auto& c : o.components_) {
    StopRoutinesOf(*c);
    NullOut(updaters_, c.get());
    NullOut(lateUpdaters_, c.get());
    NullOut(fixedUpdaters_, c.get());
    if (c->startQueued_) {
      NullOut(startQueue_, c.get());
      NullOut(startBatch_, c.get());
    }
  }
  hookListsDirty_ = true;
  RemoveFromTag(o);
  o.transform_.children_.clear();
  for (auto& slot : objects_) {
    if (slot.get() == &o) {
      slot.reset();
      ++deadObjects_;
      break;
    }
  }
  --liveObjects_;
}

void World::DestroyComponentNow(Component& c) {
  GameObject& o = c.gameObject();
  if (c.awoken_ && c.enabled_ && o.activeInHierarchy_) c.OnDisable();
  if (c.awoken_) c.OnDestroy();
  StopRoutinesOf(c);
  NullOut(updaters_, &c);
  NullOut(lateUpdaters_, &c);
  NullOut(fixedUpdaters_, &c);
  if (c.startQueued_) {
    NullOut(startQueue_, &c);
    NullOut(startBatch_, &c);
  }
  hookListsDirty_ = true;
  auto& list = o.components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      list.erase(it);
      break;
    }
  }
}

void World::ProcessDestroys() {
  if (!delayedDestroys_.empty()) {
    std::erase_if(delayedDestroys_, [this](const DelayedDestroy& d) {
      if (time_.time + kFixedStepEpsilon < d.at) return false;
      Object* target = Object::Lookup(d.target);
      if (auto* o = dynamic_cast<GameObject*>(target)) Destroy(o);
      if (auto* c = dynamic_cast<Component*>(target)) Destroy(c);
      return true;
    });
  }
  // Hooks run by a destroy may queue more; keep going until none is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    destroyScratch_.clear();
    destroyScratch_.swap(componentDestroyQueue_);
    for (ObjectHandle h : destroyScratch_)
      if (auto* c = static_cast<Component*>(Object::Lookup(h))) DestroyComponentNow(*c);
    destroyScratch_.clear();
    destroyScratch_.swap(destroyQueue_);
    for (ObjectHandle h : destroyScratch_)
      if (auto* o = static_cast<GameObject*>(Object::Lookup(h)); o && !o->dying_) DestroyTree(*o);
    destroyScratch_.clear();
  }
  if (hookListsDirty_) {
    auto isNull = [](const Component* c) { return c == nullptr; };
    std::erase_if(updaters_, isNull);
    std::erase_if(lateUpdaters_, isNull);
    std::erase_if(fixedUpdaters_, isNull);
    hookListsDirty_ = false;
  }
  if (deadObjects_ > 64 && deadObjects_ * 2 > objects_.size()) {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
    deadObjects_ = 0;
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& r) { return r == nullptr; });
}

void World::RemoveRoot(Transform& t) { EraseValue(roots_, &t); }

void World::AddRoot(Transform& t, int index) {
  if (index < 0 || index >= static_cast<int>(roots_.size()))
    roots_.push_back(&t);
  else
    roots_.insert(roots_.begin() + index, &t);
}

void World::Clear() {
  while (!roots_.empty()) {
    GameObject& o = roots_.back()->gameObject();
    DestroyTree(o);
  }
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  delayedDestroys_.clear();
  startQueue_.clear();
  startBatch_.clear();
  std::erase_if(updaters_, [](const Component* c) { return c == nullptr; });
  std::erase_if(lateUpdaters_, [](const Component* c) { return c == nullptr; });
  std::erase_if(fixedUpdaters_, [](const Component* c) { return c == nullptr; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
  deadObjects_ = 0;
}

void World::LoadPendingScene() {
  hasPendingScene_ = false;
  LoadSceneNow(std::move(pendingScene_));
}

void World::LoadSceneNow(std::string name) {
  Clear();
  for (WorldSystem* s : systems_) s->SceneUnloaded(*this);
  time_.timeSinceLevelLoad = 0;
  fixedAccumulator_ = 0;
  sceneName_ = name;
  if (sceneLoader_) sceneLoader_(*this, name);
  for (WorldSystem* s : systems_) s->SceneLoaded(*this);
  Trace("scene_loaded", {{"scene", name}});
}

void World::RemoveSystem(WorldSystem* system) { std::erase(systems_, system); }

// --- routines ------------------------------------------------------------------

RoutineId World::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  std::unique_ptr<RoutineState> state;
  if (spareRoutineStates_.empty()) {
    state = std::make_unique<RoutineState>();
  } else {
    state = std::move(spareRoutineStates_.back());
    spareRoutineStates_.pop_back();
  }
  state->id = nextRoutineId_++;
  state->owner = owner.Handle();
  state->time = &time_;
  state->waitCounter = &waitCounter_;
  state->root = h;
  state->leaf = h;
  h.promise().state = state.get();
  RoutineState* raw = state.get();
  routines_.push_back(std::move(state));
  Resume(*raw);
  return raw->id;
}

void World::Resume(RoutineState& r) {
  r.running = true;
  r.wait = WaitKind::None;
  r.leaf.resume();
  r.running = false;
  auto root = Routine::Handle::from_address(r.root.address());
  std::exception_ptr error = r.done ? root.promise().exception : nullptr;
  if (r.done || r.cancelled) {
    for (std::size_t i = 0; i < routines_.size(); ++i)
      if (routines_[i].get() == &r) FreeRoutine(i);
  }
  if (error) std::rethrow_exception(error);
}

void World::FreeRoutine(std::size_t index) {
  std::unique_ptr<RoutineState> state = std::move(routines_[index]);
  state->root.destroy();
  *state = RoutineState();
  spareRoutineStates_.push_back(std::move(state));
}

void World::ResumeRoutines(bool endOfFrame) {
  const std::uint64_t seqLimit = waitCounter_;
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineState* r = routines_[i].get();
    if (!r || r->running || r->done) continue;
    bool due = false;
    switch (r->wait) {
      case WaitKind::EndOfFrame:
        due = endOfFrame && r->waitSeq <= seqLimit;
        break;
      case WaitKind::NextFrame:
        due = !endOfFrame && r->waitFrame < time_.frameCount;
        break;
      case WaitKind::GameSeconds:
        due = !endOfFrame && r->waitFrame < time_.frameCount && time_.time + kFixedStepEpsilon >= r->until;
        break;
      case WaitKind::RealSeconds:
        due = !endOfFrame && r->waitFrame < time_.frameCount &&
              time_.realtimeSinceStartup + kFixedStepEpsilon >= r->until;
        break;
      case WaitKind::None:
        break;
    }
    if (due) Resume(*r);
  }
}

void World::StopRoutine(RoutineId id) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState* r = routines_[i].get();
    if (!r || r->id != id) continue;
    if (r->running)
      r->cancelled = true;
    else
      FreeRoutine(i);
    return;
  }
}

void World::StopRoutinesOf(const Component& owner) {
  const ObjectHandle h = owner.Handle();
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState* r = routines_[i].get();
    if (!r || r->owner != h) continue;
    if (r->running)
      r->cancelled = true;
    else
      FreeRoutine(i);
  }
}

std::size_t World::RoutineCount() const {
  std::size_t n = 0;
  for (const auto& r : routines_)
    if (r && !r->done && !r->cancelled) ++n;
  return n;
}

}  // namespace lh
