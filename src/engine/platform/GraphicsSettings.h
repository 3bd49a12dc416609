#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/Color.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace lh {

// Bones that move one skinned vertex.
enum class BlendWeights { OneBone = 1, TwoBones = 2, FourBones = 4 };
template <>
struct EnumTraits<BlendWeights> {
  static constexpr EnumEntry entries[] = {{"OneBone", 1}, {"TwoBones", 2}, {"FourBones", 4}};
};

enum class AnisotropicFiltering { Disable = 0, Enable = 1, ForceEnable = 2 };
template <>
struct EnumTraits<AnisotropicFiltering> {
  static constexpr EnumEntry entries[] = {{"Disable", 0}, {"Enable", 1}, {"ForceEnable", 2}};
};

// How the shadow map follows the camera: tight to the view, or steady while it turns.
enum class ShadowProjection { CloseFit = 0, StableFit = 1 };
template <>
struct EnumTraits<ShadowProjection> {
  static constexpr EnumEntry entries[] = {{"CloseFit", 0}, {"StableFit", 1}};
};

// The options one quality level stands for. The first ones are the player's
// own options too (each has its control in the settings menu, and a choice
// stored there goes back over the level's value); the last four follow the
// level alone, so every level shows and costs differently whatever the
// player chose one by one.
struct QualityPreset {
  const char* name;
  int antiAliasing;  // samples: 0, 2, 4, 8
  int vSyncCount;    // 0 off, 1 every refresh, 2 every second refresh
  int masterTextureLimit;
  BlendWeights blendWeights;
  AnisotropicFiltering anisotropicFiltering;
  int shadowCascades;  // 1, 2 or 4
  ShadowProjection shadowProjection;
  float shadowDistance;  // metres
  // Followed by the level alone:
  float renderScale;    // the world is drawn at this share of the window's width and height, then stretched over it
  int shadowMapSize;    // texels along a side of each cascade's shadow map
  float effectDensity;  // share of the particles drawn (each the bigger for the ones left out)
  int meshDetail;       // segments around the curved shapes (spheres, capsules, cylinders)
};

// The graphics quality settings and the ambient light, as the renderer reads
// them each frame. Choosing a quality level sets every option to that level's
// own values; setting an option afterwards overrides just that one. Values a
// setting cannot take are refused (nothing changes, the setter returns false)
// or brought to the nearest it can take, as each setter says.
class GraphicsSettings : public WorldSystem {
 public:
  static constexpr int kQualityLevelCount = 6;
  static constexpr int kDefaultQualityLevel = 3;  // "High"
  static const std::array<QualityPreset, kQualityLevelCount>& QualityLevels();

  GraphicsSettings();

  static GraphicsSettings* Find(const World& world) { return world.GetSystem<GraphicsSettings>(); }
  static GraphicsSettings& Of(const World& world);  // throws std::logic_error when the world has none

  int qualityLevel() const { return qualityLevel_; }
  const QualityPreset& qualityPreset() const { return QualityLevels()[static_cast<std::size_t>(qualityLevel_)]; }
  std::string_view qualityLevelName() const { return qualityPreset().name; }
  // What the level alone decides (no option of its own, nothing stored): see QualityPreset.
  float renderScale() const { return qualityPreset().renderScale; }
  int shadowMapSize() const { return qualityPreset().shadowMapSize; }
  float effectDensity() const { return qualityPreset().effectDensity; }
  int meshDetail() const { return qualityPreset().meshDetail; }
  // Applies the level's preset; an index outside [0, kQualityLevelCount) is refused.
  bool SetQualityLevel(int level);

  int antiAliasing() const { return antiAliasing_; }
  // Samples per pixel: 0, 2, 4 or 8; other counts are brought down to the next of these (at least 0).
  void SetAntiAliasing(int samples);
  int vSyncCount() const { return vSyncCount_; }
  void SetVSyncCount(int count);  // clamped to [0, 4]
  // 0 full-resolution textures, each step halves them; clamped to [0, 3].
  int masterTextureLimit() const { return masterTextureLimit_; }
  void SetMasterTextureLimit(int limit);
  BlendWeights blendWeights() const { return blendWeights_; }
  bool SetBlendWeights(BlendWeights weights);  // refuses values that are not 1, 2 or 4 bones
  AnisotropicFiltering anisotropicFiltering() const { return anisotropicFiltering_; }
  bool SetAnisotropicFiltering(AnisotropicFiltering mode);  // refuses unknown modes
  int shadowCascades() const { return shadowCascades_; }
  void SetShadowCascades(int count);  // 1, 2 or 4: below 2 gives 1, 3 gives 2, above 4 gives 4
  ShadowProjection shadowProjection() const { return shadowProjection_; }
  bool SetShadowProjection(ShadowProjection projection);  // refuses unknown projections
  float shadowDistance() const { return shadowDistance_; }
  void SetShadowDistance(float metres);  // at least 0; not a number changes nothing
  Color ambientLight() const { return ambientLight_; }
  void SetAmbientLight(Color color);

  static void Describe(TypeBuilder<GraphicsSettings>& t) {
    t.Name("GraphicsSettings");
    t.State<&GraphicsSettings::qualityLevel_>("qualityLevel");
    t.State<&GraphicsSettings::antiAliasing_>("antiAliasing");
    t.State<&GraphicsSettings::vSyncCount_>("vSyncCount");
    t.State<&GraphicsSettings::masterTextureLimit_>("masterTextureLimit");
    t.State<&GraphicsSettings::blendWeights_>("blendWeights");
    t.State<&GraphicsSettings::anisotropicFiltering_>("anisotropicFiltering");
    t.State<&GraphicsSettings::shadowCascades_>("shadowCascades");
    t.State<&GraphicsSettings::shadowProjection_>("shadowProjection");
    t.State<&GraphicsSettings::shadowDistance_>("shadowDistance");
    t.State<&GraphicsSettings::ambientLight_>("ambientLight");
  }

 private:
  int qualityLevel_ = kDefaultQualityLevel;
  int antiAliasing_ = 0;
  int vSyncCount_ = 1;
  int masterTextureLimit_ = 0;
  BlendWeights blendWeights_ = BlendWeights::TwoBones;
  AnisotropicFiltering anisotropicFiltering_ = AnisotropicFiltering::Enable;
  int shadowCascades_ = 2;
  ShadowProjection shadowProjection_ = ShadowProjection::StableFit;
  float shadowDistance_ = 40;
  Color ambientLight_ = Color(0.2f, 0.2f, 0.2f, 1);
};

}  // namespace lh
