#pragma once

// The lines every shader starts with, ahead of its body. The bodies are
// written once for both back ends; only the version line and, on OpenGL ES,
// the default precisions differ (ES fragment shaders have no default float
// precision, and no shader stage has one for shadow samplers).

namespace lh::gl {

inline constexpr const char* kDesktopShaderPrelude = "#version 330 core\n";
inline constexpr const char* kEsShaderPrelude =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DShadow;\n";

#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderPrelude = kEsShaderPrelude;
// ImGui's OpenGL back end takes only the version line and declares its own precision.
inline constexpr const char* kUiShaderVersion = "#version 300 es";
#else
inline constexpr const char* kShaderPrelude = kDesktopShaderPrelude;
inline constexpr const char* kUiShaderVersion = "#version 330 core";
#endif

}  // namespace lh::gl
