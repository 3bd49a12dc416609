#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace lh {

class World;

// One named value of a trace event.
using TraceValue = std::variant<bool, int, double, std::string>;
using TraceField = std::pair<const char*, TraceValue>;
using TraceSink = std::function<void(std::string_view event, std::span<const TraceField> fields)>;

// The screen the game draws to, in pixels (also in headless runs).
// density is device pixels per density-independent pixel (dp: about 1/160
// inch on a phone, a pixel of a 96 dpi monitor): a finger needs about 48 dp
// whatever the screen's pixels. 1 whenever the platform does not say.
struct Screen {
  int width = 1280;
  int height = 720;
  float density = 1;  // > 0; on the web the browser's devicePixelRatio
};

// The component of copy that stands where original stands in its own object.
Component* CorrespondingComponentOf(const Component& original, GameObject& copyRoot);
template <typename T>
T* CorrespondingComponent(const T& original, GameObject& copyRoot) {
  return static_cast<T*>(CorrespondingComponentOf(original, copyRoot));
}

// An engine module that takes part in the frame (physics, navigation,
// rendering, audio, stored settings). Systems are called in the order added.
class WorldSystem {
 public:
  WorldSystem() = default;
  WorldSystem(const WorldSystem&) = delete;
  WorldSystem& operator=(const WorldSystem&) = delete;
  // Leaves every world it was added to, so a system may end before its world
  // (a test's locals, an app's members) without the world calling a dead object.
  virtual ~WorldSystem();
  virtual void BeginFrame(World&) {}                    // first thing in a frame: input
  virtual void FixedStep(World&, float /*dt*/) {}       // after every FixedUpdate pass: physics
  virtual void AfterUpdate(World&, float /*dt*/) {}     // after Update, before routines: navigation
  virtual void Render(World&) {}                        // after LateUpdate
  virtual void EndFrame(World&) {}                      // after deferred destroys: stored settings
  virtual void ObjectDestroyed(World&, GameObject&) {}  // just before an object is deleted
  virtual void SceneUnloaded(World&) {}                 // after a scene's objects are all gone
  virtual void SceneLoaded(World&) {}                   // after the loader has filled the world

 private:
  friend class World;
  std::vector<World*> worlds_;  // the worlds this system is added to (normally one)
};

// The running game: the objects of the loaded scene, the frame, the clocks,
// timed routines, deferred destroys and the lookups the game uses. One world
// for the whole run; loading a scene empties it and fills it again.
//
// The frame (Step), in order: systems' BeginFrame; Start of components that
// have not started; fixed steps (FixedUpdate, then systems' FixedStep, every
// fixedDeltaTime of game time); Update; systems' AfterUpdate; routines
// (NextFrame, WaitSeconds, WaitRealSeconds); LateUpdate; systems' Render;
// EndOfFrame routines; deferred destroys; systems' EndFrame; a requested scene load.
class World {
 public:
  explicit World(std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Runs one frame of realDeltaTime real seconds (scaled by the time scale for game time).
  void Step(float realDeltaTime);

  const Time& time() const { return time_; }
  void SetTimeScale(float scale);  // clamped to >= 0
  void SetFixedDeltaTime(float seconds);
  Random& random() { return random_; }

  // --- objects --------------------------------------------------------------
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // A copy of original and its children (a template or a scene object), named
  // after it with "(Clone)". References inside the copied tree point into the
  // copy. The copy's Awake calls run before this returns; Start runs later.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  template <typename T>
  T* Instantiate(const T& originalComponent, Vec3 position, Quat rotation, Transform* parent = nullptr);
  template <typename T>
  T* Instantiate(const T& originalComponent, Transform* parent = nullptr);

  // Destroy at the end of this frame, or after delay game seconds.
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);

  // --- lookups --------------------------------------------------------------
  // The first component of type T on an active object, in creation order.
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  // Every component of type T (on active objects unless asked), in creation
  // order, into out, which is emptied first (keep it to avoid allocating).
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  // The first active object with that name.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  // Active objects carrying the tag, in creation order. The list is the
  // world's own: it stays valid until the next change to the objects (read
  // it, or copy it with the overload below; neither allocates).
  const std::vector<GameObject*>& FindGameObjectsWithTag(std::string_view tag) const;
  void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  // Changes whenever the tag's lookup may have changed (an object of the tag
  // made, deleted, re-tagged, switched on or off); 0 for a tag never seen.
  // Lets a cache of a lookup stay valid without comparing the whole list.
  std::uint64_t TagVersion(std::string_view tag) const;

  const TransformList& Roots() const { return roots_; }  // top-level objects in order
  std::size_t ObjectCount() const { return liveObjects_; }

  // --- scenes ---------------------------------------------------------------
  // Loading happens at the end of the frame: every object is destroyed, the
  // level clock restarts, the time scale goes back to 1, then the loader
  // fills the world.
  using SceneLoader = std::function<void(World&, const std::string& sceneName)>;
  void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
  void RequestSceneLoad(std::string sceneName) {
    pendingScene_ = std::move(sceneName);
    hasPendingScene_ = true;
  }
  bool SceneLoadPending() const { return hasPendingScene_; }
  const std::string& ActiveSceneName() const { return sceneName_; }
  void SetActiveSceneName(std::string name) { sceneName_ = std::move(name); }
  void LoadSceneNow(std::string sceneName);  // the same at once (start-up, tests)
  void Clear();                              // destroys every object now

