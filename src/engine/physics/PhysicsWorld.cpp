#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace lh {

namespace {

constexpr float kMinExtent = 1e-4f;      // smallest half size / radius a shape gets
constexpr float kDefaultMargin = 0.04f;  // the simulation's usual collision margin

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

float Abs(float v) { return std::fabs(v); }
float MaxExtent(float v) { return std::isfinite(v) ? std::max(v, kMinExtent) : kMinExtent; }

enum class BodyKind { Static, Kinematic, Dynamic };

// The scaled form of a collider: what the Bullet shape is built from.
struct ShapeSpec {
  ColliderShape kind = ColliderShape::Box;
  Vec3 dims;  // box: half extents; sphere: (radius, 0, 0); capsule: (radius, cylinder length, axis)
  bool operator==(const ShapeSpec&) const = default;
};

ShapeSpec SpecOf(const Collider& c, Vec3 scale) {
  const Vec3 s(Abs(scale.x), Abs(scale.y), Abs(scale.z));
  ShapeSpec spec;
  spec.kind = c.shape();
  switch (spec.kind) {
    case ColliderShape::Box: {
      const Vec3 size = static_cast<const BoxCollider&>(c).size;
      spec.dims = Vec3(MaxExtent(Abs(size.x) * s.x * 0.5f), MaxExtent(Abs(size.y) * s.y * 0.5f),
                       MaxExtent(Abs(size.z) * s.z * 0.5f));
      break;
    }
    case ColliderShape::Sphere: {
      const float r = Abs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z});
      spec.dims = Vec3(MaxExtent(r), 0, 0);
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = std::clamp(cap.direction, 0, 2);
      const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
      const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      const float r = MaxExtent(Abs(cap.radius) * across);
      const float total = Abs(cap.height) * along;
      const float cylinder = std::isfinite(total) ? std::max(total - 2 * r, 0.0f) : 0.0f;
      spec.dims = Vec3(r, cylinder, static_cast<float>(axis));
      break;
    }
  }
  return spec;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSpec& spec) {
  switch (spec.kind) {
    case ColliderShape::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(spec.dims));
      // The margin lies inside the box; keep it well under the thinnest half size.
      const float minHalf = std::min({spec.dims.x, spec.dims.y, spec.dims.z});
      box->setMargin(std::min(kDefaultMargin, 0.25f * minHalf));
      return box;
    }
    case ColliderShape::Sphere:
      return std::make_unique<btSphereShape>(spec.dims.x);
    case ColliderShape::Capsule: {
      const float r = spec.dims.x;
      const float h = spec.dims.y;
      const int axis = static_cast<int>(spec.dims.z);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

float SmallestExtent(const ShapeSpec& spec) {
  if (spec.kind == ColliderShape::Box) return std::min({spec.dims.x, spec.dims.y, spec.dims.z});
  return spec.dims.x;
}

// A pair of colliders in contact, the lower handle first.
struct PairKey {
  ObjectHandle a;
  ObjectHandle b;
  bool operator==(const PairKey&) const = default;
  bool operator<(const PairKey& o) const {
    if (a.index != o.a.index) return a.index < o.a.index;
    if (a.generation != o.a.generation) return a.generation < o.a.generation;
    if (b.index != o.b.index) return b.index < o.b.index;
    return b.generation < o.b.generation;
  }
};

bool HandleLess(ObjectHandle x, ObjectHandle y) {
  return x.index != y.index ? x.index < y.index : x.generation < y.generation;
}

PairKey MakePair(ObjectHandle x, ObjectHandle y) { return HandleLess(x, y) ? PairKey{x, y} : PairKey{y, x}; }

}  // namespace

// The simulation side of one collider.
struct PhysicsBody {
  Collider* collider = nullptr;
  ObjectHandle colliderHandle;
  std::size_t index = 0;  // in Impl::bodies

  ObjectHandle rigidbodyHandle;  // the Rigidbody on the same object, if any
  Rigidbody* rigidbody = nullptr;

  bool built = false;
  BodyKind kind = BodyKind::Static;
  ShapeSpec spec;
  bool trigger = false;
  float mass = 0;
  bool gravity = true;

  Vec3 position;  // the object's pose as the simulation last saw or wrote it
  Quat rotation;
  Vec3 offset;  // center in world scale, object axes

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody unless static

