#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A multicast notification raised synchronously on the main thread. A new
// event holds no handler, so raising it is always safe and needs no check.
//
// Changes made by handlers while the event is being raised (from inside a
// handler, at any nesting depth, including a nested Raise of the same event):
// - a handler subscribed during a raise is not called by that raise (it is by
//   the next one, and by a nested raise that starts after it was subscribed);
// - a handler unsubscribed (or cleared) during a raise is not called after that
//   point, even if it comes later in the list; the running handler may
//   unsubscribe itself and stays alive until its call has returned.
// Handlers run in subscription order. Raising allocates nothing unless a handler
// subscribes or unsubscribes; unsubscribed entries are left as tombstones and
// removed once the outermost raise has finished.
template <typename... Args>
class EventOf {
 public:
  using Token = std::uint64_t;
  using Handler = std::function<void(Args...)>;

  EventOf() = default;
  EventOf(const EventOf&) = delete;
  EventOf& operator=(const EventOf&) = delete;
  // Moves take the handlers and tokens along; never move an event while it is being raised.
  EventOf(EventOf&& other) noexcept
      : slots_(std::move(other.slots_)),
        nextToken_(other.nextToken_),
        live_(other.live_),
        tombstones_(other.tombstones_) {
    assert(other.raiseDepth_ == 0);
    other.slots_.clear();
    other.live_ = 0;
    other.tombstones_ = 0;
  }
  EventOf& operator=(EventOf&& other) noexcept {
    assert(raiseDepth_ == 0 && other.raiseDepth_ == 0);
    if (this != &other) {
      std::vector<std::unique_ptr<Slot>> old = std::exchange(slots_, std::move(other.slots_));
      nextToken_ = other.nextToken_;
      live_ = std::exchange(other.live_, 0);
      tombstones_ = std::exchange(other.tombstones_, 0);
      other.slots_.clear();
    }  // old handlers are destroyed here, after this event is consistent again
    return *this;
  }
  ~EventOf() { assert(raiseDepth_ == 0); }

  // Adds handler at the end of the list. Returns a token, unique for this event
  // and never 0, for Unsubscribe. An empty handler is accepted and never called.
  Token Subscribe(Handler handler) {
    const Token token = nextToken_++;
    slots_.push_back(std::make_unique<Slot>(Slot{token, std::move(handler)}));
    ++live_;
    return token;
  }

  // Removes the handler subscribed under token. Returns false when the token is
  // not (or no longer) subscribed.
  bool Unsubscribe(Token token) {
    if (token == 0) return false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i]->token != token) continue;
      --live_;
      if (raiseDepth_ > 0) {
        slots_[i]->token = 0;  // the handler may be running; drop it after the raise
        ++tombstones_;
      } else {
        std::unique_ptr<Slot> gone = std::move(slots_[i]);
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
      }  // a handler's destructor runs only once the list is consistent
      return true;
    }
    return false;
  }

  // Calls every handler subscribed before this call, in order, skipping those
  // unsubscribed meanwhile.
  void Raise(Args... args) {
    RaiseScope scope(*this);
    // Slots are heap-allocated, so a handler that subscribes (growing slots_)
    // never moves the handler that is running; nothing is erased until the
    // outermost raise ends, so indexes stay valid.
    const std::size_t end = slots_.size();
    for (std::size_t i = 0; i < end; ++i) {
      Slot& slot = *slots_[i];
      if (slot.token != 0 && slot.handler) slot.handler(args...);
    }
  }

  // Number of subscribed handlers (unsubscribed ones awaiting removal excluded).
  std::size_t Count() const { return live_; }

  // Unsubscribes every handler; during a raise, none of them is called after this.
  void Clear() {
    if (raiseDepth_ > 0) {
      for (auto& slot : slots_) {
        if (slot->token != 0) {
          slot->token = 0;
          ++tombstones_;
        }
      }
      live_ = 0;
      return;
    }
    std::vector<std::unique_ptr<Slot>> old = std::move(slots_);
    slots_.clear();
    live_ = 0;
    tombstones_ = 0;
  }

 private:
  struct Slot {
    Token token;      // 0 once unsubscribed (a tombstone awaiting removal)
    Handler handler;  // may be empty: then never called
  };

  // Counts the nesting of raises and removes tombstones when the outermost ends,
  // also when a handler throws.
  class RaiseScope {
   public:
    explicit RaiseScope(EventOf& event) : event_(event) { ++event_.raiseDepth_; }
    ~RaiseScope() {
      if (--event_.raiseDepth_ == 0 && event_.tombstones_ > 0) event_.Compact();
    }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;

   private:
    EventOf& event_;
  };

  void Compact() {
    std::vector<std::unique_ptr<Slot>> dead;
    dead.reserve(tombstones_);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i]->token == 0) {
        dead.push_back(std::move(slots_[i]));
      } else {
        if (kept != i) slots_[kept] = std::move(slots_[i]);
        ++kept;
      }
    }
    slots_.resize(kept);
    tombstones_ = 0;
  }  // dead handlers are destroyed here, once the list is consistent

  std::vector<std::unique_ptr<Slot>> slots_;  // subscription order; never null
  Token nextToken_ = 1;                       // next token to hand out; tokens never repeat
  std::size_t live_ = 0;                      // slots with a non-zero token
  std::size_t tombstones_ = 0;                // slots with token 0
  int raiseDepth_ = 0;                        // raises in progress on this event
};

// The parameterless notification used throughout the game.
using Event = EventOf<>;
