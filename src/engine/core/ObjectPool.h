#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lh {

// Thrown by ObjectPool::GetNewObject when every object is in use. A pool never
// grows, so this is the caller asking for more than the pool was made for.
class PoolExhaustedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fixed set of recycled objects (enemies, soldiers, spawn-point markers).
//
// Every object is made by the create callback when the pool is constructed and
// put to sleep at once; afterwards objects are only woken up and put back to
// sleep, never made or destroyed, until KillAll. The pool does not own the
// objects: create and kill decide what making and destroying one means (for a
// scene object: instantiate a template, destroy the scene object).
//
// All objects sit in one list: [0, activeCount) are in use, in the order they
// were handed out except that a release moves the last active object into the
// released object's slot; the rest sleep, and the first sleeping object is the
// next one handed out. GetNewObject and Release do not allocate.
//
// Main thread only. Callbacks may call back into the pool, except that a sleep
// callback releasing its own object is ignored.
template <typename T>
class ObjectPool {
 public:
  using CreateFn = std::function<T*()>;
  using ObjectFn = std::function<void(T*)>;

  // Calls create initialCount times, putting each new object to sleep right
  // after it is made (create #1, sleep #1, create #2, sleep #2, ...).
  // create must return a distinct non-null object each time; wakeUp, sleep and
  // kill may be empty.
  ObjectPool(int initialCount, CreateFn create, ObjectFn kill, ObjectFn wakeUp, ObjectFn sleep)
      : create_(std::move(create)), kill_(std::move(kill)), wakeUp_(std::move(wakeUp)), sleep_(std::move(sleep)) {
    if (initialCount < 0) throw std::invalid_argument("object pool: negative initial count");
    if (!create_) throw std::invalid_argument("object pool: no create callback");
    objects_.reserve(static_cast<std::size_t>(initialCount));
    slots_.reserve(static_cast<std::size_t>(initialCount));
    for (int i = 0; i < initialCount; ++i) {
      T* obj = create_();
      if (obj == nullptr) throw std::invalid_argument("object pool: create returned null");
      if (!slots_.emplace(obj, static_cast<int>(objects_.size())).second) {
        throw std::invalid_argument("object pool: create returned an object the pool already holds");
      }
      objects_.push_back(obj);
      if (sleep_) sleep_(obj);
    }
  }

  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ObjectPool(ObjectPool&&) = default;
  ObjectPool& operator=(ObjectPool&&) = default;
  ~ObjectPool() = default;  // objects are left alone: the pool does not own them

  // Wakes up the first sleeping object and returns it; it is active before
  // wakeUp runs. Throws PoolExhaustedError, changing nothing, when none sleeps.
  T* GetNewObject() {
    if (activeCount_ == Size()) {
      throw PoolExhaustedError("object pool exhausted: all " + std::to_string(Size()) + " objects are in use");
    }
    T* obj = objects_[static_cast<std::size_t>(activeCount_)];
    ++activeCount_;
    if (wakeUp_) wakeUp_(obj);
    return obj;
  }

  // Puts an active object to sleep (sleep runs while it still counts as active)
  // and makes it the next one handed out. Does nothing for a sleeping object or
  // one the pool does not hold.
  void Release(T* obj) {
    if (obj == nullptr || obj == releasing_ || !IsActive(obj)) return;
    T* outer = releasing_;
    releasing_ = obj;
    struct Restore {
      T*& slot;
      T* value;
      ~Restore() { slot = value; }
    } restore{releasing_, outer};
    if (sleep_) sleep_(obj);
    // The sleep callback may have released other objects, which moves slots;
    // look the object up again.
    auto it = slots_.find(obj);
    if (it == slots_.end() || it->second >= activeCount_) return;
    const int slot = it->second;
    const int last = activeCount_ - 1;
    T* moved = objects_[static_cast<std::size_t>(last)];
    objects_[static_cast<std::size_t>(slot)] = moved;
    objects_[static_cast<std::size_t>(last)] = obj;
    slots_.find(moved)->second = slot;
    it->second = last;
    --activeCount_;
  }

  // A copy of the active objects in list order; the caller may release objects
  // while walking it.
  std::vector<T*> GetActiveObjects() const {
    return std::vector<T*>(objects_.begin(), objects_.begin() + activeCount_);
  }

  // Same as above into a caller-kept buffer (cleared first); no allocation once
  // out has room for the pool's size.
  void GetActiveObjects(std::vector<T*>& out) const { out.assign(objects_.begin(), objects_.begin() + activeCount_); }

  int ActiveCount() const { return activeCount_; }
  int SleepingCount() const { return Size() - activeCount_; }
  int Size() const { return static_cast<int>(objects_.size()); }

  bool IsActive(const T* obj) const {
    auto it = slots_.find(obj);
    return it != slots_.end() && it->second < activeCount_;
  }

  // Calls kill on every object, active or asleep, in list order, and leaves the
  // pool empty. The pool is emptied before the first kill, so a kill callback
  // that releases its object finds nothing to do.
  void KillAll() {
    std::vector<T*> doomed = std::move(objects_);
    objects_.clear();
    slots_.clear();
    activeCount_ = 0;
    if (kill_) {
      for (T* obj : doomed) kill_(obj);
    }
  }

 private:
  CreateFn create_;
  ObjectFn kill_;
  ObjectFn wakeUp_;
  ObjectFn sleep_;
  std::vector<T*> objects_;                  // every object held; [0, activeCount_) active
  std::unordered_map<const T*, int> slots_;  // object -> its index in objects_
  int activeCount_ = 0;                      // 0 <= activeCount_ <= objects_.size()
  T* releasing_ = nullptr;                   // object whose sleep callback is running, if any
};

}  // namespace lh
