/*
 * Simulates a particle effect on the CPU: Play opens a cycle, and each Simulate step ages and
 * moves the live particles, drops the dead, then emits new ones and moves the cycle clock on. Emit
 * places particles and EmitDirection picks their headings from the effect's own random sequence,
 * so the order of its draws is part of what makes runs repeat. Stop ends emission only, while
 * OnDisable also clears the particles.
 */
#include "engine/fx/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "common/MathUtil.h"
#include "common/Quat.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace lh {

void ParticleEffect::Awake() {
  // Its own sequence, fixed by the object's place in the world: runs repeat exactly.
  random_.Seed(0x9E3779B97F4A7C15ull ^ gameObject().Id());
  // Room for every live particle up front, so playing never allocates.
  particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
}

void ParticleEffect::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  isPlaying_ = false;
  burstDue_ = false;
  particles_.clear();
  liveCount_ = 0;
}

void ParticleEffect::Play() {
  if (!IsActiveAndEnabled()) return;
  isPlaying_ = true;
  time_ = 0;
  emitDebt_ = 0;
  // Only marks the burst; the next Simulate releases it.
  burstDue_ = shape == ParticleShape::Burst;
}

void ParticleEffect::Stop() {
  isPlaying_ = false;
  burstDue_ = false;
}

void ParticleEffect::Update() { Simulate(time().deltaTime); }

void ParticleEffect::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move the live ones; the dead go.
  for (Particle& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // Emission comes after aging, so new particles end this step at age 0, where they were released.
  if (isPlaying_) {
    if (burstDue_) {
      burstDue_ = false;
      Emit(maxParticles);
    }
    if (shape != ParticleShape::Burst && emissionRate > 0) {
      // Time past the end of a non-looping cycle earns no particles: with duration 1, time_ 0.9
      // and dt 0.25, span is 0.1.
      const float remaining = duration > 0 ? std::max(0.0f, duration - time_) : 0.0f;
      const float span = looping ? dt : std::min(dt, remaining);
      emitDebt_ += emissionRate * span;
      const int count = static_cast<int>(emitDebt_);
      // At 10 per second, two steps of 0.25 release 2 and then 3, the half being carried over. The
      // whole count is paid off even when Emit has no room, so no backlog builds up while the
      // effect is full.
      emitDebt_ -= static_cast<float>(count);
      Emit(count);
    }
    time_ += dt;
    // Without a duration there is no cycle to wrap, so even a looping Burst releases its particles
    // once per Play.
    if (duration <= 0) {
      if (!looping) isPlaying_ = false;
      time_ = 0;
    } else if (time_ >= duration) {
      if (looping) {
        // Keeps the overshoot: 1.25 with duration 1 goes on at 0.25. A step that spans several
        // cycles still owes a single burst.
        time_ = std::fmod(time_, duration);
        burstDue_ = shape == ParticleShape::Burst;
      } else {
        time_ = duration;
        isPlaying_ = false;
      }
    }
  }
  liveCount_ = static_cast<int>(particles_.size());
}

Vec3 ParticleEffect::EmitDirection() {
  if (shape == ParticleShape::Cone) {
    const float angle = random_.Range(0.0f, std::max(0.0f, shapeAngle));
    const float around = random_.Range(0.0f, 360.0f);
    // Tilts the up vector by angle, then spins it about the up axis, in the object's local space.
    const Vec3 local = Quat::Euler(0, around, 0) * (Quat::Euler(0, 0, -angle) * Vec3::Up());
    return transform().TransformDirection(local);
  }
  // Uniform over the sphere.
  const float y = random_.Range(-1.0f, 1.0f);
  const float a = random_.Range(0.0f, 2 * kPi);
  // Completes a unit vector: y = 0.6 gives r = 0.8. The max keeps rounding from putting a negative
  // number under the root.
  const float r = std::sqrt(std::max(0.0f, 1 - y * y));
  return Vec3(r * std::cos(a), y, r * std::sin(a));
}

void ParticleEffect::Emit(int count) {
  // With maxParticles 50 and 48 live, a request for 5 releases 2.
  const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
  count = std::min(count, room);
  const Vec3 origin = transform().Position();
  for (int i = 0; i < count; ++i) {
    const Vec3 dir = EmitDirection();
    Particle p;
    p.position = shape == ParticleShape::Cone ? origin : origin + dir * shapeRadius;
    p.velocity = dir * startSpeed;
    // At a lifetime of 0 a particle would count as dead even at age 0.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
  t.Name("ParticleEffect");
  t.Field<&ParticleEffect::duration>("duration", kSeconds);
  t.Field<&ParticleEffect::looping>("looping");
  t.Field<&ParticleEffect::playOnAwake>("playOnAwake");
  t.Field<&ParticleEffect::startColor>("startColor");
  t.Field<&ParticleEffect::startSize>("startSize", NumberRange{0, 1000});
  t.Field<&ParticleEffect::startSpeed>("startSpeed", NumberRange{-1000, 1000});
  t.Field<&ParticleEffect::startLifetime>("startLifetime", NumberRange{0, 3600});
  t.Field<&ParticleEffect::emissionRate>("emissionRate", NumberRange{0, 10000});
  t.Field<&ParticleEffect::maxParticles>("maxParticles", NumberRange{0, 10000});
  t.Field<&ParticleEffect::shape>("shape");
  t.Field<&ParticleEffect::shapeAngle>("shapeAngle", NumberRange{0, 180});
  t.Field<&ParticleEffect::shapeRadius>("shapeRadius", NumberRange{0, 1000});
  t.State<&ParticleEffect::isPlaying_>("isPlaying");
  t.State<&ParticleEffect::time_>("time");
  t.State<&ParticleEffect::liveCount_>("particleCount");
  t.Method<&ParticleEffect::Play>("Play");
  t.Method<&ParticleEffect::Stop>("Stop");
}

}  // namespace lh
