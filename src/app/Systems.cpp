// How the engine's modules are put together for a run of the game: which
// types the assets may name, which systems take part in the frame and in
// what order, and what the state dump shows of each. A module joins the game
// by adding its lines here.
#include "app/Systems.h"

#include <cmath>
#include <filesystem>

#include "app/DemoComponents.h"
#include "app/GameTypes.h"
#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/hud/AnimatableButton.h"
#include "defence/hud/UIManager.h"
#include "defence/hud/UiAnimatableElement.h"
#include "defence/level/EnemySpawner.h"
#include "defence/level/King.h"
#include "defence/level/Level.h"
#include "defence/units/OptimizedUnit.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Log.h"
#include "engine/fx/AudioSystem.h"
#include "engine/fx/FxTypes.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/platform/PlatformTypes.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraTypes.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace app {

void RegisterAllTypes(lh::TypeRegistry& registry) {
  lh::RegisterAnimTypes(registry);
  lh::RegisterFxTypes(registry);
  lh::RegisterRenderTypes(registry);
  lh::RegisterCameraTypes(registry);
  lh::RegisterPlatformTypes(registry);
  lh::RegisterUiTypes(registry);
  lh::RegisterPhysicsTypes(registry);
  lh::RegisterNavTypes(registry);
  RegisterDemoTypes(registry);
  lh::RegisterGameTypes(registry);
}

