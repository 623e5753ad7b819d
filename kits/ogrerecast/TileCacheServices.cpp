// The allocator, compressor and mesh process of the kit's tile cache (see TileCacheServices.h).
#include "TileCacheServices.h"

#include <DetourNavMeshBuilder.h>

#include <cstdlib>
#include <cstring>

#include "InputGeom.h"
#include "OgreRecast.h"

// Memory for a tile comes from moving an offset through one buffer, with malloc as the fallback,
// and is given back all at once by a reset, which the destructor also runs. Compression is a
// bounded copy in both directions that fails before writing when the target is too small. The mesh
// process flags walkable polygons and then, if a geometry is set, hands its off-mesh links to
// Detour.
LinearAllocator::~LinearAllocator() { reset(); }

void LinearAllocator::reset() {
  for (void* block : overflow) std::free(block);
  overflow.clear();
  // The buffer grows only here, never in alloc, because a resize can move the storage under blocks
  // still in use. Every block handed out earlier is invalid after this.
  if (needed > buffer.size()) buffer.resize(needed);
  top = 0;
  needed = 0;
}

void* LinearAllocator::alloc(const size_t size) {
  // Blocks stay aligned for any of the builder's structures.
  const size_t rounded = (size + 15) & ~static_cast<size_t>(15);
  // Blocks that go to malloc are counted too, so the next reset knows the full size of the round.
  needed += rounded;
  if (top + rounded <= buffer.size()) {
    void* block = buffer.data() + top;
    top += rounded;
    return block;
  }
  void* block = std::malloc(rounded);
  if (block) overflow.push_back(block);
  return block;
}

dtStatus PassThroughCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                         const int maxCompressedSize, int* compressedSize) {
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, bufferSize);
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                           unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, compressedSize);
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

void MeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; i++) {
    if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyFlags[i] = OgreRecast::POLYFLAGS_WALK;
  }
  if (!geom) return;
  // Detour's parameters take pointers, so these arrays must stay in place until the tile's data
  // has been built.
  params->offMeshConVerts = geom->getOffMeshConnectionVerts();
  params->offMeshConRad = geom->getOffMeshConnectionRads();
  params->offMeshConDir = geom->getOffMeshConnectionDirs();
  params->offMeshConAreas = geom->getOffMeshConnectionAreas();
  params->offMeshConFlags = geom->getOffMeshConnectionFlags();
  params->offMeshConUserID = geom->getOffMeshConnectionId();
  params->offMeshConCount = geom->getOffMeshConnectionCount();
}
