// The renderer's shaders stay within OpenGL ES 3.0 (phones), checked with the
// reference compiler when it is installed (Debian: glslang-tools).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/ShaderPrelude.h"

namespace lh::gl {
namespace {

namespace fs = std::filesystem;

TEST(Shaders, CompileAsOpenGlEs3) {
  if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "glslangValidator is not installed";
  const fs::path dir = fs::temp_directory_path() / ("lh_shaders_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_FALSE(ShaderSources().empty());
  for (const ShaderSource& source : ShaderSources()) {
    SCOPED_TRACE(source.name);
    const fs::path file = dir / source.name;  // the extension names the stage
    std::ofstream(file) << kEsShaderPrelude << source.body;  // as the browser build compiles them
    const fs::path log = dir / "log.txt";
    const int status = std::system(("glslangValidator '" + file.string() + "' >'" + log.string() + "' 2>&1").c_str());
    std::ifstream in(log);
    EXPECT_EQ(status, 0) << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lh::gl
