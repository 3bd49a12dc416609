// Running the linehold binary from a test: where it and the source tree are,
// reading back what a run wrote, quoting arguments for the shell, and finding
// objects and components in a run's state dump.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace lh::test {

inline const std::filesystem::path kBinary = std::filesystem::path(LINEHOLD_BINARY_DIR) / "linehold";
inline const std::filesystem::path kSource = LINEHOLD_SOURCE_DIR;
inline const std::filesystem::path kAssets = kSource / "assets";

// An empty scratch folder for the test now running, named
// "<prefix>_<pid>_<suite>_<test>" under the temp folder.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The whole file, empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One argument for /bin/sh, in single quotes.
inline std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The dumped object at `path`, or null.
inline const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
  for (const nlohmann::json& o : dump.at("objects"))
    if (o.at("path") == path) return &o;
  return nullptr;
}

// The first dumped component of `type` on a dumped object, or null.
inline const nlohmann::json* FindComponent(const nlohmann::json& object, const std::string& type) {
  for (const nlohmann::json& c : object.at("components"))
    if (c.at("type") == type) return &c;
  return nullptr;
}

}  // namespace lh::test
