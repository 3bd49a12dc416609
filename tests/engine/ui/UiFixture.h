#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace lh::test {

// A 1000 × 500 screen with a UI system and helpers to build widgets.
class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    w.world.SetScreenSize(1000, 500);
    ui.Attach(w.world);
  }

  GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* o = w.world.CreateObject(name);
    o->AddComponent<RectTransform>();
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
  }

  // A rectangle with anchors both at `anchor`.
  static RectTransform* Place(GameObject* o, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
  }

  GameObject* Widget(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    GameObject* o = w.world.CreateObject(name, &parent->transform());
    Place(o, anchor, pivot, position, size);
    return o;
  }

  // A widget with an Image, centred on a point of the parent's centre.
  GameObject* ImageAt(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
    GameObject* o = Widget(name, parent, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), position, size);
    o->AddComponent<Image>();
    return o;
  }

  // Screen point of a canvas-centre offset on the 1000 × 500 screen (unscaled canvas).
  static Vec2 Screen(Vec2 offsetFromCentre) { return Vec2(500, 250) + offsetFromCentre; }

  void Pointer(Vec2 at, bool pressed, bool held, bool released, int id = -1) {
    PointerSample s;
    s.present = true;
    s.pointerId = id;
    s.position = at;
    s.pressed = pressed;
    s.held = held;
    s.released = released;
    ui.ProcessPointer(s);
  }
  void Down(Vec2 at, int id = -1) { Pointer(at, true, true, false, id); }
  void Move(Vec2 at, int id = -1) { Pointer(at, false, true, false, id); }
  void Up(Vec2 at, int id = -1) { Pointer(at, false, false, true, id); }
  void Tap(Vec2 at) {
    Down(at);
    Up(at);
  }

  // Input read by the UI system each frame: Input goes first in the frame.
  void UseInput() {
    w.world.RemoveSystem(&ui);
    w.world.AddSystem(&input);
    w.world.AddSystem(&ui);
  }

  // The systems outlive the world, which tells them about every object it destroys.
  ManualInput manual;
  Input input{&manual};
  UiSystem ui;
  TestWorld w;
};

inline void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

}  // namespace lh::test
