/*
 * Turns changes in the placement controller's state into sounds by polling it. Start records the
 * troop count and closed flag as a baseline, and LateUpdate compares against them each frame. The
 * flags only move forward, from placing to battle to outcome, after which nothing more is played.
 */
#include "placement/battle/PlacementSounds.h"

#include "engine/core/World.h"
#include "placement/battle/CharacterPlacement.h"

namespace {

int TroopsOnField(const CharacterPlacement& p) {
  // Counts live references, not the list's size, because a destroyed unit's entry reads empty.
  int n = 0;
  for (const lh::Ref<lh::GameObject>& unit : p.PlacedUnits())
    if (unit) ++n;
  return n;
}

}  // namespace

void PlacementSounds::Start() {
  if (!placement) placement = world().FindObjectOfType<CharacterPlacement>();
  if (const CharacterPlacement* p = placement.Get()) {
    // Without this baseline, troops already standing would sound as newly placed.
    troops_ = TroopsOnField(*p);
    closed_ = p->PlacementClosed();
  }
}

void PlacementSounds::PlayOn(const lh::Ref<lh::AudioSource>& source) {
  if (lh::AudioSource* s = source.Get()) s->Play();
}

void PlacementSounds::LateUpdate() {
  const CharacterPlacement* p = placement.Get();
  if (!p || over_) return;
  if (!closed_) {
    // Only the totals are compared: going from 3 troops to 0 plays one erase sound. Counting stops
    // once placing closes, so deaths in battle stay silent here.
    const int troops = TroopsOnField(*p);
    if (troops > troops_) PlayOn(place);
    if (troops < troops_) PlayOn(erase);
    troops_ = troops;
  }
  if (p->PlacementClosed() && !closed_) {
    closed_ = true;
    PlayOn(battle);
    lh::MusicPlayer* player = music.Get();
    if (player && battleMusic) {
      player->track = battleMusic;
      player->Play();
    }
  }
  // The battle watch ends the battle when one side has nobody left, the
  // player's side first: an empty field on both sides is a defeat.
  if (closed_ && !p->BattleStarted()) {
    // Set before the jingle, this makes the early return above end all later frames.
    over_ = true;
    const bool knightsLeft = !world().FindGameObjectsWithTag(CharacterPlacement::kKnightTag).empty();
    PlayOn(knightsLeft ? victory : defeat);
  }
}

void PlacementSounds::Describe(lh::TypeBuilder<PlacementSounds>& t) {
  t.Name("PlacementSounds");
  t.Field<&PlacementSounds::placement>("placement");
  t.Field<&PlacementSounds::place>("place");
  t.Field<&PlacementSounds::erase>("erase");
  t.Field<&PlacementSounds::battle>("battle");
  t.Field<&PlacementSounds::victory>("victory");
  t.Field<&PlacementSounds::defeat>("defeat");
  t.Field<&PlacementSounds::music>("music");
  t.Field<&PlacementSounds::battleMusic>("battleMusic");
  t.State<&PlacementSounds::troops_>("troops");
  t.State<&PlacementSounds::closed_>("closed");
  t.State<&PlacementSounds::over_>("over");
}
