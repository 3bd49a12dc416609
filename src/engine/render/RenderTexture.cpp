/*
 * Numbers render textures from one atomic counter, starting at 1, and works out their aspect
 * ratio.
 */
#include "engine/render/RenderTexture.h"

#include <atomic>

namespace lh {
namespace {
std::atomic<std::uint64_t> nextId{1};
}  // namespace

RenderTexture::RenderTexture() : id_(nextId.fetch_add(1)) {}

float RenderTexture::aspect() const {
  if (width <= 0 || height <= 0) return 1.0f;
  return static_cast<float>(width) / static_cast<float>(height);
}

}  // namespace lh
