/*
 * Checks that a slash-separated path is resolved from the world's roots down through active
 * objects, and that malformed or unmatched paths give null. One scene with duplicate names and
 * inactive objects serves every case, so the creation order of the duplicates matters.
 */
#include <gtest/gtest.h>

#include "engine/core/ObjectPath.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

TEST(FindByPath, FollowsActiveObjectsFromARootDown) {
  test::TestWorld w;
  GameObject* canvas = w.world.CreateObject("Canvas");
  GameObject* hiddenPanel = w.world.CreateObject("Panel", &canvas->transform());
  w.world.CreateObject("Ok", &hiddenPanel->transform());
  hiddenPanel->SetActive(false);
  GameObject* panel = w.world.CreateObject("Panel", &canvas->transform());
  GameObject* ok = w.world.CreateObject("Ok", &panel->transform());
  GameObject* cancel = w.world.CreateObject("Cancel", &panel->transform());
  // The first Canvas has no Extra child, so resolving "Canvas/Extra" means going on to the next
  // root of the same name after the first one fails.
  GameObject* secondCanvas = w.world.CreateObject("Canvas");
  GameObject* extra = w.world.CreateObject("Extra", &secondCanvas->transform());
  GameObject* menu = w.world.CreateObject("Menu");
  w.world.CreateObject("Item", &menu->transform());
  menu->SetActive(false);

  struct Case {
    const char* path;
    GameObject* found;
  };
  const Case cases[] = {
      {"Canvas", canvas},
      {"Canvas/Panel/Ok", ok},  // the inactive Panel before it is passed over
      {"Canvas/Panel/Cancel", cancel},
      {"Canvas/Extra", extra},  // only the second root of that name has it
      {"Menu", nullptr},        // inactive
      {"Menu/Item", nullptr},   // below an inactive object
      {"Canvas/Nothing", nullptr},
      {"Panel/Ok", nullptr},  // paths start at a root
      {"", nullptr},
      {"Canvas/", nullptr},
      {"/Canvas", nullptr},
      {"Canvas//Panel", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FindByPath(w.world, c.path), c.found);
  }
  // Both Ok objects have the path "Canvas/Panel/Ok". The round trip returns this one because the
  // other sits below the inactive Panel.
  EXPECT_EQ(FindByPath(w.world, ok->Path()), ok) << "the inverse of GameObject::Path";
}

}  // namespace
}  // namespace lh
