// The pixel-region registry and the ObjBuff blocks (see pixel_regions.h). Producers may run on worker
// threads (camera and media frames), so the registry is locked.
#include "pixel_regions.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace zelm {

namespace {

struct Region {
  const void* base;
  size_t bytes;
};

// Ids come from a counter that only goes up, and the map is keyed by id, so a check is one lookup
// while registering walks the live regions. Each public method holds the lock for its whole body,
// so looking for a match and adding a region are one step to other threads.
class Registry {
 public:
  PixelRegion add(const void* base, size_t bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [id, region] : regions_) {
      if (region.base == base && region.bytes == bytes) return id;
    }
    // The largest value is never given out: stopping here keeps the counter from wrapping to 0,
    // which names no region, and then to ids that stale buffers may still carry.
    if (next_ == std::numeric_limits<PixelRegion>::max()) return 0;
    PixelRegion id = next_++;
    regions_.emplace(id, Region{base, bytes});
    return id;
  }
  void remove(PixelRegion id) {
    std::lock_guard<std::mutex> hold(lock_);
    regions_.erase(id);
  }
  void removeAt(const void* base) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = regions_.begin(); it != regions_.end();) {
      // One base may be registered with several sizes, each under its own id, so the walk goes on
      // after a match; erase gives the next valid iterator.
      it = it->second.base == base ? regions_.erase(it) : std::next(it);
    }
  }
  bool holds(PixelRegion id, const void* p, uint64_t bytes) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = regions_.find(id);
    return it != regions_.end() && it->second.base == p && bytes <= it->second.bytes;
  }

 private:
  mutable std::mutex lock_;
  PixelRegion next_ = 1;
  std::unordered_map<PixelRegion, Region> regions_;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

PixelRegion registerPixelRegion(const void* base, size_t bytes) {
  return base && bytes ? registry().add(base, bytes) : 0;
}

void releasePixelRegion(PixelRegion region) { registry().remove(region); }

void releasePixelRegionsAt(const void* base) {
  if (base) registry().removeAt(base);
}

bool pixelRegionHolds(PixelRegion region, const void* p, uint64_t bytes) {
  return region != 0 && p && registry().holds(region, p, bytes);
}

int pushObjBuff(Mmachine* m, void* p, PixelRegion region) {
  int32_t block = ww->MMmalloc(m, OBJBUFF_WORDS, TYPEBUF);
  if (block < 0) {
    ww->MMechostr(2, "MMstorePointer: MMmalloc failed with size %d\n", OBJBUFF_WORDS);
    return block;
  }
  memcpy(ww->MMstart(m, block), &p, sizeof p);
  // The id is stored as a signed word and cast back when resolved, so ids above INT32_MAX survive
  // the trip.
  ww->MMstore(m, block, MM_POINTER_WORDS, static_cast<int32_t>(region));
  return ww->MMpush(m, PTOO(block));
}

uint64_t PixelLayout::span() const {
  return uint64_t(height - 1) * uint64_t(stride) + uint64_t(width) * uint64_t(bytesPerPixel);
}

BufferState resolveObjBuff(Mmachine* m, int32_t value, const PixelLayout& layout, uint8_t*& out) {
  if (!ISREF(value)) return BufferState::Nil;
  int32_t block = OTOP(value);
  // The block must cover the pointer before it is read. The region word is checked for only after
  // the null test, so a null pointer block without one answers Empty, not Invalid.
  if (ww->MMtype(m, block) != TYPEBUF || ww->MMsize(m, block) < MM_POINTER_WORDS) return BufferState::Invalid;
  auto* p = static_cast<uint8_t*>(pointerOf(m, value));
  if (!p) return BufferState::Empty;
  if (ww->MMsize(m, block) < OBJBUFF_WORDS) return BufferState::Invalid;
  auto region = static_cast<PixelRegion>(ww->MMfetch(m, block, MM_POINTER_WORDS));
  // Tested before span(), whose height - 1 would wrap to a huge value for a height of 0. Rows may
  // not overlap: 5 pixels of 3 bytes need a stride of at least 15.
  if (layout.width < 1 || layout.height < 1 || layout.bytesPerPixel < 1 ||
      layout.stride < int64_t(layout.width) * layout.bytesPerPixel) {
    return BufferState::Invalid;
  }
  if (!pixelRegionHolds(region, p, layout.span())) return BufferState::Invalid;
  out = p;
  return BufferState::Valid;
}

uint8_t* objBuffFor(Mmachine* m, const char* native, int32_t value, const PixelLayout& layout) {
  uint8_t* p = nullptr;
  BufferState state = resolveObjBuff(m, value, layout, p);
  if (state == BufferState::Invalid) ww->MMechostr(2, "%s : invalid ObjBuff\n", native);
  return state == BufferState::Valid ? p : nullptr;
}

}  // namespace zelm
