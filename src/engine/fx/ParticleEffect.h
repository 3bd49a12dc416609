#pragma once

#include <vector>

#include "common/Color.h"
#include "common/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"

namespace lh {

// How an effect releases its particles.
enum class ParticleShape {
  Burst,   // maxParticles at once at the start of every cycle, flying out in all directions
  Cone,    // emissionRate per second, along the object's up axis within shapeAngle
  Sphere,  // emissionRate per second, outwards from a sphere of shapeRadius
};

template <>
struct EnumTraits<ParticleShape> {
  static constexpr EnumEntry entries[] = {{"Burst", 0}, {"Cone", 1}, {"Sphere", 2}};
};

// One live particle, simulated in world space: it stays where it was emitted
// when the effect's object moves on.
struct Particle {
  Vec3 position;  // world
  Vec3 velocity;  // world units per game second
  float age = 0;  // game seconds since emitted; the particle dies at lifetime
  float lifetime = 1;
  float size = 1;  // world units across
  Color color;     // start colour; fading with age is the drawer's
};

// A particle effect: spawn flashes, death puffs, dust, the victory sparkle.
// It plays for `duration` game seconds (a cycle); a looping effect starts a
// new cycle at the end of each, a non-looping one stops by itself. Particles
// already emitted live out their lifetime after the effect stops.
//
// Playing needs the component enabled on an active object; switching the
// object (or the component) off stops the effect and removes its particles,
// and switching it back on plays it again when playOnAwake is set.
// The simulation runs in Update on the scaled frame time, so it freezes at
// time scale 0. Each effect draws from a random sequence of its own, so
// effects never change the game's random draws.
class ParticleEffect : public Component {
 public:
  float duration = 1;        // game seconds of one cycle; <= 0 ends a non-looping effect at its first update
  bool looping = false;      // start a new cycle when one ends
  bool playOnAwake = false;  // play whenever the component becomes enabled on an active object
  Color startColor = Color::White();
  float startSize = 0.2f;   // world units across
  float startSpeed = 2;     // world units per second
  float startLifetime = 1;  // game seconds a particle lives
  float emissionRate = 10;  // particles per game second while playing (Cone, Sphere)
  int maxParticles = 50;    // live particles at most; the size of a Burst
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;     // Cone: half-angle in degrees around the up axis
  float shapeRadius = 0.1f;  // Sphere and Burst: radius the particles start on

  void Play();  // starts a new first cycle, also when already playing; refused while switched off
  void Stop();  // ends emission now; live particles fade out
  bool isPlaying() const { return isPlaying_; }
  float cycleTime() const { return time_; }  // game seconds into the current cycle

  // Playing, or particles still alive.
  bool IsAlive() const { return isPlaying_ || !particles_.empty(); }
  const std::vector<Particle>& Particles() const { return particles_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Moves the effect on by dt game seconds (Update does this every frame).
  void Simulate(float dt);

  static void Describe(TypeBuilder<ParticleEffect>& t);

 private:
  void Emit(int count);
  Vec3 EmitDirection();

  bool isPlaying_ = false;           // emitting; cleared by Stop, switching off, or the end of a non-looping cycle
  float time_ = 0;                   // game seconds into the current cycle, in [0, duration]
  float emitDebt_ = 0;               // fraction of a particle owed by continuous emission, in [0, 1)
  bool burstDue_ = false;            // a Burst cycle has begun and not yet released its particles
  int liveCount_ = 0;                // dump mirror of the live particles
  std::vector<Particle> particles_;  // live ones, at most maxParticles
  Random random_;
};

}  // namespace lh
