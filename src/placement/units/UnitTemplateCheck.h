#pragma once

#include <string>
#include <vector>

namespace lh {
class AssetDatabase;
}

// The parts a unit template must have besides its components, checked with
// the asset files: a direct child "Health" with a direct child "Healthbar"
// carrying a Slider, and for an archer an arrow whose root carries an Arrow
// and a Rigidbody. One message per problem, naming the template's file and
// the place in it.
void CheckUnitTemplates(lh::AssetDatabase& assets, std::vector<std::string>& problems);
void AddUnitContentCheck(lh::AssetDatabase& assets);