  Rigidbody* LiveRigidbody() const { return Object::Lookup(rigidbodyHandle) ? rigidbody : nullptr; }
  btRigidBody* Rigid() const { return kind == BodyKind::Static ? nullptr : static_cast<btRigidBody*>(object.get()); }
  void Reset() { *this = PhysicsBody(); }  // out of the simulation already
};

namespace {

PhysicsBody* BodyOf(const btCollisionObject* o) { return o ? static_cast<PhysicsBody*>(o->getUserPointer()) : nullptr; }

// Which pairs the broadphase hands on to contact generation: anything with a
// dynamic body; a trigger against a kinematic body; nothing else (two static
// colliders, or solid kinematic ones, never need contacts).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysicsBody* a = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysicsBody* b = BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic) return true;
    if (a->trigger || b->trigger) return a->kind == BodyKind::Kinematic || b->kind == BodyKind::Kinematic;
    return false;
  }
};

// --- exact ray tests in a shape's own frame (centred on the shape, unit direction) ---
// Each gives the entry distance of a ray that starts outside the shape; a ray
// starting inside (or on) the shape does not hit it.

bool RayBox(Vec3 o, Vec3 d, Vec3 half, float& t, Vec3& normal) {
  const float os[3] = {o.x, o.y, o.z};
  const float ds[3] = {d.x, d.y, d.z};
  const float hs[3] = {half.x, half.y, half.z};
  if (std::fabs(o.x) <= half.x && std::fabs(o.y) <= half.y && std::fabs(o.z) <= half.z) return false;
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int axis = -1;
  float side = 0;
  for (int i = 0; i < 3; ++i) {
    if (ds[i] == 0.0f) {
      if (std::fabs(os[i]) > hs[i]) return false;
      continue;
    }
    const float inv = 1.0f / ds[i];
    float t0 = (-hs[i] - os[i]) * inv;
    float t1 = (hs[i] - os[i]) * inv;
    float s = -1.0f;  // entering through the low face when moving up the axis
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1.0f;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    exit = std::min(exit, t1);
  }
  if (axis < 0 || enter > exit || enter < 0.0f) return false;
  t = enter;
  normal = Vec3(axis == 0 ? side : 0, axis == 1 ? side : 0, axis == 2 ? side : 0);
  return true;
}

bool RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
  const Vec3 m = o - c;
  if (Vec3::Dot(m, m) <= r * r) return false;  // inside
  const float b = Vec3::Dot(m, d);
  if (b > 0.0f) return false;  // outside and moving away
  // r^2 minus the squared distance from the centre to the line: no cancellation for far origins.
  const float disc = r * r - (m - d * b).SqrLength();
  if (disc < 0.0f) return false;
  t = -b - std::sqrt(disc);
  return t >= 0.0f;
}

// Capsule along axis (a unit axis vector) with half the cylinder length hl and radius r.
bool RayCapsule(Vec3 o, Vec3 d, Vec3 axis, float hl, float r, float& t, Vec3& normal) {
  const float along = std::clamp(Vec3::Dot(o, axis), -hl, hl);
  if (Vec3::SqrDistance(o, axis * along) <= r * r) return false;  // inside
  float best = std::numeric_limits<float>::infinity();
  // The side of the cylinder.
  const Vec3 op = o - axis * Vec3::Dot(o, axis);
  const Vec3 dp = d - axis * Vec3::Dot(d, axis);
  const float speed = dp.Length();  // sideways distance covered per unit along the ray
  if (speed > 1e-6f) {
    const Vec3 dn = dp / speed;
    const float b = Vec3::Dot(op, dn);
    const float disc = r * r - (op - dn * b).SqrLength();
    if (disc >= 0.0f) {
      const float tc = (-b - std::sqrt(disc)) / speed;
      if (tc >= 0.0f && std::fabs(Vec3::Dot(o + d * tc, axis)) <= hl) best = tc;
    }
  }
  // The two end caps.
  for (float end : {-hl, hl}) {
    float ts = 0;
    if (RaySphere(o, d, axis * end, r, ts) && ts < best) best = ts;
  }
  if (!std::isfinite(best)) return false;
  t = best;
  const Vec3 p = o + d * t;
  const float k = std::clamp(Vec3::Dot(p, axis), -hl, hl);
  normal = (p - axis * k).Normalized();
  return true;
}

