#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace lh::test {

// A throw-away assets folder under the temporary directory, removed with the
// object: tests write the scene list, scenes, templates and resources they need.
class ScratchAssets {
 public:
  explicit ScratchAssets(const std::string& prefix) {
    static int counter = 0;
    base_ = std::filesystem::temp_directory_path() /
            (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(base_);
  }
  ~ScratchAssets() {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  ScratchAssets(const ScratchAssets&) = delete;
  ScratchAssets& operator=(const ScratchAssets&) = delete;

  // Writes assets/<file>, making its folders.
  void Write(const std::string& file, const std::string& text) {
    const std::filesystem::path p = Dir() / file;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::filesystem::path Dir() const { return base_ / "assets"; }

 private:
  std::filesystem::path base_;
};

}  // namespace lh::test
