// The three services a dtTileCache is made with: a linear allocator for the work of one tile, a
// pass-through compressor (the compressed form of a layer is the layer itself) and the mesh process
// that gives polygons their flags and adds the off-mesh links. The kit's tile cache owns one of each.
#pragma once

#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <vector>

class InputGeom;

// Bumps through one buffer between resets; what does not fit is allocated on its own and freed at
// the next reset, which grows the buffer to what the last round needed.
class LinearAllocator : public dtTileCacheAlloc {
 public:
  explicit LinearAllocator(size_t capacity) : buffer(capacity) {}
  ~LinearAllocator() override;
  void reset() override;
  void* alloc(const size_t size) override;
  void free(void*) override {}

 private:
  std::vector<unsigned char> buffer;
  size_t top = 0, needed = 0;
  std::vector<void*> overflow;
};

class PassThroughCompressor : public dtTileCacheCompressor {
 public:
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override;
};

class MeshProcess : public dtTileCacheMeshProcess {
 public:
  void setInputGeom(const InputGeom* geom) { this->geom = geom; }
  void process(struct dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;

 private:
  const InputGeom* geom = nullptr;
};
