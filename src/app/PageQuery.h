#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/prefs/Prefs.h"

namespace lh {
class World;
}

namespace app {

// Questions a web page (the browser tests, a page's own script) asks the
// running game, so it can find what to tap instead of guessing pixels. One
// JSON object in, one JSON object out; nothing in the game changes.
//
// Screen answers are CSS pixels of the canvas: origin at its top-left corner,
// y down, drawable pixels divided by the pixel ratio (the request's
// "pixelRatio", else the device's: the browser's devicePixelRatio, 1 off the
// web). The page adds the canvas's own offset in the page.
//
//   {"query":"scene"}
//     -> {"scene", "frame", "time", "screen":{"width","height"} (drawable px), "pixelRatio"}
//   {"query":"object","path":"Canvas/StartPanel/Campaign"[,"component":"Button"]}
//     -> {"found":false} when no active object is there (the paths the
//        harness's "click" lines take), else {"found":true, "path",
//        "components":[type names], "children":[names of the active children],
//        "rect":{"left","top","width","height"} and "center":[x,y] (objects with
//        a RectTransform), "interactable" (its Button, Dropdown or Slider takes
//        clicks; null without one), "reachable" (a tap at the centre lands on
//        it or on something below it, not on a widget drawn over it),
//        "text" (its Text), and with "component" that component's
//        {"enabled","fields","state"} as the state dump shows it (null when the
//        object has none)}
//   {"query":"point","world":[x,y,z]}
//     -> {"point":[x,y], "onScreen":bool, "underUi": the path of the UI object a
//        tap there lands on, or null when it reaches the world}; "point" null
//        behind or without the main camera
//   {"query":"prefs"} -> {"prefs":{every stored key: value}}
//
// A request that cannot be answered (not JSON, an unknown query, a missing
// key) gets {"error": "why"}.
nlohmann::json AnswerQuery(lh::World& world, std::string_view request, float pixelRatio);

// The world linehold_query reads: the game's Systems set it while they
// exist (a run has one at a time; a later one takes over).
void SetQueriedWorld(lh::World* world);
lh::World* QueriedWorld();

// The device's pixel ratio: the browser's devicePixelRatio on the web, else 1.
float DevicePixelRatio();

// Every stored key and its value, as the state dump writes them.
nlohmann::json StoredSettingsJson(const lh::Prefs& prefs);

}  // namespace app

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define LINEHOLD_PAGE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define LINEHOLD_PAGE_EXPORT
#endif

// The page's entry (Module.ccall("linehold_query", "string", ["string"], [json])):
// the answer to one request about the queried world as JSON text, or
// {"error":"no game is running"}. The text stays valid until the next call.
extern "C" LINEHOLD_PAGE_EXPORT const char* linehold_query(const char* request);
