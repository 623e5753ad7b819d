// The registry of pixel memory handed to scripts as ObjBuff values, and the ObjBuff blocks that name
// it. Producers (matrices, bitmaps, camera and media frames) register memory when they hand it out
// and release it when they free or move it; consumers (image natives, widget uploads) resolve a
// buffer against its region before they touch a byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_kernel.h"

namespace zelm {

// Region ids are never reused in a run; 0 names no region.
using PixelRegion = uint32_t;

// A region for `bytes` of memory at `base`. Memory that is already registered with the same base
// and size keeps its id, so a getter called every frame does not grow the registry. 0 for a null
// base, no bytes, or ids exhausted.
PixelRegion registerPixelRegion(const void* base, size_t bytes);
// Ends one region, or every region whose memory starts at `base` (the owner freed that memory).
void releasePixelRegion(PixelRegion region);
void releasePixelRegionsAt(const void* base);
// True when the region is live, starts at `p` and holds at least `bytes` bytes.
bool pixelRegionHolds(PixelRegion region, const void* p, uint64_t bytes);

// An ObjBuff block: the pointer at full width, then the region's id in one word. Readers that take
// only the pointer (MMreadPointer) see the kernel's pointer block.
constexpr int32_t OBJBUFF_WORDS = MM_POINTER_WORDS + 1;
// Pushes an ObjBuff of `p` in `region`. 0, or the allocation's code with nothing pushed and
// "MMstorePointer: MMmalloc failed with size %d\n" logged with the block's words.
int pushObjBuff(Mmachine* m, void* p, PixelRegion region);

// The pixel rows a consumer is about to touch: `height` rows of `width` pixels of `bytesPerPixel`
// bytes, `stride` bytes apart.
struct PixelLayout {
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;
  int64_t stride;
  // Bytes from the first byte to one past the last: (height - 1) × stride + width × bytes per pixel.
  uint64_t span() const;
};

enum class BufferState { Nil, Empty, Invalid, Valid };
// Checks an ObjBuff value against the layout: Nil for NIL or a value that is no block, Empty for a
// buffer holding a null pointer, Invalid for an unknown or released region, a pointer other than
// the region's base, a layout of no pixels or one reaching past the region; Valid sets `out`.
BufferState resolveObjBuff(Mmachine* m, int32_t value, const PixelLayout& layout, uint8_t*& out);
// The same for a native: an Invalid buffer is logged as "<native> : invalid ObjBuff\n" (level 2).
// The pointer, or null for anything but a valid buffer.
uint8_t* objBuffFor(Mmachine* m, const char* native, int32_t value, const PixelLayout& layout);

}  // namespace zelm
