// How the engine's modules are put together for a run of the game: which
// systems take part in the frame and in what order, and the parts of the
// state dump that belong to no object (clocks, stored settings, platform
// settings). What each object shows is its types' own reflection.
#include "app/Systems.h"

#include <filesystem>

#include "app/PageQuery.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Log.h"
#include "engine/fx/AudioSystem.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiActions.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/WindowShell.h"
#include "menus/Settings.h"

namespace app {
namespace {

std::filesystem::path PrefsFile(const Options& options) {
  if (options.dataDir.empty()) return lh::Prefs::DefaultFile();
  return std::filesystem::path(options.dataDir) / "prefs.json";
}

}  // namespace

struct Systems::Impl {
  Impl(lh::World& w, lh::AssetDatabase& a, const Options& options, lh::InputBackend* backend)
      : world(w),
        assets(a),
        input(backend),
        ui(w),
        audio(&w),
        application(&w),
        prefs(PrefsFile(options)),
        prefsSystem(w, prefs) {
    // The frame order: input first, so the UI routes this frame's pointer;
    // the stored settings last, so a frame's writes go to disk together.
    world.AddSystem(&input);
    world.AddSystem(&ui);
    world.AddSystem(&animation);
    world.AddSystem(&audio);
    world.AddSystem(&physics);
    world.AddSystem(&nav);
    application.SetTouchScreen(options.touch);
    world.AddSystem(&application);
    world.AddSystem(&graphics);
    world.AddSystem(&prefsSystem);
    // The stored volume holds from the first frame of whichever scene comes
    // first, also one without the settings panel that applies it (a defence
    // level opened straight from the command line, the end screen).
    if (prefs.HasKey(Settings::kVolumeKey)) audio.RestoreVolume(prefs.GetFloat(Settings::kVolumeKey, 1));
    SetQueriedWorld(&world);
  }

  ~Impl() {
    if (QueriedWorld() == &world) SetQueriedWorld(nullptr);
    // The objects go while their systems are still there to be told.
    world.Clear();
    for (lh::WorldSystem* s : std::initializer_list<lh::WorldSystem*>{&prefsSystem, &graphics, &application, &nav,
                                                                      &physics, &audio, &animation, &ui, &input})
      world.RemoveSystem(s);
  }

