#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lh {

// A state machine keyed by labels (an enum or an int), each state with start,
// update and stop handlers; a unit's idle/move/attack logic runs on one.
//
// Every state change goes through SetState: the old state's stop, then the new
// state's start, also when the new state is the current one (a restart).
// Handlers may call SetState:
//   - from update: the change happens at once (stop and start run inside the
//     call); the new state's update first runs on the next Update.
//   - from start: the state being started is stopped again and the later state
//     is started; the later start wins. Code after the nested SetState in the
//     first start handler still runs, with the later state already current.
//   - from stop: the stopped state is not stopped twice; the state set from
//     inside the stop handler is started, then stopped again, and the state of
//     the outer call wins. Every start is thus matched by exactly one stop.
// States are added during set-up; AddState from inside a handler throws
// std::logic_error. SetState and Update do not allocate. Main thread only.
template <typename Label>
class StateMachine {
 public:
  using Handler = std::function<void()>;

  // Adds a state, or replaces the handlers of one already added. Any handler
  // may be empty.
  void AddState(Label label, Handler start, Handler update, Handler stop) {
    if (depth_ > 0) throw std::logic_error("state machine: AddState called from inside a state handler");
    State state{label, std::move(start), std::move(update), std::move(stop)};
    if (std::size_t i = Find(label); i != npos) {
      states_[i] = std::move(state);
    } else {
      states_.push_back(std::move(state));
    }
  }

  // Stops the current state (if any), makes label current and starts it.
  // Throws std::out_of_range, changing nothing, for a label never added.
  void SetState(Label label) {
    const std::size_t next = Find(label);
    if (next == npos) throw std::out_of_range("state machine: no state with this label");
    // Loop: a stop handler may itself set a state, which then has to be
    // stopped before the state asked for here starts.
    while (current_ != npos) {
      const std::size_t leaving = current_;
      current_ = npos;
      Run(states_[leaving].stop);
    }
    current_ = next;
    Run(states_[next].start);
  }

  // Runs the current state's update; nothing when no state is set.
  void Update() {
    if (current_ != npos) Run(states_[current_].update);
  }

  std::optional<Label> Current() const {
    if (current_ == npos) return std::nullopt;
    return states_[current_].label;
  }

  bool HasState() const { return current_ != npos; }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  struct State {
    Label label;
    Handler start;
    Handler update;
    Handler stop;
  };

  std::size_t Find(Label label) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      if (states_[i].label == label) return i;
    }
    return npos;
  }

  void Run(const Handler& handler) {
    if (!handler) return;
    ++depth_;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    handler();
  }

  std::vector<State> states_;   // in the order added; labels unique
  std::size_t current_ = npos;  // index into states_, or npos before the first SetState
  int depth_ = 0;               // handlers running right now (nested SetState calls)
};

}  // namespace lh