  // --- systems --------------------------------------------------------------
  void AddSystem(WorldSystem* system);  // not owned; it leaves on its own when destroyed first
  void RemoveSystem(WorldSystem* system);
  template <typename S>
  S* GetSystem() const {
    for (WorldSystem* s : systems_)
      if (auto* t = dynamic_cast<S*>(s)) return t;
    return nullptr;
  }
  // The same, for callers that cannot work without it: throws std::logic_error
  // naming the system when the world has none (a wiring mistake, not bad data).
  template <typename S>
  S& RequireSystem(const char* name) const {
    if (S* s = GetSystem<S>()) return *s;
    throw std::logic_error(std::string("the world has no ") + name);
  }

  const Screen& screen() const { return screen_; }
  void SetScreenSize(int width, int height) {
    screen_.width = width;
    screen_.height = height;
  }
  // Fixed by the shell before the first scene loads (--density, the desktop's
  // display, the browser); a value that is not a positive number means 1.
  void SetScreenDensity(float density) { screen_.density = density > 0 && density < 1000 ? density : 1.0f; }

  // Observable events for the harness's trace ("animator", "text", "prefs",
  // "time_scale", ...). Modules check Tracing() before building the fields.
  void SetTraceSink(TraceSink sink) { traceSink_ = std::move(sink); }
  bool Tracing() const { return static_cast<bool>(traceSink_); }
  void Trace(std::string_view event, std::initializer_list<TraceField> fields) const {
    if (traceSink_) traceSink_(event, std::span<const TraceField>(fields.begin(), fields.size()));
  }

  // --- routines (used through Component) -------------------------------------
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component& owner);
  std::size_t RoutineCount() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct TagList {
    std::vector<GameObject*> all;     // every object with the tag, creation order
    std::vector<GameObject*> active;  // the active ones; rebuilt when dirty
    bool dirty = false;
    std::uint64_t version = 0;  // see TagVersion
  };
  struct DelayedDestroy {
    double at;  // game time
    ObjectHandle target;
  };

  GameObject* NewObject(std::string name, Transform* parent);
  GameObject* InstantiateTree(const GameObject& original, Transform* parent, const Vec3* position,
                              const Quat* rotation);
  void ComponentAttached(Component& c);
  void Activated(GameObject& o);    // activeInHierarchy became true
  void Deactivated(GameObject& o);  // activeInHierarchy became false
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void QueueStart(Component& c);
  void TagChanged(GameObject& o, const std::string& oldTag);
  void MarkTagDirty(const GameObject& o);
  void RemoveFromTag(GameObject& o);
  void TagListChanged(TagList& list);  // dirty, with a new version
  void MarkDestroy(GameObject& o);
  void DestroyTree(GameObject& o);
  void DeleteTree(GameObject& o);
  void DestroyComponentNow(Component& c);
  void RemoveRoot(Transform& t);
  void AddRoot(Transform& t, int index = -1);

  void RunStarts();
  template <std::uint32_t Hook>
  void RunHook();
  void ResumeRoutines(bool endOfFrame);
  void Resume(RoutineState& r);
  void FreeRoutine(std::size_t index);
  void ProcessDestroys();
  void LoadPendingScene();

  Time time_;
  Random random_;
  Screen screen_;
  TraceSink traceSink_;
  double fixedAccumulator_ = 0;
  std::uint64_t nextId_ = 1;
  std::size_t liveObjects_ = 0;
  std::string sceneName_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once destroyed
  std::size_t deadObjects_ = 0;
  TransformList roots_;
  mutable std::map<std::string, TagList, std::less<>> tags_;
  std::uint64_t tagChanges_ = 0;  // the last TagList::version given out

  std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_;  // null once destroyed
  bool hookListsDirty_ = false;
  std::vector<Component*> startQueue_, startBatch_;

  std::vector<ObjectHandle> destroyQueue_;           // objects
  std::vector<ObjectHandle> componentDestroyQueue_;  // components
  std::vector<ObjectHandle> destroyScratch_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::vector<std::unique_ptr<RoutineState>> spareRoutineStates_;  // of finished routines, for reuse
  RoutineId nextRoutineId_ = 1;
  std::uint64_t waitCounter_ = 0;
  int routineDepth_ = 0;

  std::vector<WorldSystem*> systems_;
  SceneLoader sceneLoader_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
};

template <typename T>
T* World::Instantiate(const T& originalComponent, Vec3 position, Quat rotation, Transform* parent) {
  return CorrespondingComponent(originalComponent,
                                *Instantiate(originalComponent.gameObject(), position, rotation, parent));
}

template <typename T>
T* World::Instantiate(const T& originalComponent, Transform* parent) {
  return CorrespondingComponent(originalComponent, *Instantiate(originalComponent.gameObject(), parent));
}

template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (const auto& o : objects_) {
    if (!o || (!includeInactive && !o->ActiveInHierarchy())) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  for (const auto& o : objects_) {
    if (!o || (!includeInactive && !o->ActiveInHierarchy())) continue;
    o->GetComponents<T>(out);
  }
}

}  // namespace lh