bool RayShape(const ShapeSpec& spec, Vec3 o, Vec3 d, float& t, Vec3& normal) {
  switch (spec.kind) {
    case ColliderShape::Box:
      return RayBox(o, d, spec.dims, t, normal);
    case ColliderShape::Sphere:
      if (!RaySphere(o, d, Vec3(), spec.dims.x, t)) return false;
      normal = (o + d * t).Normalized();
      return true;
    case ColliderShape::Capsule: {
      const int axis = static_cast<int>(spec.dims.z);
      const Vec3 a(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
      return RayCapsule(o, d, a, spec.dims.y * 0.5f, spec.dims.x, t, normal);
    }
  }
  return false;
}

// Walks the colliders whose bounds the ray crosses and keeps the nearest
// solid one it enters; triggers are passed over.
struct FirstHitCallback : btBroadphaseRayCallback {
  Vec3 origin;
  Vec3 direction;  // unit
  float best = 0;  // the ray's length, then the nearest hit's distance
  Vec3 normal;
  const PhysicsBody* body = nullptr;

  FirstHitCallback(Vec3 from, Vec3 dir, float length) : origin(from), direction(dir), best(length) {
    m_rayDirectionInverse =
        btVector3(dir.x == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir.x, dir.y == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir.y,
                  dir.z == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir.z);
    m_signs[0] = m_rayDirectionInverse[0] < 0.0f;
    m_signs[1] = m_rayDirectionInverse[1] < 0.0f;
    m_signs[2] = m_rayDirectionInverse[2] < 0.0f;
    m_lambda_max = length;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const PhysicsBody* b = BodyOf(object);
    if (!b || b->trigger) return true;
    const btTransform& pose = object->getWorldTransform();
    const Quat rot = FromBt(pose.getRotation());
    const Quat inv = rot.Inverse();
    const Vec3 o = inv * (origin - FromBt(pose.getOrigin()));
    const Vec3 d = inv * direction;
    float t = 0;
    Vec3 n;
    if (RayShape(b->spec, o, d, t, n) && t <= best) {
      best = t;
      normal = rot * n;
      body = b;
    }
    return true;
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  std::unique_ptr<btDefaultCollisionConfiguration> config = std::make_unique<btDefaultCollisionConfiguration>();
  std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  PairFilter filter;
  Vec3 gravity = Vec3(0, -9.81f, 0);

  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  std::vector<std::unique_ptr<PhysicsBody>> spareBodies;  // of colliders switched off, for reuse
  std::vector<Collider*> scanScratch;

  std::vector<PairKey> touching;  // sorted: trigger contacts after the last step
  std::vector<PairKey> current;   // this step's, in contact order
  std::vector<PairKey> started;   // this step's new ones, in contact order

  Impl() {
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dynamics->setGravity(ToBt(gravity));
  }

  void RemoveFromWorld(PhysicsBody& b) {
    if (!b.object) return;
    if (btRigidBody* rigid = b.Rigid())
      dynamics->removeRigidBody(rigid);
    else
      dynamics->removeCollisionObject(b.object.get());
    b.object.reset();
    b.shape.reset();
    b.built = false;
  }

  void DropPairsOf(ObjectHandle h) {
    std::erase_if(touching, [h](const PairKey& p) { return p.a == h || p.b == h; });
  }

  // (Re)creates the simulation object for the collider's current form and pose.
  void Build(PhysicsBody& b, BodyKind kind, const ShapeSpec& spec, Vec3 position, Quat rotation, Vec3 offset) {
    RemoveFromWorld(b);
    b.kind = kind;
    b.spec = spec;
    b.trigger = b.collider->isTrigger;
    b.position = position;
    b.rotation = rotation;
    b.offset = offset;
    b.shape = MakeShape(spec);
    const btTransform pose(ToBt(rotation), ToBt(position + rotation * offset));
    constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
    constexpr int kMask = btBroadphaseProxy::AllFilter;

    if (kind == BodyKind::Static) {
      b.object = std::make_unique<btCollisionObject>();
      b.object->setCollisionShape(b.shape.get());
      b.object->setWorldTransform(pose);
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      b.object->setCollisionFlags(flags);
      b.object->setUserPointer(&b);
      dynamics->addCollisionObject(b.object.get(), kGroup, kMask);
      b.built = true;
      return;
    }

    Rigidbody* rb = b.LiveRigidbody();
    const bool dynamic = kind == BodyKind::Dynamic;
    const float mass = dynamic ? rb->EffectiveMass() : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) b.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
    info.m_startWorldTransform = pose;
    auto rigid = std::make_unique<btRigidBody>(info);
    int flags = rigid->getCollisionFlags();
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid->setCollisionFlags(flags);
    rigid->setActivationState(DISABLE_DEACTIVATION);
    rigid->setUserPointer(&b);
    b.mass = mass;
    b.gravity = rb->useGravity;
    if (dynamic) {
      // Small fast bodies (arrows) sweep instead of tunnelling through thin colliders.
      const float extent = SmallestExtent(spec);
      rigid->setCcdMotionThreshold(extent);
      rigid->setCcdSweptSphereRadius(0.5f * extent);
      rigid->setLinearVelocity(ToBt(rb->velocity_));
      rb->velocitySet_ = false;
    }
    btRigidBody* raw = rigid.get();
    b.object = std::move(rigid);
    ApplyGravityFlag(*raw, b.gravity);
    dynamics->addRigidBody(raw, kGroup, kMask);
    if (dynamic && !b.gravity) raw->setGravity(btVector3(0, 0, 0));
    b.built = true;
  }

  void ApplyGravityFlag(btRigidBody& rigid, bool useGravity) {
    int flags = rigid.getFlags();
    if (useGravity)
      flags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
      flags |= BT_DISABLE_WORLD_GRAVITY;
    rigid.setFlags(flags);
    rigid.setGravity(useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
  }
};

// --- PhysicsWorld -------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Colliders may outlive the system: let go of them first.
  for (auto& b : impl_->bodies) {
    impl_->RemoveFromWorld(*b);
    b->collider->system_ = nullptr;
    b->collider->body_ = nullptr;
  }
  impl_->bodies.clear();
}

PhysicsWorld* PhysicsWorld::Find(World& world) {
  PhysicsWorld* p = world.GetSystem<PhysicsWorld>();
  if (p) p->Bind(world);
  return p;
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  PhysicsWorld* p = Find(world);
  if (!p) throw std::logic_error("PhysicsWorld: the world has no physics system");
  return *p;
}

void PhysicsWorld::Attach(World& world) {
  if (!world.GetSystem<PhysicsWorld>()) world.AddSystem(this);
  Bind(world);
  ScanIfNeeded();
}

void PhysicsWorld::Bind(World& world) {
  if (!world_) world_ = &world;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dynamics->setGravity(ToBt(g));  // bodies that ignore gravity keep their zero
}

int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->bodies.size()); }

