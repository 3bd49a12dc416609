#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lh {

// A broken asset file. The message names the file (relative to the folder
// that holds the assets folder, so "assets/scenes/Valley.json") and the place:
//   "<file>: <json-pointer>: <what>"   a bad value, e.g. ".../Valley.json: /objects/3/components/Unit/lives: expected a
//   number"
//   "<file>: <what>"                   a problem with the file as a whole (unreadable, unknown name)
//   "<file>:<line>:<col>: malformed JSON: <detail>"
class AssetError : public std::runtime_error {
 public:
  explicit AssetError(const std::string& message) : std::runtime_error(message) {}

  static std::string Format(std::string_view file, std::string_view pointer, std::string_view what) {
    std::string m(file);
    if (!pointer.empty()) {
      m += ": ";
      m += pointer;
    }
    m += ": ";
    m += what;
    return m;
  }
  static std::string FormatMalformed(std::string_view file, int line, int column, std::string_view detail) {
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) +
           ": malformed JSON: " + std::string(detail);
  }
};

}  // namespace lh
