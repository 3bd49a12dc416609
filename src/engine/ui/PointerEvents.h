#pragma once

#include "common/Vec2.h"

namespace lh {

// One pointer (the mouse, id -1, or a finger) as the UI sees it in an event.
// Positions are screen pixels, origin bottom left, y up.
struct PointerEventData {
  int pointerId = -1;
  Vec2 position;       // where the pointer is now
  Vec2 delta;          // movement since the last event of this press
  Vec2 pressPosition;  // where it went down
};

// Components receive pointer events by implementing these interfaces beside
// Component. The UI system sends each event to the first enabled component
// implementing it on the widget under the pointer or on one of its parents;
// drag and up go to the widget that got the down, even when the pointer has
// left it; a click goes to the widget that got the down when the pointer is
// released over it.
class IPointerDownHandler {
 public:
  virtual void OnPointerDown(const PointerEventData& data) = 0;

 protected:
  virtual ~IPointerDownHandler() = default;
};

class IDragHandler {
 public:
  virtual void OnDrag(const PointerEventData& data) = 0;

 protected:
  virtual ~IDragHandler() = default;
};

class IPointerUpHandler {
 public:
  virtual void OnPointerUp(const PointerEventData& data) = 0;

 protected:
  virtual ~IPointerUpHandler() = default;
};

class IPointerClickHandler {
 public:
  virtual void OnPointerClick(const PointerEventData& data) = 0;

 protected:
  virtual ~IPointerClickHandler() = default;
};

}  // namespace lh
