/*
 * Counts clicks, passes the count to an animator at once and to a label after a delay.
 */
#include "demo/DemoComponents.h"

#include <algorithm>

#include "engine/platform/Application.h"

namespace demo {

void DemoClickResponder::Begin() {
  ++clicks_;
  if (lh::Animator* a = animator.Get()) a->SetInteger("State", clicks_);
  // The count is passed by value, so a click during the wait does not change this message's
  // number.
  StartRoutine(ShowMessage(clicks_));
}

void DemoClickResponder::Quit() {
  if (lh::Application* app = lh::Application::Find(world())) app->Quit();
}

lh::Routine DemoClickResponder::ShowMessage(int click) {
  co_await lh::WaitSeconds(std::max(0.0f, delay));
  if (lh::Text* t = label.Get()) t->SetText(message + " " + std::to_string(click));
}

}  // namespace demo

void RegisterDemoTypes(lh::TypeRegistry& registry) { registry.Add<demo::DemoClickResponder>(); }
