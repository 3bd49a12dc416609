/*
 * Turns the mouse or first finger into down, drag, up and click calls on components, and answers
 * which graphic lies under a point. BeginFrame lays out the grids, then samples the input for
 * ProcessPointer, which drives BeginPress, DragTo and EndPress over one shared press record. Hit
 * tests, draw order and the list of controls rest on Collect, a walk of the scene that numbers
 * graphics in drawing order. An expanded dropdown is remembered apart from the press and takes the
 * next press whole.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace lh {
namespace {

// The first enabled component implementing I on object or above it.
template <typename I>
Component* HandlerFor(const GameObject& object) {
  // The nearest object wins, then component order on it. The handler interfaces are not related to
  // Component, so dynamic_cast crosses over through the object's real type.
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    for (const auto& c : t->gameObject().Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return c.get();
  return nullptr;
}

// Press handlers are kept across frames, so each use checks again that the component still exists
// and is enabled; otherwise the event is dropped.
template <typename I>
I* Live(const Ref<Component>& ref) {
  Component* c = ref.Get();
  if (!c || !c->IsActiveAndEnabled()) return nullptr;
  return dynamic_cast<I*>(c);
}

// The canvas's sorting order decides first and the walk index only breaks ties: order 1, index 0
// lies above order 0, index 50. Indices are unique within one Collect, so no two candidates
// compare equal.
bool CandidateAbove(int orderA, int indexA, int orderB, int indexB) {
  return orderA != orderB ? orderA > orderB : indexA > indexB;
}

}  // namespace

void UiSystem::Attach(World& world) {
  world_ = &world;
  world.AddSystem(this);
}

UiSystem& UiSystem::Of(World& world) { return world.RequireSystem<UiSystem>("UiSystem"); }

void UiSystem::BeginFrame(World& world) {
  world_ = &world;
  // Layout comes before the pointer, so this frame's hit tests see the cells in their current
  // places.
  UpdateLayouts();
  Input* input = Input::Find(world);
  if (!input) return;
  pointers_.clear();
  // The mouse is entered under -1 even while fingers are down; further fingers are listed for
  // position queries, but only the first one drives presses.
  pointers_.emplace_back(-1, input->mousePosition());
  for (int i = 0; i < input->touchCount(); ++i) {
    const Touch& t = input->GetTouch(i);
    pointers_.emplace_back(t.fingerId, t.position);
  }
  PointerSample s;
  s.present = true;
  if (input->touchCount() > 0) {
    const Touch& t = input->GetTouch(0);
    s.pointerId = t.fingerId;
    s.position = t.position;
    s.pressed = t.phase == TouchPhase::Began;
    s.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    s.held = !s.released;
  } else {
    s.pointerId = -1;
    s.position = input->mousePosition();
    s.pressed = input->GetMouseButtonDown(0);
    s.held = input->GetMouseButton(0);
    s.released = input->GetMouseButtonUp(0);
  }
  ProcessPointer(s);
}

void UiSystem::Render(World& world) {
  world_ = &world;
  // Laid out a second time, to take in cells changed since BeginFrame.
  UpdateLayouts();
}

void UiSystem::SceneUnloaded(World&) {
  // Forgets the press without calling any up or click handler.
  press_ = Press{};
  openDropdown_ = nullptr;
  sample_ = PointerSample{};
  pointers_.clear();
}

void UiSystem::UpdateLayouts() {
  if (!world_) return;
  // The groups on this world's active objects, in the order a walk of the
  // objects finds them (creation order, then component order), so that a
  // group inside another is laid out after it.
  layouts_.clear();
  // AllAlive is not limited to one world, hence the test against world_.
  for (GridLayoutGroup* g : GridLayoutGroup::AllAlive())
    if (g->InWorld() && g->gameObject().GetWorld() == world_ && g->gameObject().ActiveInHierarchy())
      layouts_.push_back(g);
  if (layouts_.size() > 1) {
    // The sort key is the object's Id, then the group's index among its components, which
    // separates two groups on one object.
    auto place = [](const GridLayoutGroup* g) {
      const auto& components = g->gameObject().Components();
      const auto at = std::find_if(components.begin(), components.end(), [g](const auto& c) { return c.get() == g; });
      return std::pair(g->gameObject().Id(), at - components.begin());
    };
    std::sort(layouts_.begin(), layouts_.end(),
              [&place](const GridLayoutGroup* a, const GridLayoutGroup* b) { return place(a) < place(b); });
  }
  for (GridLayoutGroup* g : layouts_)
    if (g->Enabled()) g->SetLayout();
}

std::optional<Vec2> UiSystem::WorldToScreen(Vec3 world) const {
  if (!projector_) return std::nullopt;
  return projector_(world);
}

// --- hit testing ---------------------------------------------------------------

void UiSystem::Collect(Vec2 screen, Pick pick, std::vector<Candidate>& out) const {
  // HitAt keeps raycast targets under the point, Targets drops the point test, and Drawn keeps
  // every enabled graphic on an overlay canvas. The point matters to HitAt alone.
  out.clear();
  if (!world_) return;
  int order = 0;
  // One vector serves all levels of the recursion: each visit has finished with it before it
  // descends to children that clear it.
  std::vector<CanvasGroup*>& groups = groupScratch_;
  std::vector<Graphic*>& graphics = graphicScratch_;
  // Depth first in sibling order, which is drawing order within a canvas.
  auto visit = [&](auto&& self, const Transform& t, const Canvas* canvas, bool blocks) -> void {
    const GameObject& o = t.gameObject();
    if (!o.ActiveSelf()) return;
    if (const auto* c = o.GetComponent<Canvas>()) {
      if (!c->Enabled()) return;  // a switched-off canvas shows nothing
      // The outermost canvas stays in force for everything below it, so a nested canvas's own
      // sortingOrder and renderMode are not used here; switching it off still cuts its branch.
      if (!canvas) canvas = c;
    }
    groups.clear();
    o.GetComponents<CanvasGroup>(groups);
    bool ignoreParents = false;
    bool own = true;
    for (const CanvasGroup* g : groups) {
      if (!g->Enabled()) continue;
      ignoreParents = ignoreParents || g->ignoreParentGroups;
      own = own && g->blocksRaycasts;
    }
    // Below a parent that blocks nothing, a group with blocksRaycasts gives false && true = false,
    // but with ignoreParentGroups its own true stands. With no enabled group, own stays true and
    // the parent's value passes through.
    blocks = ignoreParents ? own : blocks && own;

    if (canvas && canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
      graphics.clear();
      o.GetComponents<Graphic>(graphics);
      for (Graphic* g : graphics) {
        if (!g->Enabled()) continue;
        // The index is taken before the raycast tests, so a graphic has the same number in every
        // mode and hits compare by drawing order; gaps do no harm.
        const int index = order++;
        if (pick != Pick::Drawn) {
          if (!g->raycastTarget || !blocks) continue;
          const auto* rt = o.GetComponent<RectTransform>();
          if (!rt || (pick == Pick::HitAt && !rt->ContainsScreenPoint(screen))) continue;
        }
        out.push_back(Candidate{g, canvas->sortingOrder, index});
      }
    }
    // By index: the child list is not changed here, but keep it cheap to read.
    const auto& children = t.Children();
    for (std::size_t i = 0; i < children.size(); ++i) self(self, *children[i], canvas, blocks);
  };
  // The index runs on from root to root, so at equal sorting orders a later root lies above an
  // earlier one.
  for (const Transform* root : world_->Roots()) visit(visit, *root, nullptr, true);
}

// The top raycast target hides those below it even when nothing on it or above it handles events;
// callers look for handlers from this object only.
GameObject* UiSystem::RaycastTop(Vec2 screen) const {
  Collect(screen, Pick::HitAt, scratch_);
  const Candidate* best = nullptr;
  for (const Candidate& c : scratch_)
    if (!best || CandidateAbove(c.sortingOrder, c.order, best->sortingOrder, best->order)) best = &c;
  return best ? &best->graphic->gameObject() : nullptr;
}

void UiSystem::RaycastAll(Vec2 screen, std::vector<Graphic*>& out) const {
  Collect(screen, Pick::HitAt, scratch_);
  // Topmost first, the reverse of GraphicsInDrawOrder.
  std::sort(scratch_.begin(), scratch_.end(), [](const Candidate& a, const Candidate& b) {
    return CandidateAbove(a.sortingOrder, a.order, b.sortingOrder, b.order);
  });
  out.clear();
  for (const Candidate& c : scratch_) out.push_back(c.graphic);
}

void UiSystem::GraphicsInDrawOrder(std::vector<Graphic*>& out) const {
  Collect(Vec2(), Pick::Drawn, scratch_);
  // The stable sort keeps the walk's order among graphics of equal sorting order.
  std::stable_sort(scratch_.begin(), scratch_.end(),
                   [](const Candidate& a, const Candidate& b) { return a.sortingOrder < b.sortingOrder; });
  out.clear();
  for (const Candidate& c : scratch_) out.push_back(c.graphic);
}

namespace {

// The component a press on object reaches first, of any of the pointer handlers.
Component* AnyHandlerFor(const GameObject& object) {
  // All four interfaces are tested at each level before moving up, so a press on a Slider inside a
  // GridWindow finds the Slider, not the window.
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    for (const auto& c : t->gameObject().Components())
      if (c->IsActiveAndEnabled() &&
          (dynamic_cast<IPointerDownHandler*>(c.get()) || dynamic_cast<IPointerClickHandler*>(c.get()) ||
           dynamic_cast<IDragHandler*>(c.get()) || dynamic_cast<IPointerUpHandler*>(c.get())))
        return c.get();
  return nullptr;
}

bool RefusesPresses(const Component& c) {
  if (const auto* b = dynamic_cast<const Button*>(&c)) return !b->IsInteractable();
  if (const auto* s = dynamic_cast<const Slider*>(&c)) return !s->IsInteractable();
  if (const auto* d = dynamic_cast<const Dropdown*>(&c)) return !d->IsInteractable();
  return false;
}

}  // namespace

void UiSystem::Controls(std::vector<UiControl>& out) const {
  out.clear();
  if (!world_) return;
  std::vector<Candidate> targets;
  Collect(Vec2(), Pick::Targets, targets);
  for (const Candidate& c : targets) {
    Component* handler = AnyHandlerFor(c.graphic->gameObject());
    if (!handler) continue;
    // Collect passes only graphics with a RectTransform in this mode, so the pointer is not null.
    // Normalized keeps xMin the left edge for the union below, even if a scale is negative.
    const Rect r = c.graphic->gameObject().GetComponent<RectTransform>()->ScreenRect().Normalized();
    auto same = std::find_if(out.begin(), out.end(), [&](const UiControl& u) { return u.handler == handler; });
    if (same == out.end()) {
      out.push_back(UiControl{handler, r, false, !RefusesPresses(*handler)});
      continue;
    }
    // Graphics leading to one handler merge into one control: spans 0..100 and 90..140 become
    // 0..140.
    same->rect = Rect::MinMax(Vec2(std::min(same->rect.xMin(), r.xMin()), std::min(same->rect.yMin(), r.yMin())),
                              Vec2(std::max(same->rect.xMax(), r.xMax()), std::max(same->rect.yMax(), r.yMax())));
  }
  const Screen& screen = world_->screen();
  const Rect whole(0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height));
  // Runs once the rectangles are complete, since it tests their centres. On a screen 1920 wide, a
  // control spanning 1900..2000 has its centre at 1950 and counts as unreachable.
  for (UiControl& u : out) {
    const Vec2 centre = u.rect.center();
    const GameObject* top = whole.Contains(centre) ? RaycastTop(centre) : nullptr;
    u.reachable = top && AnyHandlerFor(*top) == u.handler;
  }
}

bool UiSystem::IsPointerOverUI() const {
  if (!sample_.present) return false;
  // Items of the open list count as UI even where no graphic is hit.
  if (auto* d = dynamic_cast<Dropdown*>(openDropdown_.Get()); d && d->IsExpanded())
    if (d->ItemAtScreenPoint(sample_.position) >= 0) return true;
  return RaycastTop(sample_.position) != nullptr;
}

bool UiSystem::IsPointerOverGameObject(int pointerId) const {
  for (const auto& [id, position] : pointers_)
    if (id == pointerId) return RaycastTop(position) != nullptr;
  return false;
}

// --- pointer events ------------------------------------------------------------

void UiSystem::RememberPointer(int id, Vec2 position) {
  // Keeps one entry per id, because the lookup by id stops at the first match.
  for (auto& p : pointers_) {
    if (p.first == id) {
      p.second = position;
      return;
    }
  }
  pointers_.emplace_back(id, position);
}

PointerEventData UiSystem::EventData(Vec2 position, Vec2 delta) const {
  PointerEventData data;
  // An active press keeps its own id, even when sample_ already belongs to another finger.
  data.pointerId = press_.active ? press_.pointerId : sample_.pointerId;
  data.position = position;
  data.delta = delta;
  data.pressPosition = press_.active ? press_.pressPosition : position;
  return data;
}

void UiSystem::ProcessPointer(const PointerSample& s) {
  sample_ = s;
  if (s.present) RememberPointer(s.pointerId, s.position);
  // The pointer went away or another finger became the first: the press ends without a click.
  if (press_.active && (!s.present || s.pointerId != press_.pointerId)) EndPress(s, true);
  if (!s.present) return;
  // Pressed and released in one frame and still held at its end: the release
  // came first and ends the press it belongs to, with its click.
  const bool releasedFirst = s.pressed && s.released && s.held;
  if (releasedFirst && press_.active) EndPress(s, false);
  if (s.pressed) {
    // A new press while one is still active cancels the old one, so its handler gets the up but no
    // click.
    if (press_.active) EndPress(s, true);
    BeginPress(s);
  } else if (press_.active && s.held) {
    DragTo(s);
  }
  // A tap that begins and ends within one frame, no longer held, arrives here just after
  // BeginPress and gets down, up and click together.
  if (s.released && !releasedFirst && press_.active) EndPress(s, false);
}

const Component* UiSystem::PressedControl() const {
  if (!press_.active || press_.onDropdownList || !press_.clickEligible) return nullptr;
  const Component* click = press_.click.Get();
  if (!click || !click->IsActiveAndEnabled()) return nullptr;
  // The same test EndPress makes for the click, at the last position: the answer becomes null when
  // the pointer slides off the control and returns when it slides back.
  const GameObject* under = RaycastTop(press_.lastPosition);
  return under && HandlerFor<IPointerClickHandler>(*under) == click ? click : nullptr;
}

const Component* UiSystem::HoveredControl() const {
  // Only the mouse hovers; a finger has no position worth showing before it presses.
  if (press_.active || !sample_.present || sample_.pointerId != -1) return nullptr;
  if (auto* d = dynamic_cast<Dropdown*>(openDropdown_.Get()); d && d->IsExpanded()) return nullptr;
  const GameObject* under = RaycastTop(sample_.position);
  return under ? HandlerFor<IPointerClickHandler>(*under) : nullptr;
}

void UiSystem::BeginPress(const PointerSample& s) {
  press_ = Press{};
  press_.active = true;
  press_.pointerId = s.pointerId;
  press_.pressPosition = s.position;
  press_.lastPosition = s.position;
  if (auto* d = dynamic_cast<Dropdown*>(openDropdown_.Get()); d && d->IsExpanded() && d->IsActiveAndEnabled()) {
    press_.onDropdownList = true;  // the open list takes this press, wherever it lands
    return;
  }
  GameObject* hit = RaycastTop(s.position);
  if (!hit) return;
  // Each event finds its own handler, so a press on a button inside a panning grid can click the
  // button and drag the grid.
  Component* down = HandlerFor<IPointerDownHandler>(*hit);
  press_.click = HandlerFor<IPointerClickHandler>(*hit);
  press_.drag = HandlerFor<IDragHandler>(*hit);
  press_.up = HandlerFor<IPointerUpHandler>(*hit);
  press_.clickEligible = static_cast<bool>(press_.click);
  // Called last, so code run by the handler already sees the complete press.
  if (down) dynamic_cast<IPointerDownHandler*>(down)->OnPointerDown(EventData(s.position, Vec2()));
}

void UiSystem::DragTo(const PointerSample& s) {
  const Vec2 delta = s.position - press_.lastPosition;
  if (delta == Vec2()) return;
  press_.lastPosition = s.position;
  if (press_.onDropdownList) return;
  if (IDragHandler* drag = Live<IDragHandler>(press_.drag)) {
    // A drag that another component takes (a panning grid around a button)
    // ends the click, once the pointer has left the press's slop: a finger
    // never lifts exactly where it landed.
    const float slop = kTapSlopDp * (world_ ? world_->screen().density : 1.0f);
    // Distance is measured from where the press began, not per step, and the limit grows with
    // density: twice kTapSlopDp pixels at density 2. Once lost, the click does not come back if
    // the pointer returns. A component that takes both click and drag keeps its click at any
    // distance.
    if (press_.click.Get() != press_.drag.Get() && (s.position - press_.pressPosition).Length() > slop)
      press_.clickEligible = false;
    drag->OnDrag(EventData(s.position, delta));
  }
}

void UiSystem::EndPress(const PointerSample& s, bool cancelled) {
  // A cancelled press ends where it was last seen, with zero delta, since the sample may belong to
  // another finger.
  const Vec2 position = cancelled ? press_.lastPosition : s.position;
  // Built before press_ is cleared, as EventData reads the id and press position from it.
  const PointerEventData data = EventData(position, position - press_.lastPosition);
  const Press p = press_;
  // Cleared before any handler runs, so code called from one finds no active press.
  press_ = Press{};
  if (p.onDropdownList) {
    auto* d = dynamic_cast<Dropdown*>(openDropdown_.Get());
    openDropdown_ = nullptr;
    if (!d || !d->IsExpanded()) return;
    d->Hide();
    if (cancelled) return;
    const int item = d->ItemAtScreenPoint(position);
    // Picks an item only when press and release fall on the same one: down on item 2 and up on
    // item 3 just closes the list, as does a press outside it.
    if (item >= 0 && item == d->ItemAtScreenPoint(p.pressPosition) && d->IsInteractable()) d->SetValue(item);
    return;
  }
  // The up goes out on a cancel too, and wherever the pointer ended, so a handler can drop its
  // drag state.
  if (IPointerUpHandler* up = Live<IPointerUpHandler>(p.up)) up->OnPointerUp(data);
  if (cancelled || !p.clickEligible) return;
  // Tested after OnPointerUp, so what that call hides or disables no longer gets the click.
  GameObject* hit = RaycastTop(position);
  Component* click = hit ? HandlerFor<IPointerClickHandler>(*hit) : nullptr;
  if (click && click == p.click.Get()) dynamic_cast<IPointerClickHandler*>(click)->OnPointerClick(data);
}

void UiSystem::DropdownOpened(Dropdown& dropdown) {
  // One list is open at a time. When a click opens it, that press is already over, so the next
  // press is the first the list takes.
  if (auto* open = dynamic_cast<Dropdown*>(openDropdown_.Get()); open && open != &dropdown) open->Hide();
  openDropdown_ = static_cast<Component*>(&dropdown);
}

}  // namespace lh
