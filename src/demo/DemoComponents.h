#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace demo {

// The demo scene's button handler: Begin (wired to the button's click) starts
// a routine that waits `delay` game seconds and then writes `message` into
// `label`, and sets the integer parameter "State" of `animator` to the number
// of clicks so far at once, so a run shows a click, an animator change and a
// delayed text change in its trace.
class DemoClickResponder : public lh::Component {
 public:
  lh::Ref<lh::Text> label;
  lh::Ref<lh::Animator> animator;
  float delay = 1.0f;  // game seconds, >= 0
  std::string message = "Clicked";

  void Begin();
  // Ends the game after this frame (the demo's quit button).
  void Quit();
  int clicks() const { return clicks_; }

  static void Describe(lh::TypeBuilder<DemoClickResponder>& t) {
    t.Name("DemoClickResponder");
    t.Field<&DemoClickResponder::label>("label");
    t.Field<&DemoClickResponder::animator>("animator");
    t.Field<&DemoClickResponder::delay>("delay");
    t.Field<&DemoClickResponder::message>("message");
    t.State<&DemoClickResponder::clicks_>("clicks");
    t.Method<&DemoClickResponder::Begin>("Begin");
    t.Method<&DemoClickResponder::Quit>("Quit");
  }

 private:
  lh::Routine ShowMessage(int click);

  int clicks_ = 0;  // Begin calls so far
};

}  // namespace demo

// The demo scene's types.
void RegisterDemoTypes(lh::TypeRegistry& registry);