void PhysicsWorld::Register(Collider& collider) {
  if (collider.system_) return;
  if (collider.InWorld()) Bind(collider.world());
  // Bodies of colliders switched off wait in spare for the next one switched on.
  std::unique_ptr<PhysicsBody> body;
  if (impl_->spareBodies.empty()) {
    body = std::make_unique<PhysicsBody>();
  } else {
    body = std::move(impl_->spareBodies.back());
    impl_->spareBodies.pop_back();
  }
  body->collider = &collider;
  body->colliderHandle = collider.Handle();
  body->index = impl_->bodies.size();
  if (Rigidbody* rb = collider.GetComponent<Rigidbody>()) {
    body->rigidbody = rb;
    body->rigidbodyHandle = rb->Handle();
  }
  collider.system_ = this;
  collider.body_ = body.get();
  impl_->bodies.push_back(std::move(body));
  queryDirty_ = true;  // built at the next step or query, when the object has its final pose
}

void PhysicsWorld::Unregister(Collider& collider) {
  PhysicsBody* body = collider.body_;
  collider.system_ = nullptr;
  collider.body_ = nullptr;
  if (!body) return;
  impl_->RemoveFromWorld(*body);
  impl_->DropPairsOf(body->colliderHandle);
  auto& bodies = impl_->bodies;
  const std::size_t i = body->index;
  if (i != bodies.size() - 1) {
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
  }
  // Kept, emptied, for the next collider switched on.
  std::unique_ptr<PhysicsBody> spare = std::move(bodies.back());
  bodies.pop_back();
  spare->Reset();
  impl_->spareBodies.push_back(std::move(spare));
}

