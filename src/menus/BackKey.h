#pragma once

namespace lh {
class World;
}

// Escape, and a phone browser's back button, which the page turns into Escape,
// close what is open on top before they act on the scene: first an open
// dropdown list, then the panel the scene has open (its own handler's part).

// Closes the scene's open dropdown list; true when one was open.
bool CloseOpenDropdown(lh::World& world);
