// Hostile asset folders: files that would nest without end, multiply into
// millions of objects or reach outside the folder. Each is one located error
// and the check carries on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssetTestTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "support/ScratchAssets.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

std::string Numbered(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%04d", prefix, i);
  return name;
}

class LimitsFolder : public test::ScratchAssets {
 public:
  LimitsFolder() : ScratchAssets("lh_limits") {
    Write("scenes.json", R"({"scenes": ["Main"]})");
    Write("scenes/Main.json", R"({"objects": []})");
  }
};

// Each loaded template used to restart the count of levels, so a long enough
// chain ran the stack out (a crash, in --check-assets too).
TEST(AssetLimits, TemplateChainsNestNoDeeperThanTheLimitAcrossTemplates) {
  struct Case {
    const char* what;
    const char* link;  // template i's text, %s the name of template i + 1
    std::string message;
    std::string deepestGood;  // the longest chain that still loads
  };
  const Case cases[] = {
      {"each template a child of the one before", R"({"children": [{"template": "%s"}]})",
       "assets/templates/T3935.json: /children/0/template: template \"T3936\" placed here would nest more than 128 "
       "levels deep",
       "T3936"},
      {"each template the root of the one before", R"({"template": "%s"})",
       "assets/templates/T3871.json: /template: template \"T3872\" placed here would nest more than 128 levels deep",
       "T3872"},
  };
  TypeRegistry types = test::MakeTestRegistry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LimitsFolder folder;
    for (int i = 0; i < 3999; ++i) {
      char text[128];
      std::snprintf(text, sizeof text, c.link, Numbered("T", i + 1).c_str());
      folder.Write("templates/" + Numbered("T", i) + ".json", text);
    }
    folder.Write("templates/T3999.json", "{}");
    {
      AssetDatabase db(folder.Dir(), types);
      EXPECT_EQ(db.CheckAll(), std::vector<std::string>{c.message});
    }
    // Loaded on their own, in the other order, the same templates pass and fail.
    AssetDatabase db(folder.Dir(), types);
    EXPECT_NO_THROW(db.LoadTemplate(c.deepestGood));
    try {
      db.LoadTemplate("T0000");
      ADD_FAILURE() << "T0000 loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(AssetLimits, APlacedTemplateCountsTheLevelsOfTheSceneAroundIt) {
  LimitsFolder folder;
  folder.Write("templates/T3999.json", "{}");
  for (int i = 3998; i >= 3936; --i)
    folder.Write("templates/" + Numbered("T", i) + ".json",
                 R"({"children": [{"template": ")" + Numbered("T", i + 1) + R"("}]})");
  // T3936 is 127 levels on its own: at the top of a scene it fits, one below it does not.
  folder.Write("scenes/Main.json",
               R"({"objects": [{"template": "T3936"}, {"name": "Holder", "children": [{"template": "T3936"}]}]})");
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db(folder.Dir(), types);
  EXPECT_EQ(db.CheckAll(), std::vector<std::string>{"assets/scenes/Main.json: /objects/1/children/0/template: template "
                                                    "\"T3936\" placed here would nest more than 128 levels deep"});
}

// Twenty templates of two children each once made a million objects, took
// seconds and passed the check.
TEST(AssetLimits, ASceneOrTemplateExpandsToNoMoreObjectsThanTheLimit) {
  LimitsFolder folder;
  folder.Write("templates/B0000.json", "{}");
  for (int k = 1; k < 20; ++k) {
    const std::string prev = Numbered("B", k - 1);
    folder.Write("templates/" + Numbered("B", k) + ".json",
                 R"({"children": [{"template": ")" + prev + R"("}, {"template": ")" + prev + R"("}]})");
  }
  // B0013 holds 16382 objects below its root; two of them do not fit in 20000.
  folder.Write("scenes/Main.json", R"({"objects": [{"template": "B0013"}, {"template": "B0013"}]})");
  TypeRegistry types = test::MakeTestRegistry();
  {
    AssetDatabase db(folder.Dir(), types);
    EXPECT_EQ(db.CheckAll(),
              (std::vector<std::string>{"assets/templates/B0014.json: /children/1/template: template \"B0013\" placed "
                                        "here would make more than 20000 objects",
                                        "assets/scenes/Main.json: /objects/1/template: template \"B0013\" placed here "
                                        "would make more than 20000 objects"}));
  }

  // Objects written out one by one count the same.
  std::string objects;
  for (int i = 0; i < 20001; ++i) objects += std::string(i ? "," : "") + "{}";
  folder.Write("scenes/Main.json", R"({"objects": [)" + objects + "]}");
  AssetDatabase db(folder.Dir(), types);
  EXPECT_EQ(db.CheckAll(),
            (std::vector<std::string>{"assets/templates/B0014.json: /children/1/template: template \"B0013\" placed "
                                      "here would make more than 20000 objects",
                                      "assets/scenes/Main.json: /objects/20000: more than 20000 objects"}));
  test::TestWorld w;
  db.Attach(w.world);
  EXPECT_THROW(db.LoadSceneNow(w.world, "Main"), AssetError);
}

// Links inside the folder once carried the loader to files anywhere on the
// machine. What leaves the folder is refused by name; links that stay inside
// are fine.
TEST(AssetLimits, LinksThatLeaveTheFolderAreRefused) {
  struct Case {
    const char* what;
    const char* link;    // inside assets/
    const char* target;  // relative to the link's folder
    std::vector<std::string> messages;
    const char* templateName;  // "": none to look up
    bool found;
  };
  const Case cases[] = {
      {"a template file linked from outside", "templates/Leak.json", "../../outside/Secret.json",
       {"assets/templates/Leak.json: a link that leads outside the assets folder; refused"}, "Leak", false},
      {"a folder of templates linked from outside", "templates/more", "../../outside",
       {"assets/templates/more: a link that leads outside the assets folder; refused"}, "Secret", false},
      {"the templates folder itself", "templates", "../outside",
       {"assets/templates: a link that leads outside the assets folder; refused"}, "Secret", false},
      {"a scene file", "scenes/Other.json", "../../outside/Secret.json",
       {"assets/scenes/Other.json: a link that leads outside the assets folder; refused"}, "", false},
      {"the scene list", "scenes.json", "../outside/list.json",
       {"assets/scenes.json: a link that leads outside the assets folder; refused"}, "", false},
      {"a link that stays inside", "templates/Alias.json", "../shared/Plain.json", {}, "Alias", true},
  };
  TypeRegistry types = test::MakeTestRegistry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LimitsFolder folder;
    folder.Write("shared/Plain.json", "{}");
    const fs::path outside = folder.Dir().parent_path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "Secret.json") << "{}";
    std::ofstream(outside / "list.json") << R"({"scenes": ["Main"]})";
    const fs::path link = folder.Dir() / c.link;
    fs::create_directories(link.parent_path());
    fs::remove(link);
    fs::create_directory_symlink(c.target, link);  // a file or a folder alike
    AssetDatabase db(folder.Dir(), types);
    EXPECT_EQ(db.CheckAll(), c.messages);
    if (*c.templateName) {
      EXPECT_EQ(db.HasTemplate(c.templateName), c.found);
    }
  }
}

// A folder that is not an assets folder says so, rather than that its scene
// list is empty.
TEST(AssetLimits, AFolderWithoutASceneListSaysSo) {
  test::ScratchAssets folder("lh_nolist");
  folder.Write("scenes/Main.json", R"({"objects": []})");
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db(folder.Dir(), types);
  const std::string message = "assets/scenes.json: missing; an assets folder lists its scenes there";
  EXPECT_EQ(db.CheckAll(), std::vector<std::string>{message});
  EXPECT_EQ(db.SceneListProblem(), message);
}

}  // namespace
}  // namespace lh
