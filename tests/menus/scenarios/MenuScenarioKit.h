// Readers for the level menu in a state dump of the linehold binary.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "defence/scenarios/ScenarioKit.h"

namespace menu_scenario {

// The level screen's page; its children are the level buttons, named by level index.
inline constexpr const char* kPage = "Canvas/LevelSelection/Pages/Level page(Clone)";

// The level buttons in the dump, by level index: whether each takes clicks.
inline std::map<int, bool> LevelButtons(const nlohmann::json& dump) {
  std::map<int, bool> out;
  for (const nlohmann::json& o : dump.at("objects")) {
    if (o.at("path").get<std::string>().rfind(std::string(kPage) + "/", 0) != 0) continue;
    if (const nlohmann::json* button = scenario::FindComponent(o, "Button"))
      out[std::stoi(o.at("name").get<std::string>())] = button->at("fields").at("interactable").get<bool>();
  }
  return out;
}

}  // namespace menu_scenario
