/*
 * Exercises AssetDatabase::CheckAll with added content checks, and the handling of secret fields
 * from loading through copying to dumping. Each test writes a small asset folder, builds a
 * registry and a database over it, and then compares the complete list of problems or searches the
 * dump's text. The folder is written before the database is built, and both it and the registry
 * are declared first, so they outlive the database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/StateDump.h"
#include "engine/core/Reflect.h"
#include "engine/core/TypeRegistry.h"
#include "support/ScratchAssets.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

// A component with an app token: set by assets, never shown.
class Vault : public Component {
 public:
  std::string token;
  std::string backupToken;
  std::string hideout;  // a secret scene name: checked against the scene list like any
  int size = 0;

  static void Describe(TypeBuilder<Vault>& t) {
    t.Name("Vault");
    t.Secret<&Vault::token>("token");
    // A secret asked for through the flag instead is just as hidden.
    t.Field<&Vault::backupToken>("backupToken", kSecret);
    // Passes kSceneName along with the secrecy, so the value is validated although it may not be
    // printed.
    t.Secret<&Vault::hideout>("hideout", kSceneName);
    t.Field<&Vault::size>("size");
  }
};

// A valid baseline: the one listed scene places the one template that has a component. The
// templates lie in different subfolders, which lets a test show that they are found by file name
// alone. A test that needs a fault writes one more file or replaces one of these.
class Folder : public test::ScratchAssets {
 public:
  Folder() : ScratchAssets("lh_checks") {
    Write("scenes.json", R"({"scenes": ["Main"]})");
    Write("scenes/Main.json", R"({"objects": [{"template": "Safe"}]})");
    Write("templates/b/Safe.json",
          R"({"components": {"Vault": {"token": "tok-51d7e0", "backupToken": "bak-88a2", "size": 3}}})");
    Write("templates/a/Empty.json", "{}");
  }
};

TypeRegistry Types() {
  TypeRegistry r;
  r.Add<Vault>();
  return r;
}

TEST(ContentCheck, CheckAllRunsTheChecksInOrderAfterTheFiles) {
  Folder folder;
  // A string where Vault::size needs an integer, so the file pass has one problem to report before
  // the added checks run.
  folder.Write("templates/Broken.json", R"({"components": {"Vault": {"size": "big"}}})");
  TypeRegistry types = Types();
  AssetDatabase db(folder.Dir(), types);
  std::vector<std::string> seenNames;
  std::string safeFile;
  db.AddContentCheck([&](AssetDatabase& assets, std::vector<std::string>& problems) {
    // The checks receive the database itself and can query it even though one of its templates is
    // broken. The results are kept in locals and compared after CheckAll returns.
    seenNames = assets.TemplateNames();
    safeFile = assets.DisplayName(assets.TemplateFile("Safe"));
    // An unknown template name yields an empty path instead of an error.
    EXPECT_TRUE(assets.TemplateFile("Nothing").empty());
    problems.push_back("first");
  });
  db.AddContentCheck([](AssetDatabase&, std::vector<std::string>& problems) { problems.push_back("second"); });
  db.AddContentCheck(nullptr);  // ignored

  // Comparing the whole list fixes the order, file problems first and then the checks as they were
  // added, and shows that the null check contributes no entry.
  EXPECT_EQ(db.CheckAll(), (std::vector<std::string>{"assets/templates/Broken.json: /components/Vault/size: expected "
                                                     "an integer",
                                                     "first", "second"}));
  // The names come without folders and in alphabetical order, and the broken template is still
  // among them.
  EXPECT_EQ(seenNames, (std::vector<std::string>{"Broken", "Empty", "Safe"}));
  EXPECT_EQ(safeFile, "assets/templates/b/Safe.json");
}

TEST(ContentCheck, ACheckThatThrowsIsReportedAndTheOthersStillRun) {
  Folder folder;
  TypeRegistry types = Types();
  AssetDatabase db(folder.Dir(), types);
  // The exception's text ends up after a fixed prefix in the problem list, and the check added
  // next still gets its turn.
  db.AddContentCheck([](AssetDatabase&, std::vector<std::string>&) { throw std::runtime_error("no such wave"); });
  db.AddContentCheck([](AssetDatabase&, std::vector<std::string>& problems) { problems.push_back("later"); });
  EXPECT_EQ(db.CheckAll(), (std::vector<std::string>{"assets: content check failed: no such wave", "later"}));
}

TEST(SecretField, IsLoadedAndCopiedButNeverDumped) {
  const TypeInfo& type = TypeOf<Vault>();
  for (const char* name : {"token", "backupToken"}) {
    SCOPED_TRACE(name);
    const FieldInfo* f = type.FindField(name);
    ASSERT_NE(f, nullptr);
    // A secret field still takes part in loading and copying. Being left out of the dump is the
    // only difference tested here.
    EXPECT_TRUE(f->Serialized());
    EXPECT_TRUE(f->Secret());
    EXPECT_FALSE(f->Dumped());
  }
  EXPECT_TRUE(type.FindField("size")->Dumped());

  Folder folder;
  TypeRegistry types = Types();
  AssetDatabase db(folder.Dir(), types);
  EXPECT_EQ(db.CheckAll(), std::vector<std::string>{});
  test::TestWorld w;
  db.Attach(w.world);
  db.LoadSceneNow(w.world, "Main");
  GameObject* placed = w.world.Find("Safe");
  ASSERT_NE(placed, nullptr);
  // Copies the placed object, so the loop below covers both ways a secret reaches a component:
  // from the file and from another object.
  GameObject* copy = w.world.Instantiate(*placed);
  for (GameObject* o : {placed, copy}) {
    auto* vault = o->GetComponent<Vault>();
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->token, "tok-51d7e0");
    EXPECT_EQ(vault->backupToken, "bak-88a2");
  }

  const std::string dump = DumpWorld(w.world).dump();
  EXPECT_EQ(dump.find("tok-51d7e0"), std::string::npos);
  EXPECT_EQ(dump.find("bak-88a2"), std::string::npos);
  // The field's name is missing too, not just its value.
  EXPECT_EQ(dump.find("\"token\""), std::string::npos);
  // Guards the searches above, which an empty dump would also satisfy.
  EXPECT_NE(dump.find("\"size\":3"), std::string::npos);
}

// A secret that fails a check is named by its field, never shown.
TEST(SecretField, ABadValueIsReportedWithoutIt) {
  Folder folder;
  // Replaces the baseline template. "Lair-77c1" is not in scenes.json, which lists only "Main", so
  // the scene check on hideout has to fail.
  folder.Write("templates/b/Safe.json", R"({"components": {"Vault": {"token": "tok-51d7e0", "hideout": "Lair-77c1"}}})");
  TypeRegistry types = Types();
  AssetDatabase db(folder.Dir(), types);
  EXPECT_EQ(db.CheckAll(), std::vector<std::string>{"assets/templates/b/Safe.json: /components/Vault/hideout: unknown "
                                                    "scene (the value of a secret field is not shown)"});
}

}  // namespace
}  // namespace lh
