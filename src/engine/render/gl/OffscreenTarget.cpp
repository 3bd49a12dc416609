/*
 * Makes, remakes, resolves and frees a framebuffer with a colour and a depth attachment. Ensure
 * allocates it and records what the driver granted; a multisampled target then reaches another
 * framebuffer through ResolveTo, by a shader draw where its colour is a multisampled texture and
 * by a blit otherwise. For a texture target SetFiltering chooses the sampling and FinishDrawing
 * refreshes the mipmaps. Ensure and move assignment both go through Release before taking on new
 * GL objects, so they need the context current whenever the target already holds some.
 */
#include "engine/render/gl/OffscreenTarget.h"

#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/ShaderProgram.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace lh::gl {
namespace {

#ifndef __EMSCRIPTEN__
// The resolve as a draw of one triangle over the window: each pixel the mean
// of its samples, as the driver's own resolve gives. A software GL keeps the
// code it generates for our shaders from run to run but not for its own
// blits, so this saves the first frame of every start from generating it.
constexpr const char* kResolveVertex = R"(
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";
// texelFetch takes whole pixels, not 0 to 1 coordinates: gl_FragCoord (0.5, 0.5) truncates to
// texel (0, 0), so source and destination must line up pixel for pixel.
constexpr const char* kResolveFragment = R"(
uniform sampler2DMS uFrame;
uniform int uSamples;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 sum = vec4(0.0);
  for (int i = 0; i < uSamples; ++i) sum += texelFetch(uFrame, p, i);
  fragColor = sum / float(uSamples);
}
)";

unsigned ResolveProgram() {
  std::string error;  // a resolve that does not build falls back to the driver's blit
  return LinkProgram(kResolveVertex, kResolveFragment, error);
}
#endif

}  // namespace

OffscreenTarget& OffscreenTarget::operator=(OffscreenTarget&& other) noexcept {
  if (this == &other) return *this;
  // Frees what this target held before its ids are overwritten. The exchanges below leave the
  // other one with zero ids, so a later Release there deletes nothing.
  Release();
  kind_ = other.kind_;
  fbo_ = std::exchange(other.fbo_, 0u);
  colour_ = std::exchange(other.colour_, 0u);
  depth_ = std::exchange(other.depth_, 0u);
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  samples_ = std::exchange(other.samples_, 0);
  askedSamples_ = std::exchange(other.askedSamples_, 0);
  anisotropy_ = std::exchange(other.anisotropy_, 1.0f);
  colourIsTexture_ = std::exchange(other.colourIsTexture_, false);
  resolveProgram_ = std::exchange(other.resolveProgram_, 0u);
  resolveVao_ = std::exchange(other.resolveVao_, 0u);
  resolveTried_ = std::exchange(other.resolveTried_, false);
  return *this;
}

bool OffscreenTarget::Ensure(Kind kind, int width, int height, int samples) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (kind == Kind::Texture) samples = 0;
  // Compares with the count asked for, not the one granted: if 16 is asked and 8 given, a test
  // against samples_ would remake the target at each call.
  if (fbo_ && kind == kind_ && width == width_ && height == height_ && samples == askedSamples_) return true;
  Release();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const int given = std::clamp(samples, 0, static_cast<int>(maxSamples));

  GLint previous = 0;  // left as the caller had it
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (kind == Kind::Texture) {
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter reads mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  } else {
#ifndef __EMSCRIPTEN__
    // In a texture where the driver takes that many samples, so ResolveTo can
    // read it from a shader; WebGL 2 has no multisampled textures.
    GLint textureSamples = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &textureSamples);
    // With 8 samples given and a texture limit of 4, the colour goes to a renderbuffer and
    // ResolveTo blits. So does a count of 0, which has nothing to average.
    colourIsTexture_ = given > 0 && given <= textureSamples;
    if (colourIsTexture_) {
      glGenTextures(1, &colour_);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colour_);
      // GL_TRUE asks for fixed sample locations, which GL requires when a framebuffer mixes
      // textures with renderbuffers, as here with the depth.
      glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, given, kWindowColourFormat, width, height, GL_TRUE);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, colour_, 0);
    } else
#endif
    {
      glGenRenderbuffers(1, &colour_);
      glBindRenderbuffer(GL_RENDERBUFFER, colour_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, given, kWindowColourFormat, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    }
  }
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // The same count as the colour, since attachments with differing counts leave the framebuffer
  // incomplete. For a texture target it is 0, plain single-sample storage.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, given, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The driver may round the count up, so the real one is read back: the resolve shader divides by
  // it. It stays 0 for a texture target.
  GLint got = 0;
  if (complete && kind == Kind::Multisampled && colourIsTexture_) {
#ifndef __EMSCRIPTEN__
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colour_);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &got);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
#endif
  } else if (complete && kind == Kind::Multisampled) {
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // Set before the failure path, because Release reads kind_ to tell which kind of object colour_
  // names.
  kind_ = kind;
  if (!complete) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  samples_ = got;
  askedSamples_ = samples;
  return true;
}

void OffscreenTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (resolveProgram_) glDeleteProgram(resolveProgram_);
  if (resolveVao_) glDeleteVertexArrays(1, &resolveVao_);
  resolveProgram_ = resolveVao_ = 0;
  resolveTried_ = false;
  if (colour_) {
    // Textures and renderbuffers have separate sets of names, so the wrong delete call could hit
    // an unrelated object. colourIsTexture_ is therefore cleared only after this.
    if (kind_ == Kind::Texture || colourIsTexture_)
      glDeleteTextures(1, &colour_);
    else
      glDeleteRenderbuffers(1, &colour_);
  }
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = colour_ = depth_ = 0;
  colourIsTexture_ = false;
  width_ = height_ = samples_ = askedSamples_ = 0;
  anisotropy_ = 1;
}

void OffscreenTarget::SetFiltering(float anisotropy) {
  anisotropy = std::max(anisotropy, 1.0f);
  // An unchanged value returns here, so calling this each frame does not rebuild the mipmaps. A
  // request of 0.5 is raised to 1 and matches a fresh texture.
  if (!fbo_ || kind_ != Kind::Texture || anisotropy == anisotropy_) return;
  const bool mipmapped = anisotropy > 1;
  glBindTexture(GL_TEXTURE_2D, colour_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
  if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);  // complete at once, before the next drawing fills it
  glBindTexture(GL_TEXTURE_2D, 0);
  anisotropy_ = anisotropy;
}

void OffscreenTarget::FinishDrawing() const {
  // Plain linear sampling reads level 0 only, so there is nothing to rebuild.
  if (!fbo_ || kind_ != Kind::Texture || anisotropy_ <= 1) return;
  glBindTexture(GL_TEXTURE_2D, colour_);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool OffscreenTarget::ResolveByShader(unsigned framebuffer) const {
#ifdef __EMSCRIPTEN__
  (void)framebuffer;
  return false;
#else
  // False at any point here means nothing was drawn, and ResolveTo goes on to the blit.
  if (!colourIsTexture_ || samples_ < 1) return false;
  if (!resolveTried_) {
    // Set before the build, so a program that fails is not compiled again at each resolve. Release
    // clears it, and the next target tries afresh.
    resolveTried_ = true;
    resolveProgram_ = ResolveProgram();
    if (resolveProgram_) {
      glGenVertexArrays(1, &resolveVao_);  // the triangle's corners come from gl_VertexID
      GLint program = 0;
      glGetIntegerv(GL_CURRENT_PROGRAM, &program);
      glUseProgram(resolveProgram_);
      // Texture unit 0, the one made active below. The value stays with the program, so once is
      // enough.
      glUniform1i(glGetUniformLocation(resolveProgram_, "uFrame"), 0);
      glUseProgram(static_cast<GLuint>(program));
    }
  }
  if (!resolveProgram_) return false;
  // What the draw changes is put back, so the resolve leaves the state as the blit did.
  GLint program = 0, vao = 0, unit = 0, texture = 0, viewport[4] = {};
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  // Unit 0 is selected before its binding is read, since bindings belong to the active unit; the
  // caller's unit has been saved by then.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &texture);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Left on, these could reject, crop or mix the triangle's pixels: blending, for one, would
  // combine the mean with what the destination already holds.
  const GLenum switches[] = {GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_STENCIL_TEST};
  bool on[std::size(switches)] = {};
  for (std::size_t i = 0; i < std::size(switches); ++i) {
    on[i] = glIsEnabled(switches[i]) == GL_TRUE;
    glDisable(switches[i]);
  }
  // Stays bound on return, as ResolveTo promises. It must not be this target's own framebuffer,
  // whose colour the shader is reading.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width_, height_);
  glUseProgram(resolveProgram_);
  glUniform1i(glGetUniformLocation(resolveProgram_, "uSamples"), samples_);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colour_);
  glBindVertexArray(resolveVao_);
  // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), so one triangle covers the whole
  // viewport without a seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(static_cast<GLuint>(vao));
  // Put back while unit 0 is still active; after the next line it would go to the caller's unit.
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLuint>(texture));
  glActiveTexture(static_cast<GLenum>(unit));
  glUseProgram(static_cast<GLuint>(program));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  for (std::size_t i = 0; i < std::size(switches); ++i)
    if (on[i]) glEnable(switches[i]);
  return true;
#endif
}

void OffscreenTarget::ResolveTo(unsigned framebuffer) const {
  if (!fbo_) return;
  if (ResolveByShader(framebuffer)) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // A multisampled blit needs equal source and destination sizes. Only colour is copied, not
  // depth.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Binds reading and drawing alike, so fbo_ does not stay bound for reading.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace lh::gl
