// Grouping a frame's meshes into instanced draws, without GL: the draws
// follow the kinds of mesh, every mesh is drawn once with its own matrix and
// colour, a shadow cascade draws only its share, and blended meshes keep
// their back-to-front order exactly; what lies wholly outside the view is
// left out, and nothing that reaches into it.
#include "engine/render/gl/DrawBatches.h"

#include <gtest/gtest.h>

#include <vector>

namespace lh::gl {
namespace {

Mat4 At(float x, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1}; }

// A troop as the game builds one from primitives: body, head, helmet, belt,
// two weapon parts and a shield.
constexpr MeshShape kTroop[] = {MeshShape::Capsule, MeshShape::Sphere, MeshShape::Sphere, MeshShape::Cube,
                                MeshShape::Cylinder, MeshShape::Cube, MeshShape::Cube};

// Two armies in rows of 25 facing each other across x = 0, each side in its
// team colour, and one troop of each side flashing white (its own material).
std::vector<QueuedMesh> Battle(int perSide) {
  std::vector<QueuedMesh> meshes;
  for (int side = 0; side < 2; ++side) {
    const Color team = side == 0 ? Color(0.2f, 0.3f, 0.9f, 1) : Color(0.9f, 0.2f, 0.2f, 1);
    for (int i = 0; i < perSide; ++i) {
      const float x = (side == 0 ? 1.0f : -1.0f) * (5.0f + 1.5f * static_cast<float>(i / 25));
      const float z = 1.5f * static_cast<float>(i % 25);
      for (MeshShape part : kTroop)
        meshes.push_back({part, DrawMode::Lit, At(x, z), i == 3 ? Color::White() : team, x * x + z * z});
    }
  }
  return meshes;
}

// The queue's meshes of one shape and mode, in queue order.
std::vector<const QueuedMesh*> OfKind(const std::vector<QueuedMesh>& meshes, MeshShape shape, DrawMode mode) {
  std::vector<const QueuedMesh*> out;
  for (const QueuedMesh& m : meshes)
    if (m.shape == shape && m.mode == mode) out.push_back(&m);
  return out;
}

void ExpectSameInstance(const MeshInstance& drawn, const QueuedMesh& queued) {
  EXPECT_EQ(drawn.model, queued.model);
  EXPECT_EQ(drawn.color.r, queued.color.r);
  EXPECT_EQ(drawn.color.g, queued.color.g);
  EXPECT_EQ(drawn.color.b, queued.color.b);
  EXPECT_EQ(drawn.color.a, queued.color.a);
}

TEST(DrawBatches, OpaqueDrawsFollowTheKindsOfMeshNotTheirNumber) {
  DrawBatches small, large;
  const std::vector<QueuedMesh> few = Battle(10), many = Battle(250);
  const BatchRange a = small.AddGrouped(few), b = large.AddGrouped(many);
  // capsule, sphere, cube, cylinder: one draw each, at 20 troops as at 500
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(b.size(), a.size());
  for (const DrawBatches* batches : {&small, &large}) {
    const std::vector<QueuedMesh>& queue = batches == &small ? few : many;
    SCOPED_TRACE(queue.size());
    ASSERT_EQ(batches->instances().size(), queue.size());
    std::uint32_t next = 0;
    for (const DrawBatch& batch : batches->batches()) {
      // batches lie end to end in the instance array, each holding its kind's meshes in queue order
      EXPECT_EQ(batch.first, next);
      next += batch.count;
      const std::vector<const QueuedMesh*> kind = OfKind(queue, batch.shape, batch.mode);
      ASSERT_EQ(batch.count, kind.size());
      for (std::uint32_t i = 0; i < batch.count; ++i) ExpectSameInstance(batches->instances()[batch.first + i], *kind[i]);
    }
    EXPECT_EQ(next, queue.size());
  }
}

// A cascade draws the meshes that can touch its box; the frame's passes share
// one instance array, each batch pointing at its own pass's instances.
TEST(DrawBatches, ACascadeDrawsOnlyWhatItKeepsBesideTheFramesOwnDraws) {
  std::vector<QueuedMesh> queue = Battle(10);
  queue.push_back({MeshShape::Plane, DrawMode::Lit, At(-40, 0), Color::White(), 1600});  // far off on the enemy side
  DrawBatches batches;
  const BatchRange cascade = batches.AddGrouped(queue, [](const QueuedMesh& m) { return m.model[12] > 0; });
  const BatchRange frame = batches.AddGrouped(queue);
  EXPECT_EQ(cascade.end, frame.begin);
  EXPECT_EQ(frame.size(), 5u);    // the plane too
  EXPECT_EQ(cascade.size(), 4u);  // no draw for a shape with nothing kept
  std::uint32_t kept = 0;
  for (const DrawBatch& batch : batches.batches(cascade)) {
    EXPECT_NE(batch.shape, MeshShape::Plane);
    kept += batch.count;
    for (std::uint32_t i = 0; i < batch.count; ++i) EXPECT_GT(batches.instances()[batch.first + i].model[12], 0);
  }
  EXPECT_EQ(kept, queue.size() / 2);  // the knights' side, all of it
  std::uint32_t drawn = 0;
  for (const DrawBatch& batch : batches.batches(frame)) {
    EXPECT_GE(batch.first, kept);  // after the cascade's instances
    drawn += batch.count;
  }
  EXPECT_EQ(drawn, queue.size());
  EXPECT_EQ(batches.instances().size(), kept + queue.size());
}

// Blended meshes come sorted back to front: only neighbours of one shape and
// mode share a draw, so the order the picture is blended in stays the queue's.
TEST(DrawBatches, BlendedMeshesKeepTheirOrderAndShareADrawOnlyWithNeighbours) {
  constexpr auto C = MeshShape::Cube, S = MeshShape::Sphere;
  constexpr auto U = DrawMode::Unlit, L = DrawMode::LitTranslucent;
  struct Mesh {
    MeshShape shape;
    DrawMode mode;
  };
  struct Case {
    const char* name;
    std::vector<Mesh> queue;
    std::vector<std::uint32_t> counts;  // the draws, in order
  };
  const Case cases[] = {
      {"all alike", {{C, U}, {C, U}, {C, U}}, {3}},
      {"two runs", {{C, U}, {C, U}, {S, U}, {S, U}}, {2, 2}},
      {"interleaved", {{C, U}, {S, U}, {C, U}}, {1, 1, 1}},
      {"one shape, two modes", {{C, U}, {C, L}, {C, L}}, {1, 2}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QueuedMesh> queue;
    for (std::size_t i = 0; i < c.queue.size(); ++i) {
      const float d = 10.0f - static_cast<float>(i);
      queue.push_back({c.queue[i].shape, c.queue[i].mode, At(d, 0), Color(0.1f * d, 0, 0, 0.5f), d * d});
    }
    DrawBatches batches;
    batches.AddGrouped(Battle(1));  // an opaque pass before, as in a frame
    const std::size_t opaque = batches.instances().size();
    const BatchRange range = batches.AddRuns(queue);
    std::vector<std::uint32_t> counts;
    std::uint32_t next = static_cast<std::uint32_t>(opaque);
    for (const DrawBatch& batch : batches.batches(range)) {
      counts.push_back(batch.count);
      EXPECT_EQ(batch.first, next);
      for (std::uint32_t i = 0; i < batch.count; ++i) {
        const QueuedMesh& queued = queue[batch.first - opaque + i];
        EXPECT_EQ(batch.shape, queued.shape);
        EXPECT_EQ(batch.mode, queued.mode);
        ExpectSameInstance(batches.instances()[batch.first + i], queued);
      }
      next += batch.count;
    }
    EXPECT_EQ(counts, c.counts);
  }
}

// Frame after frame of the same battle the arrays keep their storage: drawing
// allocates nothing once the frame's size has been seen.
TEST(DrawBatches, ASecondFrameOfTheSameSizeReusesItsArrays) {
  const std::vector<QueuedMesh> queue = Battle(250);
  DrawBatches batches;
  auto frame = [&] {
    batches.Clear();
    for (int cascade = 0; cascade < 2; ++cascade)
      batches.AddGrouped(queue, [cascade](const QueuedMesh& m) { return (m.model[14] > 15) == (cascade == 1); });
    batches.AddGrouped(queue);
    batches.AddRuns(std::span<const QueuedMesh>(queue).first(40));
  };
  frame();
  const MeshInstance* instances = batches.instances().data();
  const DrawBatch* draws = batches.batches().data();
  const std::size_t size = batches.instances().size();
  frame();
  EXPECT_EQ(batches.instances().data(), instances);
  EXPECT_EQ(batches.batches().data(), draws);
  EXPECT_EQ(batches.instances().size(), size);
}

// A view from the origin down -z, 90° across both ways, from 1 m to 100 m.
TEST(DrawBatches, OnlyMeshesWhollyOutsideTheViewAreLeftOut) {
  const float n = 1, f = 100;
  const Mat4 perspective{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
  // parallel: 10 m either side, depth 1 to 100 m
  const Mat4 parallel{0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 2 / (n - f), 0, 0, 0, (f + n) / (n - f), 1};
  auto placed = [](Vec3 p, Vec3 scale) {
    return Mat4{scale.x, 0, 0, 0, 0, scale.y, 0, 0, 0, 0, scale.z, 0, p.x, p.y, p.z, 1};
  };
  struct Case {
    const char* name;
    const Mat4* view;
    MeshShape shape;
    Vec3 at, scale;
    bool shows;
  };
  const Vec3 one(1, 1, 1);
  const Case cases[] = {
      {"ahead", &perspective, MeshShape::Cube, {0, 0, -10}, one, true},
      {"behind the eye", &perspective, MeshShape::Cube, {0, 0, 10}, one, false},
      {"far to the side", &perspective, MeshShape::Cube, {20, 0, -10}, one, false},
      // the side plane at depth 10 is x = 10: centres outside, the shapes still reaching in
      {"big cube reaching in from the side", &perspective, MeshShape::Cube, {11, 0, -10}, {4, 4, 4}, true},
      {"sphere just touching", &perspective, MeshShape::Sphere, {10.6f, 0, -10}, one, true},
      {"sphere just clear", &perspective, MeshShape::Sphere, {10.8f, 0, -10}, one, false},
      {"tall pole from above the top edge", &perspective, MeshShape::Cylinder, {0, 15, -10}, {0.1f, 10, 0.1f}, true},
      {"past the far plane", &perspective, MeshShape::Cube, {0, 0, -102}, one, false},
      {"at the far plane", &perspective, MeshShape::Cube, {0, 0, -100.5f}, one, true},
      {"parallel: inside", &parallel, MeshShape::Capsule, {9.5f, 0, -50}, one, true},
      {"parallel: beside", &parallel, MeshShape::Capsule, {11.5f, 0, -50}, one, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InView(*c.view, c.shape, placed(c.at, c.scale)), c.shows);
  }
}

}  // namespace
}  // namespace lh::gl
