// The placement screen on phones and monitors, held upright or sideways, with
// a mouse or a touch screen: every control a player needs (the button bar,
// the troop buttons, the panel's tabs and its hide button, the speed choice)
// lies wholly on the screen and clear of every other, and the grid view, when
// it is up, covers none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "PlacementScenarioKit.h"

namespace {

using namespace placement_scenario;

struct Screen {
  int width, height;
  bool touch;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height << (s.touch ? " touch" : ""); }

const std::vector<Screen> kScreens = {
    {720, 1280, false},  {720, 1280, true},  {1080, 2340, false}, {1080, 2340, true},
    {1280, 720, false},  {1280, 720, true},  {2340, 1080, false}, {2340, 1080, true},
};

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A rectangle in its own units and the map from them to canvas units
// (canvas = offset + scale * local), as the canvas lays its tree out.
struct Space {
  Box rect;
  double ox = 0, oy = 0, sx = 1, sy = 1;
};

std::string ParentPath(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Screen pixels per canvas unit, as the canvas scaler in the dump sets it.
double CanvasScale(const json& dump, const Screen& screen) {
  const json& f = scenario::Component(dump, "Canvas", "CanvasScaler").at("fields");
  const double lw = std::log2(screen.width / f["referenceResolution"][0].get<double>());
  const double lh = std::log2(screen.height / f["referenceResolution"][1].get<double>());
  const std::string mode = f.at("screenMatchMode");
  if (mode == "Expand") return std::exp2(std::min(lw, lh));
  if (mode == "Shrink") return std::exp2(std::max(lw, lh));
  const double match = f.at("matchWidthOrHeight");
  return std::exp2(lw + (lh - lw) * match);
}

Space SpaceOf(const json& dump, const std::string& path, const Screen& screen, double scale) {
  if (path == "Canvas") {
    const double w = screen.width / scale, h = screen.height / scale;
    return {{-w / 2, -h / 2, w / 2, h / 2}};
  }
  const Space parent = SpaceOf(dump, ParentPath(path), screen, scale);
  const json* object = scenario::FindObject(dump, path);
  if (!object || !scenario::FindComponent(*object, "RectTransform")) {
    ADD_FAILURE() << "no rectangle at " << path;
    return parent;
  }
  const json& f = scenario::FindComponent(*object, "RectTransform")->at("fields");
  const double pw = parent.rect.x1 - parent.rect.x0, ph = parent.rect.y1 - parent.rect.y0;
  const double ax0 = parent.rect.x0 + pw * f["anchorMin"][0].get<double>();
  const double ay0 = parent.rect.y0 + ph * f["anchorMin"][1].get<double>();
  const double ax1 = parent.rect.x0 + pw * f["anchorMax"][0].get<double>();
  const double ay1 = parent.rect.y0 + ph * f["anchorMax"][1].get<double>();
  const double pivX = f["pivot"][0], pivY = f["pivot"][1];
  const double w = ax1 - ax0 + f["sizeDelta"][0].get<double>();
  const double h = ay1 - ay0 + f["sizeDelta"][1].get<double>();
  const double px = ax0 + (ax1 - ax0) * pivX + f["anchoredPosition"][0].get<double>();
  const double py = ay0 + (ay1 - ay0) * pivY + f["anchoredPosition"][1].get<double>();
  Space s;
  s.rect = {-pivX * w, -pivY * h, (1 - pivX) * w, (1 - pivY) * h};
  s.ox = parent.ox + parent.sx * px;
  s.oy = parent.oy + parent.sy * py;
  s.sx = parent.sx * object->at("localScale")[0].get<double>();
  s.sy = parent.sy * object->at("localScale")[1].get<double>();
  return s;
}

// The object's rectangle in screen pixels, origin bottom left.
Box ScreenBox(const json& dump, const std::string& path, const Screen& screen) {
  const double scale = CanvasScale(dump, screen);
  const Space s = SpaceOf(dump, path, screen, scale);
  auto x = [&](double local) { return screen.width / 2.0 + (s.ox + s.sx * local) * scale; };
  auto y = [&](double local) { return screen.height / 2.0 + (s.oy + s.sy * local) * scale; };
  return {x(s.rect.x0), y(s.rect.y0), x(s.rect.x1), y(s.rect.y1)};
}

bool Overlap(const Box& a, const Box& b) {
  constexpr double kTouching = 0.5;  // pixels: edges that meet do not overlap
  return a.x0 < b.x1 - kTouching && b.x0 < a.x1 - kTouching && a.y0 < b.y1 - kTouching && b.y0 < a.y1 - kTouching;
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << ", " << b.y0 << ") .. (" << b.x1 << ", " << b.y1 << ")";
}

bool ActiveAt(const json& dump, const std::string& path) {
  const json* o = scenario::FindObject(dump, path);
  return o && o->at("activeInHierarchy").get<bool>();
}

class PlacementLayout : public PlacementScenario, public ::testing::WithParamInterface<Screen> {};

TEST_P(PlacementLayout, EveryControlIsOnTheScreenAndClearOfTheOthers) {
  const Screen screen = GetParam();
  extraArgs = {"--size", std::to_string(screen.width) + "x" + std::to_string(screen.height)};
  if (screen.touch) extraArgs.push_back("--touch");
  for (const std::string scene : {"Meadow", "Dunes", "Glacier"}) {
    SCOPED_TRACE(scene);
    const Outcome r = Play(scene, 0, {}, kPlaceFrom, scene);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump.at("touchScreen").get<bool>(), screen.touch);

    std::vector<std::string> controls = {"Canvas/Buttons/Coins", "Canvas/Buttons/Clear", "Canvas/Buttons/GridButton",
                                         "Canvas/Buttons/StartButton", "Canvas/LeftPanel/StatsTab",
                                         "Canvas/LeftPanel/TopDownTab", "Canvas/LeftPanel/HideButton", "Canvas/Speed"};
    // A touch screen has no erase button: a second tap on a troop takes it back.
    EXPECT_EQ(ActiveAt(r.dump, "Canvas/Buttons/Erase"), !screen.touch);
    if (!screen.touch) controls.push_back("Canvas/Buttons/Erase");
    for (size_t i = 0; i < kTroops.size(); ++i) controls.push_back("Canvas/LeftPanel/Characters/" + std::to_string(i));
    if (ActiveAt(r.dump, "Canvas/Zoom")) controls.push_back("Canvas/Zoom");

    std::vector<Box> boxes;
    for (const std::string& path : controls) {
      ASSERT_TRUE(ActiveAt(r.dump, path)) << path << " is up";
      const Box b = ScreenBox(r.dump, path, screen);
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= screen.width && b.y1 <= screen.height)
          << path << " at " << b << " runs off the screen";
      EXPECT_GT(b.x1 - b.x0, 20) << path << " is too small to press";
      boxes.push_back(b);
    }
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(Overlap(boxes[i], boxes[j]))
            << controls[i] << " at " << boxes[i] << " overlaps " << controls[j] << " at " << boxes[j];

    // The troop panel (its map included) and the controls outside it keep apart.
    const Box panel = ScreenBox(r.dump, "Canvas/LeftPanel", screen);
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].rfind("Canvas/LeftPanel/", 0) != 0) {
        EXPECT_FALSE(Overlap(panel, boxes[i])) << controls[i] << " at " << boxes[i] << " covers the troop panel";
      }

    // The open tab's page lies below the tabs.
    for (const std::string page : {"Canvas/LeftPanel/Stats", "Canvas/LeftPanel/TopDown"})
      if (ActiveAt(r.dump, page)) {
        for (const std::string tab : {"Canvas/LeftPanel/StatsTab", "Canvas/LeftPanel/TopDownTab"}) {
          EXPECT_FALSE(Overlap(ScreenBox(r.dump, page, screen), ScreenBox(r.dump, tab, screen)))
              << page << " covers " << tab;
        }
      }

    // The grid view (up from the start on a touch screen) sits on the screen
    // beside the troop panel and covers none of the controls.
    const Box grid = ScreenBox(r.dump, "Canvas/GridView", screen);
    EXPECT_TRUE(grid.x0 >= 0 && grid.y0 >= 0 && grid.x1 <= screen.width && grid.y1 <= screen.height)
        << "the grid view at " << grid << " runs off the screen";
    EXPECT_FALSE(Overlap(grid, panel)) << "the grid view covers the panel";
    for (size_t i = 0; i < controls.size(); ++i)
      EXPECT_FALSE(Overlap(grid, boxes[i])) << "the grid view at " << grid << " covers " << controls[i];
    if (ActiveAt(r.dump, "Canvas/Zoom") || screen.touch) {
      EXPECT_FALSE(Overlap(grid, ScreenBox(r.dump, "Canvas/Zoom", screen))) << "the grid view covers the zoom slider";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PlacementLayout, ::testing::ValuesIn(kScreens));

}  // namespace
