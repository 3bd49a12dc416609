#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/MusicPlayer.h"
#include "engine/fx/MusicTrack.h"

class CharacterPlacement;

// What a placement level sounds like around the placement controller: a
// sound for every troop placed and every one erased, the horn at "Battle!",
// the battle's own music from then on, and a jingle for victory or defeat.
// It listens from the side: each frame it compares the controller's state
// with the frame before (troops on the field, placing closed, battle over),
// so the controller plays nothing itself and every scene chooses its sounds
// in its files (templates/placement/ui/Placement sounds.json).
class PlacementSounds : public lh::Component {
 public:
  lh::Ref<CharacterPlacement> placement;  // found in the scene at the start when not set
  lh::Ref<lh::AudioSource> place;         // a troop put on the field
  lh::Ref<lh::AudioSource> erase;         // a troop (or the whole field, at once) taken off
  lh::Ref<lh::AudioSource> battle;        // "Battle!"
  lh::Ref<lh::AudioSource> victory;
  lh::Ref<lh::AudioSource> defeat;
  lh::Ref<lh::MusicPlayer> music;         // the level's music
  lh::ResourceRef<lh::MusicTrack> battleMusic;  // played by `music` from the battle's start; none: it plays on

  void Start() override;
  void LateUpdate() override;  // after the controller's Update and the UI's clicks

  static void Describe(lh::TypeBuilder<PlacementSounds>& t);

 private:
  static void PlayOn(const lh::Ref<lh::AudioSource>& source);

  int troops_ = 0;           // troops on the field at the last look
  bool closed_ = false;      // placing had closed (the battle had begun)
  bool over_ = false;        // the outcome was heard
};
