/*
 * Runs the world's frame and keeps its object, tag, root and system lists consistent. Step
 * advances the clocks, then drives systems, starts, fixed steps, updates, routines and destroys in
 * a fixed order. Activation feeds the start queue that RunStarts drains, and a component's frame
 * hooks run only once it has started. The hook and start lists hold raw pointers whose entries can
 * be null, so loops over them go by index and test each entry. A scene change reuses the same
 * world: it empties it, resets the per-scene state and calls the loader.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/WorldInternal.h"

namespace lh {
namespace {

constexpr int kMaxFixedStepsPerFrame = 10;  // a long frame drops the backlog beyond this

const std::vector<GameObject*>& EmptyObjectList() {
  static const std::vector<GameObject*> empty;
  return empty;
}

void EraseValue(TransformList& v, Transform* t) {
  auto it = std::find(v.begin(), v.end(), t);
  if (it != v.end()) v.erase(it);
}

}  // namespace

World::World(std::uint64_t seed) : random_(seed) {}

// Objects go first, while the systems are still registered. Each system then forgets this world,
// so a system that outlives it does not call RemoveSystem on it.
World::~World() {
  Clear();
  for (WorldSystem* s : systems_) std::erase(s->worlds_, this);
}

WorldSystem::~WorldSystem() {
  // Walks a copy, because RemoveSystem erases from worlds_ during the loop.
  for (World* w : std::vector<World*>(worlds_)) w->RemoveSystem(this);
}

// Links both sides, which lets either one end first. Step walks systems_ with range-for loops, so
// don't add or remove systems from inside a system's callback.
void World::AddSystem(WorldSystem* system) {
  systems_.push_back(system);
  system->worlds_.push_back(this);
}

void World::SetTimeScale(float scale) {
  // With 0 as the first argument, std::max also turns NaN into 0. Step reads the scale once at its
  // start, so a change made during a frame affects deltaTime from the next one.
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
  // Leaves the remainder for later frames. With a 0.02 step, a 0.05 s frame runs two steps and
  // keeps 0.01; the next 0.05 s frame then has 0.06 and runs three. The epsilon absorbs rounding
  // that leaves the sum just short of a step.
  while (fixedAccumulator_ + kFixedStepEpsilon >= time_.fixedDeltaTime) {
    // At a 0.02 step, a 1 s frame runs ten steps (0.2 s) and discards the other 0.8 s, although
    // time_.time has advanced by the full second.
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
  // Comes last, when none of the loops above is still walking the objects, hooks or systems being
  // replaced.
  if (hasPendingScene_) LoadPendingScene();
}

void World::RunStarts() {
  while (!startQueue_.empty()) {
    // Components queued by a Start land in the now empty startQueue_, and the outer loop starts
    // them in this same call.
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
      // Cleared before the activity test: a component that is inactive now leaves the queue, and
      // enabling it later can queue it again.
      c->startQueued_ = false;
      if (c->started_ || !c->IsActiveAndEnabled()) continue;
      // Set before the call, so that being re-enabled inside its own Start does not queue it a
      // second time.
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
  // Ids only grow, so appending keeps the list sorted by id, as the binary search in TagChanged
  // requires.
  tag.all.push_back(o);
  TagListChanged(tag);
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

void World::ComponentAttached(Component& c) {
  std::uint32_t hooks = c.type_->hooks;
  if (hooks & kHookUpdate) updaters_.push_back(&c);
  if (hooks & kHookLateUpdate) lateUpdaters_.push_back(&c);
  if (hooks & kHookFixedUpdate) fixedUpdaters_.push_back(&c);
}

// Each component gets Awake and then OnEnable before the next one is visited. Awake runs once,
// even on a disabled component. Either hook may switch the object off, which ends the pass;
// components not reached stay unawoken until the next activation.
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
    // A component that never awoke got no OnEnable, so it gets no OnDisable either.
    if (c.awoken_ && c.enabled_) c.OnDisable();
  }
}

void World::EnableComponent(Component& c) {
  c.OnEnable();
  QueueStart(c);
}

void World::DisableComponent(Component& c) { c.OnDisable(); }

void World::QueueStart(Component& c) {
  // Keeps a component in the queue at most once, even if it is switched off and on before the next
  // RunStarts.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

// --- tags ----------------------------------------------------------------------

void World::TagChanged(GameObject& o, const std::string& oldTag) {
  // Expects o.tag_ to hold the new tag already; the old one is passed in to find the list to
  // leave.
  if (auto it = tags_.find(oldTag); it != tags_.end()) {
    auto& all = it->second.all;
    all.erase(std::find(all.begin(), all.end(), &o));
    TagListChanged(it->second);
  }
  TagList& now = tags_[o.tag_];
  // Inserts by id to keep creation order, which decides what FindWithTag returns: an object with
  // id 5 joining ids 3 and 9 goes between them.
  auto pos = std::lower_bound(now.all.begin(), now.all.end(), &o,
                              [](const GameObject* a, const GameObject* b) { return a->id_ < b->id_; });
  now.all.insert(pos, &o);
  TagListChanged(now);
}

void World::MarkTagDirty(const GameObject& o) {
  if (auto it = tags_.find(o.tag_); it != tags_.end()) TagListChanged(it->second);
}

void World::RemoveFromTag(GameObject& o) {
  if (auto it = tags_.find(o.tag_); it != tags_.end()) {
    auto& all = it->second.all;
    if (auto pos = std::find(all.begin(), all.end(), &o); pos != all.end()) all.erase(pos);
    TagListChanged(it->second);
  }
}

const std::vector<GameObject*>& World::FindGameObjectsWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return EmptyObjectList();
  TagList& list = it->second;
  // Rebuilt only on the first lookup after a change, so repeated lookups cost just the map search.
  // The rebuild reuses the vector, so it changes what earlier callers' references show.
  if (list.dirty) {
    list.active.clear();
    for (GameObject* o : list.all)
      if (o->activeInHierarchy_) list.active.push_back(o);
    list.dirty = false;
  }
  return list.active;
}

std::uint64_t World::TagVersion(std::string_view tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? 0 : it->second.version;
}

void World::TagListChanged(TagList& list) {
  list.dirty = true;
  // One counter serves all tags and is raised before use, so versions start at 1 and 0 stays free
  // for an unknown tag.
  list.version = ++tagChanges_;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  const auto& list = FindGameObjectsWithTag(tag);
  // The copy is unaffected by later changes, so a caller can re-tag or deactivate objects while
  // looping over it.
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

// --- roots and scenes ----------------------------------------------------------

void World::RemoveRoot(Transform& t) { EraseValue(roots_, &t); }

void World::AddRoot(Transform& t, int index) {
  // With three roots, index 1 inserts before the second, while -1 or 3 appends.
  if (index < 0 || index >= static_cast<int>(roots_.size()))
    roots_.push_back(&t);
  else
    roots_.insert(roots_.begin() + index, &t);
}

void World::LoadPendingScene() {
  // Cleared before loading, so a scene requested by the loader itself stays pending for the end of
  // the next frame.
  hasPendingScene_ = false;
  LoadSceneNow(std::move(pendingScene_));
}

void World::LoadSceneNow(std::string name) {
  Clear();
  for (WorldSystem* s : systems_) s->SceneUnloaded(*this);
  time_.timeSinceLevelLoad = 0;
  // Drops the old scene's leftover fraction of a step, which would otherwise bring the new scene's
  // first fixed step forward.
  fixedAccumulator_ = 0;
  // A new scene starts at normal speed: a speed chosen in the last one (a
  // pause included) would leave the new one without a control showing it.
  if (time_.timeScale != 1) SetTimeScale(1);
  // Set before the loader runs, so code called during loading already sees the new name.
  sceneName_ = name;
  if (sceneLoader_) sceneLoader_(*this, name);
  for (WorldSystem* s : systems_) s->SceneLoaded(*this);
  Trace("scene_loaded", {{"scene", name}});
}

void World::RemoveSystem(WorldSystem* system) {
  std::erase(systems_, system);
  std::erase(system->worlds_, this);
}

}  // namespace lh