  lh::World& world;
  lh::AssetDatabase& assets;
  lh::Input input;
  lh::UiSystem ui;
  lh::AnimationSystem animation;
  lh::AudioSystem audio;
  lh::PhysicsWorld physics;
  lh::NavSystem nav;
  lh::Application application;
  lh::GraphicsSettings graphics;
  lh::Prefs prefs;
  lh::PrefsSystem prefsSystem;
};

Systems::Systems(lh::World& world, lh::AssetDatabase& assets, const Options& options, lh::InputBackend* input)
    : impl_(std::make_unique<Impl>(world, assets, options, input)) {}

Systems::~Systems() = default;

bool Systems::QuitRequested() const { return impl_->application.quitRequested(); }

std::optional<Vec2> Systems::Project(Vec3 point) const {
  const lh::Camera* camera = lh::Camera::Main(impl_->world);
  if (!camera) return std::nullopt;
  Vec3 screen = camera->WorldToScreenPoint(point);
  if (!(screen.z > 0)) return std::nullopt;
  return Vec2(screen.x, screen.y);
}

void Systems::HandleUiAction(const lh::UiAction& action) {
  if (const std::optional<std::string> refused = lh::ApplyUiAction(impl_->world, action))
    lh::Log::Error(action.where + ": " + *refused);
}

nlohmann::json Systems::Dump() const {
  const lh::World& world = impl_->world;
  nlohmann::json dump = lh::DumpWorld(world);
  const lh::Time& time = world.time();
  dump["frame"] = time.frameCount;
  dump["scene"] = world.ActiveSceneName();
  dump["time"] = time.timeSinceLevelLoad;
  dump["timeScale"] = lh::FloatToJson(time.timeScale);
  dump["screen"] = {{"width", world.screen().width},
                    {"height", world.screen().height},
                    {"density", lh::FloatToJson(world.screen().density)}};

  // Every widget a finger could press, as laid out on this screen: what the
  // layout checks measure (sizes in pixels; divide by density for dp).
  std::vector<lh::UiControl> controls;
  impl_->ui.Controls(controls);
  nlohmann::json list = nlohmann::json::array();
  for (const lh::UiControl& c : controls)
    list.push_back({{"path", c.handler->gameObject().Path()},
                    {"type", c.handler->Type().name},
                    {"rect",
                     {lh::FloatToJson(c.rect.x), lh::FloatToJson(c.rect.y), lh::FloatToJson(c.rect.width),
                      lh::FloatToJson(c.rect.height)}},
                    {"reachable", c.reachable},
                    {"interactable", c.interactable}});
  dump["controls"] = std::move(list);

  // Every label drawn on the screen's canvases, measured with the window's
  // font: where its lines fall, what it is drawn on and what lies over it
  // (the layout checks of overlap, clipping, letter size and contrast).
  static lh::gl::TextLayout font;
  if (!font.loaded()) font.Load(lh::ShellOptions{}.fontPath);
  std::vector<lh::UiTextBox> texts;
  std::vector<lh::gl::TextLine> lines;
  impl_->ui.Texts(
      [&](std::string_view text, float size, float width, std::vector<float>& widths) {
        font.Lines(text, size, width, lines);
        widths.clear();
        for (const lh::gl::TextLine& l : lines) widths.push_back(l.width);
      },
      texts);
  auto rect = [](const lh::Rect& r) {
    return nlohmann::json::array(
        {lh::FloatToJson(r.x), lh::FloatToJson(r.y), lh::FloatToJson(r.width), lh::FloatToJson(r.height)});
  };
  auto path = [](const lh::Component* c) { return c ? nlohmann::json(c->gameObject().Path()) : nlohmann::json(); };
  nlohmann::json labels = nlohmann::json::array();
  for (const lh::UiTextBox& t : texts)
    labels.push_back({{"path", t.text->gameObject().Path()},
                      {"text", t.text->text},
                      {"rect", rect(t.box)},
                      {"ink", rect(t.ink)},
                      {"size", lh::FloatToJson(t.size)},
                      {"lines", t.lines},
                      {"contrast", lh::FloatToJson(t.contrast)},
                      {"behind", path(t.behind)},
                      {"outlined", t.outlined},
                      {"hidden", t.hidden},
                      {"coveredBy", path(t.coveredBy)},
                      {"picture", path(t.picture)}});
  dump["texts"] = std::move(labels);

  // Every panel and picture drawn on the screen's canvases, in drawing order
  // (labels are in "texts"): how much of the screen a menu hides, and how
  // opaque it is there.
  std::vector<lh::Graphic*> drawn;
  impl_->ui.GraphicsInDrawOrder(drawn);
  nlohmann::json panels = nlohmann::json::array();
  for (const lh::Graphic* g : drawn) {
    const lh::RectTransform* box = g->rectTransform();
    if (dynamic_cast<const lh::Text*>(g) || !box) continue;
    panels.push_back({{"path", g->gameObject().Path()},
                      {"rect", rect(box->ScreenRect())},
                      {"alpha", lh::FloatToJson(g->EffectiveColor().a)}});
  }
  dump["panels"] = std::move(panels);

  dump["prefs"] = StoredSettingsJson(impl_->prefs);

  dump["masterVolume"] = lh::FloatToJson(impl_->audio.masterVolume());
  dump["audioMuted"] = impl_->audio.muted();
  dump["targetFrameRate"] = impl_->application.targetFrameRate();
  dump["touchScreen"] = impl_->application.touchScreen();
  nlohmann::json graphicsFields = nlohmann::json::object(), graphics = nlohmann::json::object();
  lh::FieldsToJson(lh::TypeOf<lh::GraphicsSettings>(), &impl_->graphics, graphicsFields, graphics);
  dump["graphics"] = std::move(graphics);

  return dump;
}

}  // namespace app
