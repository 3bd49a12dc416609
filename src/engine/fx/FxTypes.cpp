/*
 * Enters the particle, sound and music types in the caller's registry, with the note and part
 * records that make up a track added before the track itself.
 */
#include "engine/fx/FxTypes.h"

#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/MusicPlayer.h"
#include "engine/fx/MusicTrack.h"
#include "engine/fx/ParticleEffect.h"

namespace lh {

void RegisterFxTypes(TypeRegistry& registry) {
  registry.Add<ParticleEffect>();
  registry.Add<AudioClip>();
  registry.Add<AudioSource>();
  registry.Add<MusicNote>();
  registry.Add<MusicPart>();
  registry.Add<MusicTrack>();
  registry.Add<MusicPlayer>();
}

}  // namespace lh
