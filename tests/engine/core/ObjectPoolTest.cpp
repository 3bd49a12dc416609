/*
 * Exercises a fixed-size object pool through the callbacks it is given and the order in which it
 * hands objects out. The fixture owns the objects and records each callback as text, so a test can
 * compare the exact sequence of create, wake, sleep and kill. Taking an object wakes it and moves
 * it to the active list; releasing it puts it to sleep and makes it the next one out. Construction
 * logs events too, so tests that look at later events clear the log first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ObjectPool.h"

namespace lh {
namespace {

struct Pooled {
  char name;
};

// A pool of five objects named A..E (in creation order) whose callbacks log
// what happened to which object, e.g. "create A", "sleep A", "wake B".
class ObjectPoolTest : public ::testing::Test {
 protected:
  // The name comes from the number of objects stored so far, so the first is 'A' and the third is
  // 'C'. The callbacks capture the fixture, so the pool must not outlive it.
  ObjectPool<Pooled> MakePool(int count) {
    return ObjectPool<Pooled>(
        count,
        [this] {
          storage.push_back(std::make_unique<Pooled>(Pooled{static_cast<char>('A' + storage.size())}));
          Log("create", storage.back().get());
          return storage.back().get();
        },
        [this](Pooled* p) { Log("kill", p); }, [this](Pooled* p) { Log("wake", p); },
        [this](Pooled* p) { Log("sleep", p); });
  }

  void Log(const char* what, const Pooled* p) { events.push_back(std::string(what) + " " + p->name); }

  // Valid just for names already created: 'C' maps to index 2, and there is no bounds check.
  Pooled* Named(char name) { return storage[static_cast<std::size_t>(name - 'A')].get(); }

  static std::string Names(const std::vector<Pooled*>& objects) {
    std::string names;
    for (const Pooled* p : objects) names += p->name;
    return names;
  }

  // Owns the objects while the pool works with raw pointers. Holding them through unique_ptr keeps
  // their addresses stable when this vector grows.
  std::vector<std::unique_ptr<Pooled>> storage;
  std::vector<std::string> events;
};

TEST_F(ObjectPoolTest, ConstructionPutsEachNewObjectToSleepBeforeCreatingTheNext) {
  ObjectPool<Pooled> pool = MakePool(3);
  EXPECT_EQ(events, (std::vector<std::string>{"create A", "sleep A", "create B", "sleep B", "create C", "sleep C"}));
  EXPECT_EQ(pool.Size(), 3);
  EXPECT_EQ(pool.ActiveCount(), 0);
  EXPECT_EQ(pool.SleepingCount(), 3);
}

// Operations: 'g' hands out an object; a letter releases that object.
// "active" is the active list afterwards, "handedOutNext" the order in which
// the sleeping objects come out when the pool is then drained.
struct OrderCase {
  const char* name;
  std::string ops;
  std::string active;
  std::string handedOutNext;
};

// Releasing fills the gap with the last active object and pushes the released one onto the front
// of the sleeping ones. For "gggAB", A B C becomes C B with A, D, E asleep, then C with B, A, D, E
// asleep, which gives the drain order BADE.
TEST_F(ObjectPoolTest, HandOutAndReleaseFollowTheSwapOrder) {
  const OrderCase cases[] = {
      {"hand out in creation order", "ggg", "ABC", "DE"},
      {"release first swaps last active into its slot", "gggA", "CB", "ADE"},
      {"release last active", "gggC", "AB", "CDE"},
      {"release middle", "gggB", "AC", "BDE"},
      {"released object is handed out next", "gggAg", "CBA", "DE"},
      {"two releases stack at the sleeping front", "gggAB", "C", "BADE"},
      {"release everything", "ggAB", "", "BACDE"},
      {"release of a sleeping object does nothing", "ggD", "AB", "CDE"},
      {"second release of the same object does nothing", "gggAA", "CB", "ADE"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the naming at 'A' for this case's pool; otherwise its objects would be named from
    // 'F' on and Named() would return objects of an earlier case.
    storage.clear();
    ObjectPool<Pooled> pool = MakePool(5);
    for (char op : c.ops) {
      if (op == 'g') {
        pool.GetNewObject();
      } else {
        pool.Release(Named(op));
      }
    }
    EXPECT_EQ(Names(pool.GetActiveObjects()), c.active);
    EXPECT_EQ(pool.ActiveCount(), static_cast<int>(c.active.size()));
    EXPECT_EQ(pool.SleepingCount(), 5 - static_cast<int>(c.active.size()));
    for (char name = 'A'; name <= 'E'; ++name) {
      EXPECT_EQ(pool.IsActive(Named(name)), c.active.find(name) != std::string::npos) << name;
    }
    // Draining changes the pool, so it has to come after the checks on the active list and the
    // counts.
    std::string drained;
    while (pool.SleepingCount() > 0) drained += pool.GetNewObject()->name;
    EXPECT_EQ(drained, c.handedOutNext);
  }
}

TEST_F(ObjectPoolTest, GetWakesAndReleaseSleepsOnlyTheObjectConcerned) {
  ObjectPool<Pooled> pool = MakePool(3);
  // Drops the create and sleep entries from construction, leaving just what the calls below cause.
  events.clear();
  Pooled* a = pool.GetNewObject();
  pool.GetNewObject();
  pool.Release(a);
  pool.Release(a);           // already asleep
  pool.Release(Named('C'));  // never handed out
  Pooled stranger{'X'};
  pool.Release(&stranger);  // not the pool's
  pool.Release(nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"wake A", "wake B", "sleep A"}));
  EXPECT_FALSE(pool.IsActive(&stranger));
  EXPECT_EQ(Names(pool.GetActiveObjects()), "B");
}

TEST_F(ObjectPoolTest, ExhaustedPoolThrowsAndChangesNothing) {
  ObjectPool<Pooled> pool = MakePool(2);
  pool.GetNewObject();
  pool.GetNewObject();
  events.clear();
  // The message must carry the pool's size, here 2. The checks after the catch show that the
  // failed call ran no callback, created nothing and left the active list as it was.
  try {
    pool.GetNewObject();
    FAIL() << "expected PoolExhaustedError";
  } catch (const PoolExhaustedError& e) {
    EXPECT_NE(std::string(e.what()).find("all 2 objects are in use"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(storage.size(), 2u) << "the pool must never create on demand";
  EXPECT_EQ(Names(pool.GetActiveObjects()), "AB");
  // The pool stays usable after the throw: one release is enough for the next request to succeed.
  pool.Release(Named('A'));
  EXPECT_EQ(pool.GetNewObject(), Named('A'));
}

TEST_F(ObjectPoolTest, SnapshotSurvivesReleasingWhileWalkingIt) {
  ObjectPool<Pooled> pool = MakePool(5);
  for (int i = 0; i < 5; ++i) pool.GetNewObject();
  events.clear();
  const std::vector<Pooled*> snapshot = pool.GetActiveObjects();
  // Each release reorders the pool's own list; releasing A moves E into the first slot. Walking a
  // copy still visits A to E once each, in their original order.
  for (Pooled* p : snapshot) pool.Release(p);
  EXPECT_EQ(Names(snapshot), "ABCDE");
  EXPECT_EQ(events, (std::vector<std::string>{"sleep A", "sleep B", "sleep C", "sleep D", "sleep E"}));
  EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST_F(ObjectPoolTest, ActiveObjectsIntoBufferReplacesContentsWithoutReallocating) {
  ObjectPool<Pooled> pool = MakePool(5);
  pool.GetNewObject();
  pool.GetNewObject();
  Pooled stale{'Z'};
  // The stale entry must vanish, which shows that the contents are replaced, not appended to.
  // Reserving 5, the pool's size, leaves room for any number of active objects, so the data
  // pointer must not change.
  std::vector<Pooled*> out(1, &stale);
  out.reserve(5);
  Pooled* const* data = out.data();
  pool.GetActiveObjects(out);
  EXPECT_EQ(Names(out), "AB");
  pool.GetNewObject();
  pool.GetNewObject();
  pool.GetActiveObjects(out);
  EXPECT_EQ(Names(out), "ABCD");
  EXPECT_EQ(out.data(), data);
}

TEST_F(ObjectPoolTest, KillAllKillsEveryObjectAndEmptiesThePool) {
  ObjectPool<Pooled> pool = MakePool(3);
  Pooled* a = pool.GetNewObject();
  events.clear();
  pool.KillAll();
  // B and C were never handed out, so sleeping objects are killed as well as active ones.
  EXPECT_EQ(events, (std::vector<std::string>{"kill A", "kill B", "kill C"}));
  EXPECT_EQ(pool.Size(), 0);
  EXPECT_EQ(pool.ActiveCount(), 0);
  EXPECT_FALSE(pool.IsActive(a));
  // The pointer is still valid because the fixture owns the object, but the emptied pool no longer
  // knows it, so no sleep event is added to the three kills.
  pool.Release(a);
  EXPECT_THROW(pool.GetNewObject(), PoolExhaustedError);
  EXPECT_EQ(events.size(), 3u);
}

// A unit's sleep callback may end up releasing the unit again (its death
// handler hands it back to the pool); that must not recurse or double-sleep.
TEST_F(ObjectPoolTest, SleepCallbackReleasingItsOwnObjectIsIgnored) {
  // Stays null while the pool is being constructed, because the sleep callback already runs for
  // each new object before there is a finished pool to call.
  ObjectPool<Pooled>* self = nullptr;
  int sleeps = 0;
  ObjectPool<Pooled> pool(
      2, [this] { return (storage.push_back(std::make_unique<Pooled>(Pooled{'A'})), storage.back().get()); }, nullptr,
      nullptr,
      [&](Pooled* p) {
        ++sleeps;
        if (self != nullptr) self->Release(p);
      });
  self = &pool;
  Pooled* first = pool.GetNewObject();
  Pooled* second = pool.GetNewObject();
  // Discards the two sleeps from construction. The release below must then count one sleep, as the
  // nested Release(p) finds the object already released and does nothing.
  sleeps = 0;
  pool.Release(first);
  EXPECT_EQ(sleeps, 1);
  EXPECT_FALSE(pool.IsActive(first));
  EXPECT_TRUE(pool.IsActive(second));
  EXPECT_EQ(pool.GetNewObject(), first);
}

}  // namespace
}  // namespace lh
