/*
 * Turns a JSON request about the running game into a JSON answer. linehold_query takes the world
 * last given to SetQueriedWorld and hands it to AnswerQuery, which parses the text, settles the
 * pixel ratio and picks one answer builder by the "query" string. The builders look up objects and
 * raycast in drawable pixels and go through CssMap only when they write positions out. A malformed
 * request comes back as an object with an "error" key, and linehold_query turns a thrown
 * std::exception into the same shape.
 */
#include "app/PageQuery.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/assets/StateDump.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPath.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace app {
namespace {

using json = nlohmann::json;

lh::World* queriedWorld = nullptr;  // the running game's world, or null between runs

json Error(std::string why) { return {{"error", std::move(why)}}; }

// Drawable pixels (origin lower left, y up) to the canvas's CSS pixels
// (origin top left, y down).
struct CssMap {
  // A divisor, so it must not be zero. With ratio 2 and screenHeight 1440, the drawable point
  // (200, 1000) becomes (100, 220): 200 / 2 and (1440 - 1000) / 2.
  float ratio;
  int screenHeight;
  float X(float x) const { return x / ratio; }
  float Y(float y) const { return (static_cast<float>(screenHeight) - y) / ratio; }
  json Point(Vec2 p) const { return json::array({lh::FloatToJson(X(p.x)), lh::FloatToJson(Y(p.y))}); }
};

// Whether the widget on object takes clicks; null when it has none.
json Interactable(const lh::GameObject& object) {
  if (const auto* b = object.GetComponent<lh::Button>()) return b->IsInteractable();
  if (const auto* d = object.GetComponent<lh::Dropdown>()) return d->IsInteractable();
  if (const auto* s = object.GetComponent<lh::Slider>()) return s->IsInteractable();
  return nullptr;
}

// Climbs from hit through its parents until it meets object, so a hit on a button's label counts
// as a hit on the button. A null hit, where the raycast found nothing, gives false.
bool IsAtOrBelow(const lh::GameObject* hit, const lh::GameObject& object) {
  for (const lh::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent())
    if (&t->gameObject() == &object) return true;
  return false;
}

json SceneAnswer(const lh::World& world, float ratio) {
  return {{"scene", world.ActiveSceneName()},
          {"frame", world.time().frameCount},
          {"time", world.time().timeSinceLevelLoad},
          {"screen", {{"width", world.screen().width}, {"height", world.screen().height}}},
          {"pixelRatio", lh::FloatToJson(ratio)}};
}

json ObjectAnswer(lh::World& world, const json& request, const CssMap& css) {
  const auto path = request.find("path");
  if (path == request.end() || !path->is_string()) return Error("\"object\" needs a \"path\" string");
  const lh::GameObject* object = lh::FindByPath(world, path->get<std::string>());
  if (!object) return {{"found", false}};

  json answer = {{"found", true}, {"path", object->Path()}};
  json components = json::array(), children = json::array();
  for (const auto& c : object->Components()) components.push_back(c->Type().name);
  // Tests each child's own active flag; object itself was already found by path.
  for (const lh::Transform* child : object->transform().Children())
    if (child->gameObject().ActiveSelf()) children.push_back(child->gameObject().Name());
  answer["components"] = std::move(components);
  answer["children"] = std::move(children);
  answer["interactable"] = Interactable(*object);
  if (const auto* text = object->GetComponent<lh::Text>()) answer["text"] = text->text;

  if (const auto* rect = object->GetComponent<lh::RectTransform>()) {
    const lh::Rect r = rect->ScreenRect().Normalized();
    // The flip of y makes the upper edge yMax the CSS top: with height 720, ratio 2 and yMax 700,
    // top is 10. Width and height are lengths, so they are only divided, never flipped.
    answer["rect"] = {{"left", lh::FloatToJson(css.X(r.xMin()))},
                      {"top", lh::FloatToJson(css.Y(r.yMax()))},
                      {"width", lh::FloatToJson(r.width / css.ratio)},
                      {"height", lh::FloatToJson(r.height / css.ratio)}};
    answer["center"] = css.Point(r.center());
    const lh::UiSystem* ui = world.GetSystem<lh::UiSystem>();
    // The raycast takes the centre in drawable pixels, not the converted one in "center". Without
    // a UiSystem the answer is false.
    answer["reachable"] = ui && IsAtOrBelow(ui->RaycastTop(r.center()), *object);
  }

  if (const auto type = request.find("component"); type != request.end()) {
    if (!type->is_string()) return Error("\"component\" must be a type name");
    // Stays null when no component matches, which tells the page that the object exists but lacks
    // that type.
    json found = nullptr;
    for (const auto& c : object->Components()) {
      // The name must match exactly, and the first match ends the search, so a second component of
      // the same type is not reported.
      if (c->Type().name != type->get<std::string>()) continue;
      json fields = json::object(), state = json::object();
      lh::FieldsToJson(c->Type(), static_cast<lh::Component*>(c.get()), fields, state);
      found = {{"enabled", c->Enabled()}, {"fields", std::move(fields)}, {"state", std::move(state)}};
      break;
    }
    answer["component"] = std::move(found);
  }
  return answer;
}

json PointAnswer(lh::World& world, const json& request, const CssMap& css) {
  const auto at = request.find("world");
  // Shape and element types are checked before the indexing below, since get<float> throws on a
  // value that is not a number.
  if (at == request.end() || !at->is_array() || at->size() != 3 ||
      !std::all_of(at->begin(), at->end(), [](const json& v) { return v.is_number(); }))
    return Error("\"point\" needs \"world\": [x, y, z]");
  const Vec3 point((*at)[0].get<float>(), (*at)[1].get<float>(), (*at)[2].get<float>());
  const lh::Camera* camera = lh::Camera::Main(world);
  const Vec3 screen = camera ? camera->WorldToScreenPoint(point) : Vec3();
  // Written as !(z > 0) rather than z <= 0 so that a NaN depth is also turned away.
  if (!camera || !(screen.z > 0)) return {{"point", nullptr}, {"onScreen", false}};
  // The right and top edges are exclusive: on a 1280 wide screen x = 1279.5 is on screen and x =
  // 1280 is not. A point off screen still gets its coordinates, with "onScreen" false.
  const bool onScreen = screen.x >= 0 && screen.x < static_cast<float>(world.screen().width) && screen.y >= 0 &&
                        screen.y < static_cast<float>(world.screen().height);
  const lh::UiSystem* ui = world.GetSystem<lh::UiSystem>();
  const lh::GameObject* widget = ui ? ui->RaycastTop(Vec2(screen.x, screen.y)) : nullptr;
  return {{"point", css.Point(Vec2(screen.x, screen.y))},
          {"onScreen", onScreen},
          {"underUi", widget ? json(widget->Path()) : json(nullptr)}};
}

json PrefsAnswer(const lh::World& world) {
  const auto* prefs = world.GetSystem<lh::PrefsSystem>();
  return {{"prefs", prefs ? StoredSettingsJson(prefs->prefs()) : json::object()}};
}

}  // namespace

