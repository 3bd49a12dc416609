#pragma once

// The OpenGL entry points for the two back ends: OpenGL 3.3 core on the
// desktop, OpenGL ES 3.0 (WebGL 2) in the browser. Only the draw layer's .cpp
// files include this.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// after gl3.h, whose types it uses
#include <GLES2/gl2ext.h>
// Core in desktop OpenGL 4.6, an extension (with the same values) in ES and WebGL.
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#endif
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

namespace lh::gl {

// The colour format of a multisampled frame that is resolved onto the window.
// OpenGL ES blits a multisampled buffer only into one of the same format, and
// the page's canvas has no alpha channel (the page behind it must not show
// through); desktop OpenGL converts.
#ifdef __EMSCRIPTEN__
inline constexpr GLenum kWindowColourFormat = GL_RGB8;
#else
inline constexpr GLenum kWindowColourFormat = GL_RGBA8;
#endif

}  // namespace lh::gl
