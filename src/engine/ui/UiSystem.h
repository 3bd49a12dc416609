#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"

namespace lh {

class Component;
class Dropdown;
class Graphic;
class Text;
class GridLayoutGroup;
class CanvasGroup;

// A widget the player can press or drag, as the screen shows it: what a
// layout check measures on every screen size.
struct UiControl {
  Component* handler = nullptr;  // the component that takes the pointer's events (a Button, a Slider, ...)
  Rect rect;                     // screen pixels: the union of the raycast targets whose presses reach handler
  bool reachable = false;        // rect's centre is on the screen and a press there reaches handler
  bool interactable = true;      // false: a Button, Slider or Dropdown that refuses presses (a locked level)
};

// A label as the screen shows it: where its lines are drawn and what they are
// drawn on. What the layout checks read for overlap, clipping, size and contrast.
struct UiTextBox {
  const Text* text = nullptr;
  Rect box;                 // the label's rectangle, screen pixels
  Rect ink;                 // the extent of its lines as drawn (line height = size)
  float size = 0;           // letter height, screen pixels
  int lines = 0;            // after wrapping at the box's width
  float contrast = 1;       // text colour against what is behind it: the worst case over any field colour
  const Graphic* behind = nullptr;  // the topmost panel under the whole of the ink; null: the field shows through
  bool outlined = false;    // an outline in a colour of good contrast rings every letter
  bool hidden = false;      // a panel or dimmer drawn later lies over the whole of the ink
  const Graphic* coveredBy = nullptr;  // a panel drawn later over part of the ink
  const Graphic* picture = nullptr;    // an icon (drawn before or after) over part of the ink
};

// The lines of a text at size pixels wrapped at width (0: never wraps): the
// width of each, in pixels. The draw layer's font provides it.
using TextMeasure = std::function<void(std::string_view text, float size, float width, std::vector<float>& widths)>;

// WCAG's contrast ratio of two opaque colours (1 to 21), their channels read as sRGB.
float ContrastRatio(Color a, Color b);

// The state of the pointer the UI follows during one frame: the first touch,
// or else the mouse with its left button. Input gives at most one of pressed
// and released a frame; a sample fed by hand may have both: a press and its
// release (not held at the end), or the release of the earlier press and a new
// press (held).
struct PointerSample {
  bool present = false;  // there is a pointer at all (a mouse always is; a touch only while down)
  int pointerId = -1;    // -1 the mouse, else the finger
  Vec2 position;
  bool pressed = false;   // went down this frame
  bool held = false;      // is down (also in the frame it went down)
  bool released = false;  // went up this frame
};

// Pointer input for the UI: each frame (BeginFrame, so add it after Input) it
// lays out the grid layout groups, reads the first touch or else the mouse
// from Input and turns it into pointer down, drag, up and click events on the
// topmost raycast target under the pointer. Without an Input system nothing is
// read; ProcessPointer feeds a pointer by hand.
//
// Topmost: screen-space canvases with a higher sortingOrder first; within
// equal orders, the graphic later in the hierarchy (drawn later) first.
// Candidates are enabled graphics with raycastTarget on active objects under
// an enabled screen-space canvas, not below an enabled CanvasGroup with
// blocksRaycasts false. World-space canvases take no pointer input.
class UiSystem : public WorldSystem {
 public:
  // How far (dp) a press may wander and still be a tap on its button when
  // something around the button takes the drag.
  static constexpr float kTapSlopDp = 8;

  UiSystem() = default;
  explicit UiSystem(World& world) : world_(&world) {}  // remembers the world; AddSystem it as usual
  void Attach(World& world);                           // remembers the world and adds itself

  static UiSystem* Find(World& world) { return world.GetSystem<UiSystem>(); }
  static UiSystem& Of(World& world);  // throws std::logic_error when the world has none

  void BeginFrame(World& world) override;
  void Render(World& world) override;  // lays out again after the frame's changes, before drawing
  void SceneUnloaded(World& world) override;

  // One frame of pointer state (BeginFrame does this with Input's).
  void ProcessPointer(const PointerSample& sample);

  // Whether the pointer the UI follows this frame is over a raycast target.
  bool IsPointerOverUI() const;
  // The mouse (-1) or the finger with that id, as of this frame.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The object of the topmost raycast target at a screen point, or null.
  GameObject* RaycastTop(Vec2 screen) const;
  // Every raycast target at the point, topmost first.
  void RaycastAll(Vec2 screen, std::vector<Graphic*>& out) const;
  // The graphics of the screen-space canvases in drawing order (bottom first).
  void GraphicsInDrawOrder(std::vector<Graphic*>& out) const;

  // Every widget a pointer could reach now, in drawing order: raycast targets
  // on screen-space canvases that are not blocked by a canvas group, grouped
  // by the component implementing a pointer handler that their presses reach.
  // Covered ones are listed too, with reachable false.
  void Controls(std::vector<UiControl>& out) const;

  // Every label drawn on a screen-space canvas now (visible: enabled, on an
  // active object, not faded out), in drawing order, measured with measure.
  void Texts(const TextMeasure& measure, std::vector<UiTextBox>& out) const;

  // Lays out every active GridLayoutGroup now.
  void UpdateLayouts();

  // Projects a world point to the screen (the app sets it from the main
  // camera); used for the screen rectangles of world-space canvases.
  using Projector = std::function<std::optional<Vec2>(Vec3)>;
  void SetWorldToScreen(Projector projector) { projector_ = std::move(projector); }
  std::optional<Vec2> WorldToScreen(Vec3 world) const;

  // The widget a press is holding down now and still lies under the pointer
  // (its click handler), and the one the mouse rests over without a press:
  // what the renderer gives a pressed and a hover look. Null: none. A touch
  // has no hover: a finger is only there while it presses.
  const Component* PressedControl() const;
  const Component* HoveredControl() const;

  void DropdownOpened(Dropdown& dropdown);  // an open list takes the next press
  World* world() const { return world_; }

 private:
  struct Press {
    bool active = false;
    int pointerId = -1;
    Vec2 pressPosition;
    Vec2 lastPosition;
    Ref<Component> up, click, drag;
    bool clickEligible = false;
    bool onDropdownList = false;  // the press went to an open dropdown list
  };
  struct Candidate {
    Graphic* graphic;
    int sortingOrder;
    int order;  // hierarchy order
  };

  // What a visit collects: every enabled graphic (drawing), the raycast
  // targets under a point (hit test), or every raycast target (targets).
  enum class Pick { Drawn, HitAt, Targets };
  void Collect(Vec2 screen, Pick pick, std::vector<Candidate>& out) const;
  void BeginPress(const PointerSample& s);
  void DragTo(const PointerSample& s);
  void EndPress(const PointerSample& s, bool cancelled);
  PointerEventData EventData(Vec2 position, Vec2 delta) const;
  void RememberPointer(int id, Vec2 position);

  World* world_ = nullptr;
  Projector projector_;
  PointerSample sample_;
  std::vector<std::pair<int, Vec2>> pointers_;  // every pointer seen this frame
  Press press_;
  Ref<Component> openDropdown_;
  mutable std::vector<Candidate> scratch_;
  std::vector<GridLayoutGroup*> layouts_;
  mutable std::vector<CanvasGroup*> groupScratch_;
  mutable std::vector<Graphic*> graphicScratch_;
};

}  // namespace lh