json AnswerQuery(lh::World& world, std::string_view text, float pixelRatio) {
  // With exceptions turned off, a parse failure yields a discarded value, which the next line
  // tests for.
  const json request = json::parse(text.begin(), text.end(), nullptr, false);
  if (request.is_discarded() || !request.is_object()) return Error("the request is not a JSON object");
  const auto query = request.find("query");
  if (query == request.end() || !query->is_string()) return Error("the request has no \"query\" string");

  float ratio = pixelRatio;
  // A ratio in the request overrides the caller's. Zero and negative numbers are refused because
  // CssMap divides by it.
  if (const auto r = request.find("pixelRatio"); r != request.end()) {
    if (!r->is_number() || !(r->get<double>() > 0) || !std::isfinite(r->get<double>()))
      return Error("\"pixelRatio\" must be a positive number");
    ratio = r->get<float>();
  }
  const CssMap css{ratio, world.screen().height};

  // Refers into request, which lives until the function returns.
  const std::string& kind = query->get_ref<const std::string&>();
  if (kind == "scene") return SceneAnswer(world, ratio);
  if (kind == "object") return ObjectAnswer(world, request, css);
  if (kind == "point") return PointAnswer(world, request, css);
  if (kind == "prefs") return PrefsAnswer(world);
  return Error("no query \"" + kind + "\" (scene, object, point, prefs)");
}

// A later call replaces the earlier world. The Systems destructor passes null only while its own
// world is still the one set, so tearing down an older run leaves a newer one in place.
void SetQueriedWorld(lh::World* world) { queriedWorld = world; }
lh::World* QueriedWorld() { return queriedWorld; }

float DevicePixelRatio() {
#ifdef __EMSCRIPTEN__
  return static_cast<float>(emscripten_get_device_pixel_ratio());
#else
  return 1;
#endif
}

// Shared by the "prefs" query and the state dump in Systems, so a change of format here shows in
// both.
json StoredSettingsJson(const lh::Prefs& prefs) {
  json out = json::object();
  for (const auto& [key, value] : prefs.Entries()) {
    // A value that is not an int is read as a float; std::get throws if the variant holds anything
    // else.
    if (const int* i = std::get_if<int>(&value))
      out[key] = *i;
    else
      out[key] = lh::FloatToJson(std::get<float>(value));
  }
  return out;
}

}  // namespace app

const char* linehold_query(const char* request) {
  static std::string answer;  // what the caller reads until its next call
  lh::World* world = app::QueriedWorld();
  nlohmann::json reply;
  // An exception must not escape through the C entry point into the page's script.
  try {
    reply = world ? app::AnswerQuery(*world, request ? request : "", app::DevicePixelRatio())
                  : nlohmann::json{{"error", "no game is running"}};
  } catch (const std::exception& e) {
    reply = {{"error", e.what()}};
  }
  // Invalid UTF-8, say in an object's name, is replaced instead of making dump throw, which
  // matters because this line is outside the try block. Assigning to the static string ends the
  // life of the text returned by the previous call.
  answer = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return answer.c_str();
}
