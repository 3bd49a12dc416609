#pragma once

#include <string>

namespace lh::gl {

// A program of one vertex and one fragment stage, each given without its
// `#version` line (ShaderPrelude.h goes first, GLSL 3.30 or ES 3.00). 0 when a
// stage does not compile or the program does not link; `error` then holds the
// driver's log after "shader: " or "shader link: ". Needs a current context.
unsigned LinkProgram(const char* vertex, const char* fragment, std::string& error);

}  // namespace lh::gl
