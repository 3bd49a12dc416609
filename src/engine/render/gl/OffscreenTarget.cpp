/*
 * Owns one framebuffer with its colour and depth storage and keeps it matched to the size, kind
 * and sample count asked for. Ensure builds it; a texture target then goes through SetFiltering,
 * drawing and FinishDrawing, while a multisampled one is drawn into and copied out by ResolveTo. A
 * zero fbo_ means there is no target, and those later steps do nothing.
 */
#include "engine/render/gl/OffscreenTarget.h"

#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <utility>

namespace lh::gl {

OffscreenTarget& OffscreenTarget::operator=(OffscreenTarget&& other) noexcept {
  if (this == &other) return *this;
  // Frees this target's own objects before their names are overwritten; the source is left with
  // zero names, so each object keeps one owner.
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
  return *this;
}

bool OffscreenTarget::Ensure(Kind kind, int width, int height, int samples) {
  // Zero-sized storage would leave the framebuffer incomplete, so a size of 0 becomes 1.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (kind == Kind::Texture) samples = 0;
  // Compares with the request, not the grant: 16 samples on a driver limited to 8 are kept as
  // askedSamples_ 16, so the next call for 16 returns here instead of rebuilding.
  if (fbo_ && kind == kind_ && width == width_ && height == height_ && samples == askedSamples_) return true;
  Release();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const int given = std::clamp(samples, 0, static_cast<int>(maxSamples));

  GLint previous = 0;  // left as the caller had it
  // Read after Release: deleting a bound framebuffer resets the binding to 0, so a dead name is
  // not bound again below.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (kind == Kind::Texture) {
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  } else {
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, given, kWindowColourFormat, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  }
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Depth needs the colour's sample count or the framebuffer is incomplete; 0 samples gives
  // ordinary storage, which suits the texture.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, given, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GLint got = 0;
  if (complete && kind == Kind::Multisampled) {
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // Set before the failure check because Release picks the delete call for colour_ by kind_.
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
  if (colour_) {
    if (kind_ == Kind::Texture)
      glDeleteTextures(1, &colour_);
    else
      glDeleteRenderbuffers(1, &colour_);
  }
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = colour_ = depth_ = 0;
  width_ = height_ = samples_ = askedSamples_ = 0;
  // Matches the plain linear filter Ensure gives a new texture; an old value here would make
  // SetFiltering skip its work.
  anisotropy_ = 1;
}

void OffscreenTarget::SetFiltering(float anisotropy) {
  anisotropy = std::max(anisotropy, 1.0f);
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
  if (!fbo_ || kind_ != Kind::Texture || anisotropy_ <= 1) return;
  glBindTexture(GL_TEXTURE_2D, colour_);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void OffscreenTarget::ResolveTo(unsigned framebuffer) const {
  if (!fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Resolving samples requires source and destination rectangles of equal size, hence no scaling
  // here.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace lh::gl
