/*
 * Holds the table of quality levels and the setters that keep each graphics option within the
 * values it can take. Choosing a level copies the preset's player options into the members, so a
 * single option must be set after the level or the preset overwrites it. The remaining preset
 * fields are not copied: their getters look them up through the current level index. Ambient light
 * belongs to no preset and survives a change of level.
 */
#include "engine/platform/GraphicsSettings.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lh {

// Rows are positional: a row's place is its level index, and its columns follow the field order of
// QualityPreset. A missing row would still compile, as zeros with a null name.
const std::array<QualityPreset, GraphicsSettings::kQualityLevelCount>& GraphicsSettings::QualityLevels() {
  using B = BlendWeights;
  using A = AnisotropicFiltering;
  using P = ShadowProjection;
  // clang-format off
  static const std::array<QualityPreset, kQualityLevelCount> levels = {{
      // name        AA vsync tex bones      aniso   casc proj          dist  scale map   fx    detail
      {"Very Low",  0, 0, 1, B::OneBone,   A::Disable, 1, P::StableFit, 15, 0.5f, 512, 0.25f, 8},
      {"Low",       0, 0, 0, B::TwoBones,  A::Disable, 1, P::StableFit, 20, 0.75f, 512, 0.5f, 12},
      {"Medium",    0, 1, 0, B::TwoBones,  A::Enable,  1, P::StableFit, 20, 0.85f, 1024, 0.75f, 16},
      {"High",      2, 1, 0, B::TwoBones,  A::Enable,  2, P::StableFit, 40, 1.0f, 1024, 1.0f, 20},
      {"Very High", 4, 1, 0, B::FourBones, A::Enable,  2, P::StableFit, 70, 1.0f, 1536, 1.0f, 24},
      {"Ultra",     4, 1, 0, B::FourBones, A::Enable,  4, P::StableFit, 150, 1.0f, 2048, 1.0f, 32},
  }};
  // clang-format on
  return levels;
}

// Replaces the member initializers with the default preset, so antiAliasing_ starts at 2, not 0.
GraphicsSettings::GraphicsSettings() { SetQualityLevel(kDefaultQualityLevel); }

GraphicsSettings& GraphicsSettings::Of(const World& world) {
  return world.RequireSystem<GraphicsSettings>("GraphicsSettings");
}

bool GraphicsSettings::SetQualityLevel(int level) {
  // Checked before anything is assigned, because qualityPreset() later indexes the table with
  // qualityLevel_ unchecked.
  if (level < 0 || level >= kQualityLevelCount) return false;
  const QualityPreset& p = QualityLevels()[static_cast<std::size_t>(level)];
  qualityLevel_ = level;
  antiAliasing_ = p.antiAliasing;
  vSyncCount_ = p.vSyncCount;
  masterTextureLimit_ = p.masterTextureLimit;
  blendWeights_ = p.blendWeights;
  anisotropicFiltering_ = p.anisotropicFiltering;
  shadowCascades_ = p.shadowCascades;
  shadowProjection_ = p.shadowProjection;
  shadowDistance_ = p.shadowDistance;
  return true;
}

void GraphicsSettings::SetAntiAliasing(int samples) {
  // Tested from the highest down, so 7 gives 4 and a negative count gives 0.
  if (samples >= 8)
    antiAliasing_ = 8;
  else if (samples >= 4)
    antiAliasing_ = 4;
  else if (samples >= 2)
    antiAliasing_ = 2;
  else
    antiAliasing_ = 0;
}

void GraphicsSettings::SetVSyncCount(int count) { vSyncCount_ = std::clamp(count, 0, 4); }

void GraphicsSettings::SetMasterTextureLimit(int limit) { masterTextureLimit_ = std::clamp(limit, 0, 3); }

bool GraphicsSettings::SetBlendWeights(BlendWeights weights) {
  // The values have a gap, so a range check would let 3 through.
  if (weights != BlendWeights::OneBone && weights != BlendWeights::TwoBones && weights != BlendWeights::FourBones)
    return false;
  blendWeights_ = weights;
  return true;
}

bool GraphicsSettings::SetAnisotropicFiltering(AnisotropicFiltering mode) {
  const int m = static_cast<int>(mode);
  if (m < 0 || m > 2) return false;
  anisotropicFiltering_ = mode;
  return true;
}

void GraphicsSettings::SetShadowCascades(int count) {
  if (count >= 4)
    shadowCascades_ = 4;
  else if (count >= 2)
    shadowCascades_ = 2;
  else
    shadowCascades_ = 1;
}

bool GraphicsSettings::SetShadowProjection(ShadowProjection projection) {
  const int p = static_cast<int>(projection);
  if (p < 0 || p > 1) return false;
  shadowProjection_ = projection;
  return true;
}

void GraphicsSettings::SetShadowDistance(float metres) {
  // std::max(0.0f, NaN) returns 0, which would silently set the distance to zero.
  if (std::isnan(metres)) return;
  shadowDistance_ = std::max(0.0f, metres);
}

void GraphicsSettings::SetAmbientLight(Color color) { ambientLight_ = color; }

}  // namespace lh
