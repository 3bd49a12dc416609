/*
 * Hides every expanded dropdown found in the world, not just the first, and reports whether any
 * was open.
 */
#include "menus/BackKey.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Dropdown.h"

bool CloseOpenDropdown(lh::World& world) {
  std::vector<lh::Dropdown*> dropdowns;
  world.FindObjectsOfType(dropdowns);
  bool closed = false;
  for (lh::Dropdown* d : dropdowns)
    if (d->IsExpanded()) {
      d->Hide();
      closed = true;
    }
  return closed;
}
