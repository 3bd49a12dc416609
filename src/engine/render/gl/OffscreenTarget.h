#pragma once

namespace lh::gl {

// A framebuffer of our own with a colour and a 24-bit depth buffer: the
// multisampled frame the world and the HUD are drawn into before it is
// resolved to the window, or the texture a camera draws into. Needs a current
// GL context; Release before the context goes.
class OffscreenTarget {
 public:
  enum class Kind {
    Multisampled,  // colour in a multisampled buffer, shown by ResolveTo
    Texture,       // colour in a texture (one sample) that the UI can show
  };

  OffscreenTarget() = default;
  ~OffscreenTarget() = default;  // GL objects are freed by Release, while the context lives
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  OffscreenTarget(OffscreenTarget&& other) noexcept { *this = static_cast<OffscreenTarget&&>(other); }
  OffscreenTarget& operator=(OffscreenTarget&& other) noexcept;

  // Makes the target, or remakes it when the size, kind or sample count
  // changed (nothing happens when none did). Samples are brought down to what
  // the driver takes. False, with nothing made, when the driver refuses the
  // target: the caller draws to the window instead.
  bool Ensure(Kind kind, int width, int height, int samples = 0);
  void Release();

  unsigned framebuffer() const { return fbo_; }
  unsigned texture() const { return kind_ == Kind::Texture ? colour_ : 0; }  // 0 unless a texture target
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }  // what the driver gave, 0 for a texture
  bool ready() const { return fbo_ != 0; }

  // How a texture target is sampled: plain linear for an anisotropy of 1 or
  // less, else trilinear over mipmaps with up to that many taps along a
  // slanted view (the driver's limit applies). A remade texture starts plain,
  // so call this after Ensure. Nothing for a multisampled target.
  void SetFiltering(float anisotropy);
  float anisotropy() const { return anisotropy_; }  // 1: plain linear
  // Call after drawing into a mipmapped texture: rebuilds its smaller levels
  // from what was drawn (without them the texture samples black).
  void FinishDrawing() const;

  // Copies the colour to the framebuffer (0: the window) at the same size,
  // averaging the samples. Leaves that framebuffer bound.
  void ResolveTo(unsigned framebuffer) const;

 private:
  // The desktop resolves with a shader of its own (see ResolveTo); made at the
  // first resolve, 0 until then or when it could not be made (the blit then).
  bool ResolveByShader(unsigned framebuffer) const;
  mutable unsigned resolveProgram_ = 0, resolveVao_ = 0;
  mutable bool resolveTried_ = false;
  bool colourIsTexture_ = false;  // a multisampled target's colour in a multisampled texture

  Kind kind_ = Kind::Multisampled;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0, askedSamples_ = 0;
  float anisotropy_ = 1;  // what the texture's sampling is set to; 1 plain linear, no mipmaps
};

}  // namespace lh::gl