lh::GameObject* FindByPath(const lh::World& world, std::string_view path) {
  if (path.empty()) return nullptr;
  std::size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (lh::Transform* root : world.Roots()) {
    if (root->gameObject().Name() != rootName) continue;
    lh::Transform* t = root;
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    while (t && !rest.empty()) {
      std::size_t next = rest.find('/');
      t = t->Find(rest.substr(0, next));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    if (t) return &t->gameObject();
  }
  return nullptr;
}

namespace {

std::filesystem::path PrefsFile(const Options& options) {
  if (options.dataDir.empty()) return lh::Prefs::DefaultFile();
  return std::filesystem::path(options.dataDir) / "prefs.json";
}

// A widget a player could use: on an active object, enabled, and interactable
// when it has that flag.
bool Usable(const lh::Component& widget) {
  if (!widget.IsActiveAndEnabled()) return false;
  if (const lh::FieldInfo* f = widget.Type().FindField("interactable"); f && f->type->kind == lh::ValueKind::Bool)
    return *static_cast<const bool*>(f->address(const_cast<lh::Component*>(&widget)));
  return true;
}

// --- what the state dump shows beyond the reflected fields -----------------------------------------------------

nlohmann::json Vec3Json(Vec3 v) { return {lh::FloatToJson(v.x), lh::FloatToJson(v.y), lh::FloatToJson(v.z)}; }

// An event shows how many handlers listen to it (who is wired to whom).
void DumpEvents(nlohmann::json& state, std::initializer_list<std::pair<const char*, const Event*>> events) {
  for (const auto& [name, event] : events) state[name] = {{"handlers", event->Count()}};
}

// A pool shows its fixed size and how many of its objects are handed out; null before it is made.
template <class T>
nlohmann::json PoolJson(const lh::ObjectPool<T>* pool) {
  if (!pool) return nullptr;
  return {{"size", pool->Size()}, {"active", pool->ActiveCount()}};
}

// Animator parameters in their own kinds: ints as integers, bools and
// triggers as true / false (the animator stores every value as a float).
void TypeAnimatorParameters(nlohmann::json& state) {
  auto it = state.find("parameters");
  if (it == state.end() || !it->is_array()) return;
  for (nlohmann::json& p : *it) {
    if (!p.contains("type") || !p.contains("value") || !p["value"].is_number()) continue;
    const double v = p["value"].get<double>();
    if (p["type"] == "Int")
      p["value"] = static_cast<long long>(std::lround(v));
    else if (p["type"] == "Bool" || p["type"] == "Trigger")
      p["value"] = v != 0;
  }
}

// Computed properties and the values reflection cannot express (pools,
// events, optional values), written into the component's "state".
void DumpComponentExtras(const lh::Component& c, nlohmann::json& entry) {
  using namespace Game::Scripts;
  nlohmann::json& state = entry["state"];
  if (auto* line = dynamic_cast<const lh::LineRenderer*>(&c)) {
    state["positionCount"] = line->positionCount();
  } else if (auto* renderer = dynamic_cast<const lh::MeshRenderer*>(&c)) {
    // The material drawn: this object's own copy once it has one, else the shared one.
    nlohmann::json material = nullptr;
    if (const lh::Material* m = renderer->DrawnMaterial()) {
      const Color& k = m->color;
      material = {{"color", {lh::FloatToJson(k.r), lh::FloatToJson(k.g), lh::FloatToJson(k.b), lh::FloatToJson(k.a)}},
                  {"shader", m->shader}};
    }
    state["material"] = std::move(material);
  } else if (dynamic_cast<const lh::Animator*>(&c)) {
    TypeAnimatorParameters(state);
  } else if (auto* button = dynamic_cast<const lh::Button*>(&c)) {
    // The click listeners code adds (AnimatableButton), beside the scene-wired onClickCalls.
    DumpEvents(state, {{"onClick", &button->onClick}});
  } else if (auto* unit = dynamic_cast<const OptimizedUnit*>(&c)) {
    const std::optional<Vec3> target = unit->NavigationTarget();
    state["navigationTarget"] = target ? Vec3Json(*target) : nlohmann::json(nullptr);
    DumpEvents(state, {{"OnDeathTriggered", &unit->OnDeathTriggered}});
  } else if (auto* spawner = dynamic_cast<const EnemySpawner*>(&c)) {
    state["enemyPool"] = PoolJson(spawner->EnemyPool());
    DumpEvents(state,
               {{"OnEnemyDeath", &spawner->OnEnemyDeath}, {"OnEnemyDeathTriggered", &spawner->OnEnemyDeathTriggered}});
  } else if (auto* manager = dynamic_cast<const PlayerSoldierSpawnManager*>(&c)) {
    state["spawnPointPool"] = PoolJson(manager->SpawnPointPool());
    state["soldiersPool"] = PoolJson(manager->SoldiersPool());
    if (const lh::RaycastHit* hit = manager->Results()) {
      const lh::GameObject* hitObject = hit->collider ? &hit->collider->gameObject() : nullptr;
      state["results"] = {{"point", Vec3Json(hit->point)},
                          {"normal", Vec3Json(hit->normal)},
                          {"distance", lh::FloatToJson(hit->distance)},
                          {"collider", hitObject ? nlohmann::json(hitObject->Path()) : nlohmann::json(nullptr)}};
    }
  } else if (auto* level = dynamic_cast<const Level*>(&c)) {
    DumpEvents(state, {{"OnLevelLoad", &level->OnLevelLoad},
                       {"OnEnemyDeath", &level->OnEnemyDeath},
                       {"OnEnemyDeathTriggered", &level->OnEnemyDeathTriggered}});
  } else if (auto* king = dynamic_cast<const King*>(&c)) {
    DumpEvents(state, {{"OnKingAttacked", &king->OnKingAttacked}, {"OnKingDeath", &king->OnKingDeath}});
  } else if (auto* hud = dynamic_cast<const UIManager*>(&c)) {
    DumpEvents(state, {{"OnRestartButtonClick", &hud->OnRestartButtonClick},
                       {"OnNextLevelButtonClick", &hud->OnNextLevelButtonClick}});
  } else if (auto* element = dynamic_cast<const ui::UiAnimatableElement*>(&c)) {
    DumpEvents(state, {{"OnShow", &element->OnShow}, {"OnHide", &element->OnHide}});
  } else if (auto* animatable = dynamic_cast<const UI::AnimatableButton*>(&c)) {
    DumpEvents(state, {{"OnButtonClick", &animatable->OnButtonClick}});
  }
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
    world.AddSystem(&application);
    world.AddSystem(&graphics);
    world.AddSystem(&prefsSystem);
  }

  ~Impl() {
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
  lh::World& world = impl_->world;
  switch (action.kind) {
    case lh::UiAction::Kind::Click:
      if (!impl_->ui.Click(action.path))
        lh::Log::Error(action.where + ": no active, interactable button at \"" + action.path + "\"");
      return;
    case lh::UiAction::Kind::Dropdown: {
      lh::GameObject* o = FindByPath(world, action.path);
      auto* dropdown = o ? o->GetComponent<lh::Dropdown>() : nullptr;
      if (!dropdown || !Usable(*dropdown)) {
        lh::Log::Error(action.where + ": no active, interactable dropdown at \"" + action.path + "\"");
        return;
      }
      const int index = static_cast<int>(action.value);
      if (index >= static_cast<int>(dropdown->options.size())) {
        lh::Log::Error(action.where + ": the dropdown at \"" + action.path + "\" has no option " +
                       std::to_string(index));
        return;
      }
      dropdown->SetValue(index);
      return;
    }
    case lh::UiAction::Kind::Slider: {
      lh::GameObject* o = FindByPath(world, action.path);
      auto* slider = o ? o->GetComponent<lh::Slider>() : nullptr;
      if (!slider || !Usable(*slider)) {
        lh::Log::Error(action.where + ": no active, interactable slider at \"" + action.path + "\"");
        return;
      }
      slider->SetValue(action.value);
      return;
    }
  }
}

nlohmann::json Systems::Dump() const {
  const lh::World& world = impl_->world;
  lh::DumpExtras extras;
  extras.component = DumpComponentExtras;
  nlohmann::json dump = lh::DumpWorld(world, extras);
  const lh::Time& time = world.time();
  dump["frame"] = time.frameCount;
  dump["scene"] = world.ActiveSceneName();
  dump["time"] = time.timeSinceLevelLoad;
  dump["timeScale"] = lh::FloatToJson(time.timeScale);
  dump["screen"] = {{"width", world.screen().width}, {"height", world.screen().height}};

  nlohmann::json prefs = nlohmann::json::object();
  for (const auto& [key, value] : impl_->prefs.Entries()) {
    if (const int* i = std::get_if<int>(&value))
      prefs[key] = *i;
    else
      prefs[key] = lh::FloatToJson(std::get<float>(value));
  }
  dump["prefs"] = std::move(prefs);

  dump["masterVolume"] = lh::FloatToJson(impl_->audio.masterVolume());
  dump["targetFrameRate"] = impl_->application.targetFrameRate();
  nlohmann::json graphicsFields = nlohmann::json::object(), graphics = nlohmann::json::object();
  lh::FieldsToJson(lh::TypeOf<lh::GraphicsSettings>(), &impl_->graphics, graphicsFields, graphics);
  dump["graphics"] = std::move(graphics);

  return dump;
}

}  // namespace app
