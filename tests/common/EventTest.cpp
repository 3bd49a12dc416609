/*
 * Pins down the order in which an event calls its handlers and what happens when a handler changes
 * the list while a raise is under way. The fixture's handlers append their names to one shared
 * log; a test raises, compares the log with the expected order and clears it before raising again,
 * since the log otherwise keeps growing. Handlers that remove themselves or others reach the token
 * through a captured reference. The closing tests cover arguments and moves with local counters
 * instead of the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/Event.h"

namespace {

// An event plus a log of which handler ran, in order.
class EventTest : public ::testing::Test {
 protected:
  // The lambda keeps its own copy of the name: callers pass temporaries, which are gone once Add
  // returns, long before the handler runs.
  Event::Token Add(const std::string& name) {
    return event.Subscribe([this, name] { calls.push_back(name); });
  }

  Event event;
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(EventTest, RaiseCallsHandlersInSubscriptionOrderUntilUnsubscribed) {
  event.Raise();  // a new event holds no handler and raises without effect
  EXPECT_EQ(event.Count(), 0u);

  const Event::Token a = Add("a");
  const Event::Token b = Add("b");
  const Event::Token c = Add("c");
  // The first token is 1 and Unsubscribe(0) is refused below, so 0 can stand for "no token yet",
  // as the tests that start a token at 0 rely on.
  EXPECT_EQ(a, 1u);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_EQ(event.Count(), 3u);
  event.Raise();
  EXPECT_EQ(calls, (Calls{"a", "b", "c"}));

  EXPECT_TRUE(event.Unsubscribe(b));
  EXPECT_FALSE(event.Unsubscribe(b)) << "already gone";
  EXPECT_FALSE(event.Unsubscribe(0));
  EXPECT_FALSE(event.Unsubscribe(99));
  EXPECT_EQ(event.Count(), 2u);
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, (Calls{"a", "c"}));

  const Event::Token d = Add("d");
  EXPECT_GT(d, c) << "tokens are never reused";
  event.Clear();
  EXPECT_EQ(event.Count(), 0u);
  calls.clear();
  event.Raise();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(event.Unsubscribe(a));
}

TEST_F(EventTest, HandlerUnsubscribingItselfDuringRaiseIsNotCalledAgain) {
  Add("a");
  Event::Token self = 0;
  std::string captured = "self";  // the running handler's captures must survive its removal
  // The token exists only after Subscribe has returned, so the handler takes self by reference and
  // reads the assigned value when it runs.
  self = event.Subscribe([this, &self, captured] {
    EXPECT_TRUE(event.Unsubscribe(self));
    calls.push_back(captured);
  });
  Add("c");
  event.Raise();
  EXPECT_EQ(calls, (Calls{"a", "self", "c"}));
  EXPECT_EQ(event.Count(), 2u);
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, (Calls{"a", "c"}));
}

TEST_F(EventTest, HandlerUnsubscribedByAnEarlierHandlerIsSkipped) {
  Event::Token later = 0;
  // Captured by reference because "later" is subscribed after this handler; a copy would still
  // hold 0 and remove nothing.
  event.Subscribe([this, &later] {
    calls.push_back("first");
    event.Unsubscribe(later);
  });
  later = Add("later");
  Add("last");
  event.Raise();
  EXPECT_EQ(calls, (Calls{"first", "last"}));
  EXPECT_EQ(event.Count(), 2u);
}

TEST_F(EventTest, ClearDuringRaiseStopsTheRemainingHandlers) {
  Add("a");
  event.Subscribe([this] {
    calls.push_back("clear");
    event.Clear();
  });
  Add("c");
  event.Raise();
  EXPECT_EQ(calls, (Calls{"a", "clear"}));
  EXPECT_EQ(event.Count(), 0u);
  Add("new");
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, (Calls{"new"}));
}

TEST_F(EventTest, HandlerSubscribedDuringRaiseRunsFromTheNextRaise) {
  bool added = false;
  event.Subscribe([this, &added] {
    calls.push_back("adder");
    if (!added) {
      added = true;
      // Enough subscriptions to force the handler list to grow while it is in use.
      for (int i = 0; i < 20; ++i) Add("new" + std::to_string(i));
    }
  });
  Add("b");
  event.Raise();
  EXPECT_EQ(calls, (Calls{"adder", "b"}));
  // The adder, "b" and the 20 new handlers make 22, although the new ones have not run yet.
  EXPECT_EQ(event.Count(), 22u);
  calls.clear();
  event.Raise();
  ASSERT_EQ(calls.size(), 22u);
  // Entries 0 and 1 are "adder" and "b", so the added handlers fill 2 to 21 in subscription order.
  EXPECT_EQ(calls[2], "new0");
  EXPECT_EQ(calls[21], "new19");
}

TEST_F(EventTest, NestedRaiseOfTheSameEventIsSafe) {
  int depth = 0;
  Event::Token doomed = 0;
  event.Subscribe([this, &depth, &doomed] {
    calls.push_back("outer" + std::to_string(depth));
    // The depth goes up before the nested raise starts, so the inner call of this handler sees 1
    // and does not raise again. Without that the recursion would not end.
    if (depth++ == 0) {
      Add("added-before-inner");
      event.Raise();  // sees the handler just added, and removes "doomed"
    }
  });
  doomed = event.Subscribe([this, &doomed] {
    calls.push_back("doomed");
    event.Unsubscribe(doomed);
  });
  Add("tail");
  event.Raise();
  // The inner raise runs everything subscribed when it began; after it returns,
  // the outer raise skips "doomed" (now unsubscribed) and the handler added
  // during the outer raise.
  EXPECT_EQ(calls, (Calls{"outer0", "outer1", "doomed", "tail", "added-before-inner", "tail"}));
  EXPECT_EQ(event.Count(), 3u);
  calls.clear();
  event.Raise();
  // The first handler has run twice by now, leaving depth at 2, hence "outer2".
  EXPECT_EQ(calls, (Calls{"outer2", "tail", "added-before-inner"}));
}

TEST(EventOf, RaisePassesItsArgumentsToEveryHandler) {
  EventOf<int, const std::string&> event;
  std::vector<std::string> seen;
  event.Subscribe([&](int n, const std::string& s) { seen.push_back(s + std::to_string(n)); });
  event.Subscribe([&](int n, const std::string& s) { seen.push_back(s + std::to_string(n * 2)); });
  event.Raise(21, "x");
  EXPECT_EQ(seen, (std::vector<std::string>{"x21", "x42"}));

  EventOf<int> single;
  int total = 0;
  single.Subscribe([&](int n) { total += n; });
  single.Subscribe(nullptr);  // an empty handler is kept but never called
  EXPECT_EQ(single.Count(), 2u);
  single.Raise(5);
  single.Raise(-2);
  EXPECT_EQ(total, 3);
}

TEST(EventOf, MoveTakesTheHandlersAndLeavesTheSourceEmpty) {
  Event source;
  int calls = 0;
  const Event::Token token = source.Subscribe([&] { ++calls; });
  Event moved(std::move(source));
  EXPECT_EQ(moved.Count(), 1u);
  moved.Raise();
  EXPECT_EQ(calls, 1);
  // A token given out by the source stays valid for the event that took over its handlers.
  EXPECT_TRUE(moved.Unsubscribe(token));

  Event target;
  target.Subscribe([&] { calls += 100; });
  moved.Subscribe([&] { calls += 10; });
  target = std::move(moved);
  target.Raise();
  // The 1 from the earlier raise plus 10 from the handler moved in. Had the target kept its old
  // handler, the total would be 111.
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(target.Count(), 1u);
}

}  // namespace