void PhysicsWorld::ScanIfNeeded() {
  if (!needsScan_ || !world_) return;
  needsScan_ = false;
  auto& found = impl_->scanScratch;
  found.clear();
  world_->FindObjectsOfType<Collider>(found);
  for (Collider* c : found)
    if (!c->system_ && c->IsActiveAndEnabled()) Register(*c);
  found.clear();
}

void PhysicsWorld::SyncTransforms() { Sync(true); }

void PhysicsWorld::SyncForQuery() {
  const std::int64_t frame = world_ ? world_->time().frameCount : 0;
  if (queryDirty_ || needsScan_ || rigidbodiesChanged_ || frame != syncedFrame_) Sync(true);
}

void PhysicsWorld::Sync(bool forQuery) {
  ScanIfNeeded();
  if (rigidbodiesChanged_) {
    rigidbodiesChanged_ = false;
    for (auto& b : impl_->bodies) {
      Rigidbody* rb = b->collider->GetComponent<Rigidbody>();
      b->rigidbody = rb;
      b->rigidbodyHandle = rb ? rb->Handle() : ObjectHandle{};
    }
  }
  for (auto& bp : impl_->bodies) {
    PhysicsBody& b = *bp;
    const Transform& t = b.collider->transform();
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    const Vec3 scale = t.LossyScale();
    const Vec3 offset = Vec3::Scale(b.collider->center, scale);
    Rigidbody* rb = b.LiveRigidbody();
    const BodyKind kind = !rb ? BodyKind::Static : rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    const ShapeSpec spec = SpecOf(*b.collider, scale);

    if (!b.built || kind != b.kind || !(spec == b.spec) || b.collider->isTrigger != b.trigger) {
      impl_->Build(b, kind, spec, position, rotation, offset);
    } else if (position != b.position || rotation != b.rotation || offset != b.offset) {
      // Moved by its transform (or, for a dynamic body, put somewhere by game code): follow it.
      const btTransform pose(ToBt(rotation), ToBt(position + rotation * offset));
      b.object->setWorldTransform(pose);
      if (btRigidBody* rigid = b.Rigid()) {
        rigid->setInterpolationWorldTransform(pose);
        rigid->setCenterOfMassTransform(pose);
      }
      b.position = position;
      b.rotation = rotation;
      b.offset = offset;
      if (forQuery) impl_->dynamics->updateSingleAabb(b.object.get());
    }

    if (kind != BodyKind::Dynamic) continue;
    btRigidBody& rigid = *b.Rigid();
    const float mass = rb->EffectiveMass();
    if (mass != b.mass) {
      btVector3 inertia(0, 0, 0);
      b.shape->calculateLocalInertia(mass, inertia);
      rigid.setMassProps(mass, inertia);
      rigid.updateInertiaTensor();
      b.mass = mass;
    }
    if (rb->useGravity != b.gravity) {
      b.gravity = rb->useGravity;
      impl_->ApplyGravityFlag(rigid, b.gravity);
    }
    if (rb->velocitySet_) {
      rigid.setLinearVelocity(ToBt(rb->velocity_));
      rb->velocitySet_ = false;
    }
    if (forQuery) continue;
    // One-off pushes go into the coming step: a force over the step, velocity changes at once.
    if (rb->pendingVelocityChange_ != Vec3()) {
      rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBt(rb->pendingVelocityChange_));
      rb->pendingVelocityChange_ = Vec3();
    }
    const Vec3 force = rb->pendingForce_ + rb->pendingAcceleration_ * mass;
    if (force != Vec3()) rigid.applyCentralForce(ToBt(force));
    rb->pendingForce_ = Vec3();
    rb->pendingAcceleration_ = Vec3();
  }

  syncedFrame_ = world_ ? world_->time().frameCount : 0;
  queryDirty_ = false;
}

