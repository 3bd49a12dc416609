#include "engine/ui/GridWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace lh {
namespace {

constexpr float kSlackPx = 0.5f;  // layout rounding when cells are compared by position

// Hides a cell outside the window through a group of its own (added the first
// time it is hidden), and shows it again.
void Show(GameObject& cell, bool shown) {
  CanvasGroup* group = cell.GetComponent<CanvasGroup>();
  if (!group) {
    if (shown) return;
    group = cell.AddComponent<CanvasGroup>();
  }
  group->alpha = shown ? 1.0f : 0.0f;
  group->interactable = shown;
  group->blocksRaycasts = shown;
}

// How many whole cells of pitch (gap included) fit in length, at least one.
int Fitting(float length, float pitch, float gap, int count) {
  const int fit = static_cast<int>(std::floor((length + gap) / pitch + 1e-4f));
  return std::clamp(fit, 1, std::max(count, 1));
}

}  // namespace

void GridWindow::Describe(TypeBuilder<GridWindow>& t) {
  t.Name("GridWindow");
  t.Field<&GridWindow::padding>("padding");
  t.Field<&GridWindow::touchOnly>("touchOnly");
  t.Field<&GridWindow::hint>("hint");
  t.State<&GridWindow::firstColumn_>("firstColumn");
  t.State<&GridWindow::firstRow_>("firstRow");
  t.State<&GridWindow::shownColumns_>("shownColumns");
  t.State<&GridWindow::shownRows_>("shownRows");
}

void GridWindow::Awake() {
  if (touchOnly && !Application::TouchScreen(world())) SetEnabled(false);
}

void GridWindow::Refresh() {
  auto* content = gameObject().GetComponent<RectTransform>();
  const Transform* parent = transform().Parent();
  auto* window = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
  if (!content || !window) return;
  std::vector<RectTransform*> cells;
  for (Transform* child : transform().Children())
    if (child->gameObject().ActiveSelf())
      if (auto* rt = child->gameObject().GetComponent<RectTransform>()) cells.push_back(rt);
  if (cells.size() < 2) return;

  // The layout's columns: the cells sharing the first cell's top.
  const Rect first = cells[0]->ScreenRect();
  int columns = 1;
  while (columns < static_cast<int>(cells.size()) &&
         std::abs(cells[columns]->ScreenRect().yMax() - first.yMax()) < kSlackPx)
    ++columns;
  const int count = static_cast<int>(cells.size());
  const int rows = (count + columns - 1) / columns;
  pitch_.x = columns > 1 ? cells[1]->ScreenRect().xMin() - first.xMin() : first.width;
  pitch_.y = rows > 1 ? first.yMax() - cells[columns]->ScreenRect().yMax() : first.height;
  if (first.width <= 0 || first.height <= 0 || pitch_.x < first.width || pitch_.y < first.height) {
    pitch_ = Vec2();  // not laid out yet (every cell in one place) or overlapping cells
    return;
  }
  const Vec2 gap(pitch_.x - first.width, pitch_.y - first.height);

  // The window on the screen, and the parent's units in pixels.
  const Rect whole = window->ScreenRect().Normalized();
  const Rect local = window->rect();
  if (local.width <= 0 || local.height <= 0) return;
  const Vec2 unit(whole.width / local.width, whole.height / local.height);
  const Rect win(whole.xMin() + padding.left * unit.x, whole.yMin() + padding.bottom * unit.y,
                 whole.width - (padding.left + padding.right) * unit.x,
                 whole.height - (padding.top + padding.bottom) * unit.y);

  shownColumns_ = Fitting(win.width, pitch_.x, gap.x, columns);
  shownRows_ = Fitting(win.height, pitch_.y, gap.y, rows);
  firstColumn_ = std::clamp(firstColumn_, 0, columns - shownColumns_);
  firstRow_ = std::clamp(firstRow_, 0, rows - shownRows_);

  // Move the content so that the block stands centred in the window.
  const float blockWidth = shownColumns_ * pitch_.x - gap.x;
  const float blockHeight = shownRows_ * pitch_.y - gap.y;
  const float dx = win.xMin() + (win.width - blockWidth) / 2 - cells[firstColumn_]->ScreenRect().xMin();
  const float dy = win.yMax() - (win.height - blockHeight) / 2 -
                   cells[static_cast<std::size_t>(firstRow_ * columns)]->ScreenRect().yMax();
  content->anchoredPosition += Vec2(dx / unit.x, dy / unit.y);

  if (GameObject* more = hint.Get()) more->SetActive(shownColumns_ < columns || shownRows_ < rows);
  for (int i = 0; i < count; ++i) {
    const int column = i % columns;
    const int row = i / columns;
    Show(cells[static_cast<std::size_t>(i)]->gameObject(), column >= firstColumn_ &&
                                                               column < firstColumn_ + shownColumns_ &&
                                                               row >= firstRow_ && row < firstRow_ + shownRows_);
  }
}

void GridWindow::OnDrag(const PointerEventData& data) {
  if (pitch_.x <= 0 || pitch_.y <= 0) return;
  drag_ += data.delta;
  // The cells follow the finger: dragging right brings the columns on the
  // left into view, dragging up (screen y grows upwards) the rows below.
  for (; drag_.x >= pitch_.x; drag_.x -= pitch_.x) --firstColumn_;
  for (; drag_.x <= -pitch_.x; drag_.x += pitch_.x) ++firstColumn_;
  for (; drag_.y >= pitch_.y; drag_.y -= pitch_.y) ++firstRow_;
  for (; drag_.y <= -pitch_.y; drag_.y += pitch_.y) --firstRow_;
  Refresh();
}

void GridWindow::OnPointerUp(const PointerEventData&) { drag_ = Vec2(); }

}  // namespace lh
