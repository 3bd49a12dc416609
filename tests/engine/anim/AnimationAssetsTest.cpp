/*
 * Loads a controller, its clips and a scene from asset files and plays them on a real Animator.
 * Setting "State" to 1 starts the Show state, whose clip has to reach a component field, a child's
 * scale and a method call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

// A scene component for the loaded clip to animate and call.
class Fader : public Component {
 public:
  float alpha = 1;
  std::vector<int> shown;
  void Shown(int n) { shown.push_back(n); }
  // Reflection finds the members by these strings, not by their C++ names, so they have to agree
  // with the asset files.
  static void Describe(TypeBuilder<Fader>& t) {
    t.Name("Fader");
    t.Field<&Fader::alpha>("alpha");
    t.Method<&Fader::Shown>("Shown");
  }
};

TEST(AnimationAssets, ControllerAndClipsLoadFromFilesAndPlay) {
  TypeRegistry types;
  RegisterAnimTypes(types);
  // Fader has to be registered as well, since the assets refer to it and the database resolves
  // types through this registry.
  types.Add<Fader>();
  AssetDatabase db(LINEHOLD_SOURCE_DIR "/tests/engine/anim/data/assets", types);
  EXPECT_EQ(db.CheckAll(), std::vector<std::string>{});

  test::TestWorld w;
  AnimationSystem system;
  w.world.AddSystem(&system);
  db.Attach(w.world);
  db.LoadSceneNow(w.world, "Hud");
  GameObject* banner = w.world.Find("Banner");
  ASSERT_NE(banner, nullptr);
  Animator* animator = banner->GetComponent<Animator>();
  Fader* fader = banner->GetComponent<Fader>();
  ASSERT_TRUE(animator->controller);
  EXPECT_EQ(animator->controller->states.size(), 2u);
  EXPECT_TRUE(animator->HasParameter(Animator::StringToHash("pulse")));

  animator->SetInteger("State", 1);
  w.StepSeconds(0.25);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Show"));
  EXPECT_GT(fader->alpha, 0.3f);
  EXPECT_LT(fader->alpha, 0.7f);
  w.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(fader->alpha, 1);
  const Vec3 scale = banner->transform().Find("Label")->LocalScale();
  EXPECT_FLOAT_EQ(scale.y, 2);
  EXPECT_FLOAT_EQ(scale.x, 1);
  // Exactly one call with the argument 3 over both steps: the clip's event neither repeats nor
  // gets lost between frames.
  EXPECT_EQ(fader->shown, std::vector<int>{3});
}

}  // namespace
}  // namespace lh