void PhysicsWorld::FixedStep(World& world, float dt) {
  Bind(world);
  Sync(false);
  // One step of exactly dt (variable-step mode, no interpolation); forces are cleared afterwards.
  impl_->dynamics->stepSimulation(dt, 0);

  for (auto& bp : impl_->bodies) {
    PhysicsBody& b = *bp;
    if (b.kind != BodyKind::Dynamic || !b.built) continue;
    Rigidbody* rb = b.LiveRigidbody();
    if (!rb) continue;
    btRigidBody& rigid = *b.Rigid();
    const btTransform& pose = rigid.getWorldTransform();
    const Quat rotation = FromBt(pose.getRotation()).Normalized();
    Transform& t = b.collider->transform();
    t.SetRotation(rotation);
    t.SetPosition(FromBt(pose.getOrigin()) - rotation * b.offset);
    b.position = t.Position();
    b.rotation = t.Rotation();
    rb->velocity_ = FromBt(rigid.getLinearVelocity());
  }
  DispatchTriggers();
}

void PhysicsWorld::DispatchTriggers() {
  auto& current = impl_->current;
  auto& started = impl_->started;
  auto& touching = impl_->touching;
  current.clear();
  started.clear();

  btDispatcher& dispatcher = *impl_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const PhysicsBody* a = BodyOf(manifold->getBody0());
    const PhysicsBody* b = BodyOf(manifold->getBody1());
    if (!a || !b || !(a->trigger || b->trigger)) continue;
    bool inContact = false;
    for (int i = 0; i < manifold->getNumContacts() && !inContact; ++i)
      inContact = manifold->getContactPoint(i).getDistance() < 0;
    if (!inContact) continue;
    const PairKey key = MakePair(a->colliderHandle, b->colliderHandle);
    current.push_back(key);
    if (std::binary_search(touching.begin(), touching.end(), key)) continue;
    const PairKey ordered =
        a->trigger ? PairKey{a->colliderHandle, b->colliderHandle} : PairKey{b->colliderHandle, a->colliderHandle};
    if (std::find(started.begin(), started.end(), ordered) == started.end()) started.push_back(ordered);
  }
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end()), current.end());
  std::swap(touching, current);

  // Callbacks may switch colliders off or destroy objects: look every collider up again before each call.
  auto notify = [](ObjectHandle selfHandle, ObjectHandle otherHandle) {
    auto* self = dynamic_cast<Collider*>(Object::Lookup(selfHandle));
    if (!self) return;
    GameObject& object = self->gameObject();
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
      auto* other = dynamic_cast<Collider*>(Object::Lookup(otherHandle));
      if (!other || !Object::Lookup(selfHandle)) return;
      Component* c = object.Components()[i].get();
      if (c->IsActiveAndEnabled()) c->OnTriggerEnter(*other);
    }
  };
  for (std::size_t i = 0; i < started.size(); ++i) {
    const PairKey p = started[i];  // the trigger's side first
    notify(p.a, p.b);
    notify(p.b, p.a);
  }
  started.clear();
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  if (!(maxDistance > 0.0f)) return false;  // also NaN
  const Vec3 dir = direction.Normalized();
  if (dir == Vec3() || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  SyncForQuery();
  if (impl_->bodies.empty()) return false;

  // An unlimited ray stops just past the bounds of everything there is; a
  // finite segment keeps the hit fraction precise.
  btVector3 lo, hi;
  impl_->broadphase->getBroadphaseAabb(lo, hi);
  const Vec3 mid = FromBt((lo + hi) * 0.5f);
  const float reach = Vec3::Distance(origin, mid) + FromBt(hi - lo).Length() * 0.5f + 1.0f;
  const float length = std::min(maxDistance, reach);

  FirstHitCallback cb(origin, dir, length);
  impl_->broadphase->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  if (!cb.body) return false;
  hit.distance = cb.best;
  hit.point = origin + dir * cb.best;
  hit.normal = cb.normal.Normalized();
  hit.collider = cb.body->collider;
  return true;
}

void PhysicsWorld::ObjectDestroyed(World&, GameObject& object) {
  for (const auto& c : object.Components())
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->system_ == this) Unregister(*col);
}

void PhysicsWorld::SceneUnloaded(World& world) {
  Bind(world);
  impl_->touching.clear();
  needsScan_ = true;
}

void PhysicsWorld::SceneLoaded(World& world) {
  Bind(world);
  needsScan_ = true;
}

}  // namespace lh
