/*
 * Loads scenes, templates and resources from a small game tree on disk and checks the objects,
 * references and errors that come out. LoadSceneNow takes effect at once, whereas LoadScene and
 * ReloadActiveScene leave a request that is carried out at the end of a frame, so their tests step
 * the world before looking at the result. Templates and resources are kept per name, which is why
 * many checks compare pointers and not contents. SetUp attaches the database to the world so that
 * it can be found from there.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AssetTestTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Log.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::Health;
using test::LevelData;
using test::Material;
using test::Probe;
using test::Spawner;
using test::Unit;
using test::Wave;

// The macro has to expand to a string literal, because the path is formed by joining adjacent
// literals.
const char* kGameAssets = LINEHOLD_SOURCE_DIR "/tests/engine/assets/data/game/assets";

class AssetDatabaseTest : public ::testing::Test {
 protected:
  // The registry comes first because the database is built from it. The world is last and so is
  // destroyed first, while the database attached to it still exists.
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db{kGameAssets, types};
  test::TestWorld w;

  void SetUp() override { db.Attach(w.world); }

  // Searches every root depth first and returns the first object whose full path matches, or null.
  // Inactive objects are found too, which the tests need for Banner and Guard.
  GameObject* ByPath(const std::string& path) {
    for (Transform* root : w.world.Roots()) {
      GameObject* found = FindIn(root->gameObject(), path);
      if (found) return found;
    }
    return nullptr;
  }
  // Path() includes the parents, so the whole path is passed down unchanged and compared at each
  // level.
  static GameObject* FindIn(GameObject& o, const std::string& path) {
    if (o.Path() == path) return &o;
    for (Transform* c : o.transform().Children())
      if (GameObject* f = FindIn(c->gameObject(), path)) return f;
    return nullptr;
  }
};

TEST_F(AssetDatabaseTest, GoodTreeChecksClean) {
  EXPECT_EQ(db.CheckAll(), std::vector<std::string>{});
  EXPECT_EQ(db.SceneList(), (std::vector<std::string>{"Menu", "Battle"}));
  EXPECT_EQ(db.SceneNameAt(1), "Battle");
  // An index past the end or below zero gives an empty name and no error.
  EXPECT_EQ(db.SceneNameAt(2), "");
  EXPECT_EQ(db.SceneNameAt(-1), "");
  EXPECT_TRUE(db.HasScene("Menu"));
  // Scene names are case sensitive.
  EXPECT_FALSE(db.HasScene("menu"));
}

TEST_F(AssetDatabaseTest, SceneLoadsEveryKindOfValue) {
  db.LoadSceneNow(w.world, "Menu");
  EXPECT_EQ(w.world.ActiveSceneName(), "Menu");
  ASSERT_EQ(w.world.Roots().size(), 3u);

  GameObject* commander = w.world.Find("Commander");
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(commander->Tag(), "Knight");
  EXPECT_EQ(commander->transform().LocalPosition(), Vec3(1.5f, 0, -2.25f));
  EXPECT_EQ(commander->transform().LocalScale(), Vec3(2, 2, 2));
  Unit* unit = commander->GetComponent<Unit>();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->lives, 4);
  // An exact comparison: the number in the file has to become the same float as the literal 0.1f.
  EXPECT_EQ(unit->speed, 0.1f);
  EXPECT_EQ(unit->mood, test::Mood::ATTACK);
  EXPECT_EQ(unit->title, "The \"first\" one");
  EXPECT_EQ(unit->offset, Vec2(0.5f, -1));
  EXPECT_EQ(unit->home, Vec3(3, 0.25f, 7));
  EXPECT_EQ(unit->tint, Color(1, 0.5f, 0, 0.75f));

  GameObject* banner = ByPath("Canvas/Hud/Banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->ActiveSelf());
  // Banner is inactive, but a reference to one of its components must still resolve.
  EXPECT_EQ(unit->health.Get(), banner->GetComponent<Health>());
  EXPECT_EQ(unit->target.Get(), ByPath("Canvas/Hud"));
  ASSERT_EQ(unit->parts.size(), 3u);
  EXPECT_EQ(unit->parts[0].Get(), w.world.Find("Canvas"));
  EXPECT_EQ(unit->parts[1].Get(), banner);
  // An empty reference keeps its place in the list, so the size stays 3 and later positions do not
  // shift.
  EXPECT_FALSE(unit->parts[2]);
  ASSERT_EQ(unit->slots.size(), 2u);
  EXPECT_EQ(unit->slots[0].holder.Get(), w.world.Find("Main Camera"));
  EXPECT_EQ(unit->slots[0].weight, 7);
  EXPECT_FALSE(unit->slots[1].holder);

  Spawner* spawner = commander->GetComponent<Spawner>();
  ASSERT_NE(spawner, nullptr);
  EXPECT_FALSE(spawner->Enabled());
  EXPECT_EQ(spawner->nextScene, "Battle");
  // A prefab field points at the root of the loaded template itself and not at a copy in the
  // world.
  EXPECT_EQ(spawner->prefab.root, &db.LoadTemplate("Soldier").Root());
  ASSERT_EQ(spawner->waves.size(), 2u);
  // The same resource named in several places gives one shared instance, across components as
  // well.
  EXPECT_EQ(spawner->waves[0].Get(), spawner->waves[1].Get());
  EXPECT_EQ(unit->wave.Get(), spawner->waves[0].Get());
}

TEST_F(AssetDatabaseTest, TemplateInstanceInSceneGetsOverridesAndItsOwnReferences) {
  db.LoadSceneNow(w.world, "Battle");
  GameObject* hero = w.world.Find("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->Tag(), "Knight");
  EXPECT_EQ(hero->transform().LocalPosition(), Vec3(1, 0, 2));
  Unit* unit = hero->GetComponent<Unit>();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->lives, 9) << "scene override";
  EXPECT_EQ(unit->speed, 2.5f) << "template value";
  EXPECT_EQ(unit->target.Get(), w.world.Find("Flag")) << "override resolved in the scene";
  GameObject* body = ByPath("Hero/Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(unit->health.Get(), body->GetComponent<Health>()) << "template reference into this copy";
  ASSERT_EQ(unit->parts.size(), 3u);
  EXPECT_EQ(unit->parts[0].Get(), hero);
  EXPECT_EQ(unit->parts[2].Get(), ByPath("Hero/Body/Sword"));
  EXPECT_FALSE(ByPath("Hero/Body/Sword")->ActiveSelf());
  EXPECT_EQ(unit->prefab.root, &db.LoadTemplate("Soldier").Root());

  GameObject* guard = ByPath("Guard");
  ASSERT_NE(guard, nullptr);
  EXPECT_FALSE(guard->ActiveSelf());
  EXPECT_EQ(guard->GetComponent<Unit>()->health.Get(), ByPath("Guard/Body")->GetComponent<Health>());
  // Two instances of a template must not share parts: each unit points at the Health of its own
  // Body.
  EXPECT_NE(guard->GetComponent<Unit>()->health.Get(), unit->health.Get());
}

TEST_F(AssetDatabaseTest, ComponentsWakeOnlyOnceTheWholeSceneIsMade) {
  db.LoadSceneNow(w.world, "Battle");
  // Watcher's Awake reads Hero, made and filled before it; Hero's probe points
  // at Guard, which stays inactive (its components never wake).
  Probe* watcher = w.world.Find("Watcher")->GetComponent<Probe>();
  EXPECT_EQ(watcher->valueAtAwake, 11);
  EXPECT_TRUE(watcher->otherAtAwake);
  // The 9 is Hero's lives after the scene override, so overrides are applied before any Awake that
  // can read them.
  EXPECT_EQ(watcher->otherLivesAtAwake, 9);
  Probe* heroProbe = w.world.Find("Hero")->GetComponent<Probe>();
  EXPECT_EQ(heroProbe->valueAtAwake, 5);
  EXPECT_TRUE(heroProbe->otherAtAwake);
  // Guard's own components do not wake, yet its fields are filled and can be read by others.
  EXPECT_EQ(heroProbe->otherLivesAtAwake, 3);
  EXPECT_EQ(w.world.Find("Hero")->transform().Find("Body")->gameObject().GetComponent<Health>()->currentHitPoints, 42)
      << "awake ran after the authored maxHitPoints was set";
  EXPECT_EQ(ByPath("Guard/Body")->GetComponent<Health>()->currentHitPoints, 0) << "an inactive object never woke";
}

TEST_F(AssetDatabaseTest, SceneRequestLoadsAtTheEndOfTheFrameAndDestroysTheOldScene) {
  db.LoadSceneNow(w.world, "Menu");
  // A Ref turns false once its object is destroyed, so it can be tested after the load, where a
  // plain pointer would dangle.
  Ref<GameObject> commander = w.world.Find("Commander");
  ASSERT_TRUE(commander);

  db.LoadScene(w.world, "Battle");
  EXPECT_TRUE(w.world.SceneLoadPending());
  EXPECT_TRUE(commander) << "nothing happens before the end of the frame";
  EXPECT_EQ(w.world.ActiveSceneName(), "Menu");

  w.Step();
  EXPECT_FALSE(commander);
  EXPECT_EQ(w.world.ActiveSceneName(), "Battle");
  EXPECT_NE(w.world.Find("Hero"), nullptr);
  EXPECT_EQ(w.world.Find("Commander"), nullptr);

  // Index 0 is Menu in the scene list.
  db.LoadScene(w.world, 0);  // by index
  w.Step();
  EXPECT_EQ(w.world.ActiveSceneName(), "Menu");
  EXPECT_NE(w.world.Find("Commander"), nullptr);
}

TEST_F(AssetDatabaseTest, ReloadingTheActiveSceneMakesItsObjectsAfresh) {
  EXPECT_EQ(&AssetDatabase::Of(w.world), &db) << "game code finds the attached database";
  db.LoadSceneNow(w.world, "Battle");
  Ref<GameObject> hero = w.world.Find("Hero");
  ASSERT_TRUE(hero);
  // The new position and name mark the old object, so an object that survived the reload could not
  // pass for a fresh one.
  hero->transform().SetPosition(Vec3(40, 0, 40));
  hero->SetName("Moved");

  db.ReloadActiveScene(w.world);
  EXPECT_TRUE(hero) << "at the end of the frame, like every load";
  w.Step();
  EXPECT_FALSE(hero) << "the old objects are gone";
  EXPECT_EQ(w.world.ActiveSceneName(), "Battle");
  EXPECT_EQ(w.world.Find("Moved"), nullptr);
  GameObject* fresh = w.world.Find("Hero");
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->transform().Position(), Vec3(40, 0, 40)) << "made from the file again";
}

TEST_F(AssetDatabaseTest, ReloadBeforeAnySceneIsLoggedAndLoadsNothing) {
  std::vector<std::string> logged;
  // Keeps errors alone, so messages of other levels cannot upset the exact comparison below.
  int token = Log::AddSink([&](LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) logged.emplace_back(m);
  });
  db.ReloadActiveScene(w.world);
  // A request would be carried out in this step, so the empty scene name afterwards shows that
  // none was made.
  w.Step();
  Log::RemoveSink(token);
  EXPECT_FALSE(w.world.SceneLoadPending());
  EXPECT_EQ(w.world.ActiveSceneName(), "");
  EXPECT_EQ(logged, (std::vector<std::string>{"assets/scenes.json: no scene is loaded to load again"}));
}

// Uses a world of its own because the fixture attaches a database in SetUp.
TEST(AssetDatabaseOf, AWorldWithoutAssetsIsAWiringMistake) {
  test::TestWorld w;
  EXPECT_THROW(AssetDatabase::Of(w.world), std::logic_error);
}

TEST_F(AssetDatabaseTest, UnknownSceneRequestIsLoggedAndChangesNothing) {
  std::vector<std::string> logged;
  int token = Log::AddSink([&](LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) logged.emplace_back(m);
  });
  db.LoadSceneNow(w.world, "Menu");
  // Neither bad request throws: each is logged as an error, in call order, and the loaded scene
  // stays.
  db.LoadScene(w.world, "Nowhere");
  db.LoadScene(w.world, 7);
  w.Step();
  Log::RemoveSink(token);
  EXPECT_EQ(w.world.ActiveSceneName(), "Menu");
  EXPECT_NE(w.world.Find("Commander"), nullptr);
  EXPECT_EQ(logged, (std::vector<std::string>{"assets/scenes.json: unknown scene \"Nowhere\"",
                                              "assets/scenes.json: no scene at index 7"}));
  // The immediate form throws instead. The name has to be checked before the old scene is torn
  // down, or Commander would be gone.
  EXPECT_THROW(db.LoadSceneNow(w.world, "Nowhere"), AssetError);
  EXPECT_NE(w.world.Find("Commander"), nullptr) << "a refused load keeps the scene";
}

TEST_F(AssetDatabaseTest, TemplateIsLoadedOnceAndCopiesRemapTheirReferences) {
  const Template& soldier = db.LoadTemplate("Soldier");
  EXPECT_EQ(&soldier, &db.LoadTemplate("Soldier"));
  EXPECT_EQ(soldier.Name(), "Soldier");
  EXPECT_EQ(soldier.Root().Tag(), "Knight");
  Unit* original = soldier.Root().GetComponent<Unit>();
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(original->prefab.root, &soldier.Root()) << "a template may name itself";

  // References inside the template are turned to the matching objects of the copy, which is why
  // the checks below look up Body and Sword under the copy and not under the template.
  GameObject* copy = w.world.Instantiate(soldier.Root(), Vec3(4, 0, 4), Quat::Identity());
  EXPECT_EQ(copy->Name(), "Soldier(Clone)");
  Unit* unit = copy->GetComponent<Unit>();
  ASSERT_NE(unit, nullptr);
  GameObject& body = copy->transform().Find("Body")->gameObject();
  GameObject& sword = body.transform().Find("Sword")->gameObject();
  EXPECT_EQ(unit->health.Get(), body.GetComponent<Health>());
  EXPECT_EQ(unit->target.Get(), copy);
  EXPECT_EQ(unit->parts[1].Get(), &body);
  EXPECT_EQ(unit->parts[2].Get(), &sword);
  EXPECT_EQ(unit->slots[0].holder.Get(), &sword);
  // The copy's Awake has run by the time Instantiate returns, since this value is filled in there.
  EXPECT_EQ(body.GetComponent<Health>()->currentHitPoints, 42);
  EXPECT_THROW(db.LoadTemplate("Nobody"), AssetError);
}

TEST_F(AssetDatabaseTest, ResourcesAreSharedPerNameAndTyped) {
  Wave* wave = db.LoadResource<Wave>("Wave1");
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave, db.LoadResource<Wave>("Wave1"));
  EXPECT_EQ(wave->Name(), "Wave1");
  EXPECT_EQ(wave->enemiesInRow, 3);
  EXPECT_EQ(wave->enemiesInColumn, 2);
  EXPECT_EQ(wave->spawnDelay, 1.5f);
  // Asking for an existing name as another type gives null, just like a missing name, whereas a
  // missing template throws.
  EXPECT_EQ(db.LoadResource<Material>("Wave1"), nullptr) << "another type";
  EXPECT_EQ(db.LoadResource<Wave>("Wave2"), nullptr) << "missing";

  LevelData* level = db.LoadResource<LevelData>("Level data");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->grid);
  EXPECT_EQ(level->tileColor, Color(0, 1, 0, 0.5f));
  ASSERT_EQ(level->levels.size(), 1u);
  EXPECT_EQ(level->levels[0].scene, "Battle");
  EXPECT_EQ(level->levels[0].playerCoins, 100);
  ASSERT_EQ(level->levels[0].units.size(), 4u);
  EXPECT_EQ(level->levels[0].units[0].root, &db.LoadTemplate("Soldier").Root());
  // An empty entry in the list of units is kept as a null reference, and it counts towards the
  // size of 4.
  EXPECT_FALSE(level->levels[0].units[1]);

  db.LoadSceneNow(w.world, "Menu");
  EXPECT_EQ(w.world.Find("Commander")->GetComponent<Unit>()->wave.Get(), wave) << "the scene uses the same instance";
}

}  // namespace
}  // namespace lh
