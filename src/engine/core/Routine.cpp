#include "engine/core/Routine.h"

#include <new>
#include <vector>

namespace lh {
namespace {

// Frames are few sizes (one per routine function), so a short list of buckets
// searched linearly is enough. Freed frames are kept for the next routine of
// the same size and never given back: the number alive at once is bounded by
// the game's pools.
struct Bucket {
  std::size_t size;
  std::vector<void*> spare;
};

// Never destroyed: frames may still be freed during static destruction, and the
// kept frames stay reachable for leak checkers until the process ends.
std::vector<Bucket>& Buckets() {
  static auto* buckets = new std::vector<Bucket>();
  return *buckets;
}

Bucket& BucketFor(std::size_t size) {
  for (Bucket& b : Buckets())
    if (b.size == size) return b;
  Buckets().push_back({size, {}});
  return Buckets().back();
}

}  // namespace

void* Routine::AllocateFrame(std::size_t size) {
  Bucket& bucket = BucketFor(size);
  if (!bucket.spare.empty()) {
    void* frame = bucket.spare.back();
    bucket.spare.pop_back();
    return frame;
  }
  bucket.spare.reserve(bucket.spare.size() + 1);  // room to take this frame back without allocating
  return ::operator new(size);
}

void Routine::FreeFrame(void* frame, std::size_t size) noexcept {
  Bucket& bucket = BucketFor(size);
  if (bucket.spare.size() < bucket.spare.capacity()) {
    bucket.spare.push_back(frame);
  } else {
    ::operator delete(frame);  // only if the list could not grow when the frame was made
  }
}

}  // namespace lh
