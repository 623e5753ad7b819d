// The check of 3D Studio files (see ALModelChecks.h). Assimp's reader keeps every read inside its
// chunk but reserves its key lists by the counts a track declares, and reads texture coordinates,
// face materials and smoothing groups by the faces' indices: every chunk it reads must lie inside
// its parent, every count fit its chunk, every face index its mesh's vertices, every material face
// its faces, texture coordinates match the vertices, numbers be sortable, and the keyframer's
// nodes, which its reader nests one below another by their order, number at most modelmaxdepth.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ALModelBytes.h"
#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"

namespace KQ7 {

namespace {

enum Chunk : uint16_t {
  MAIN = 0x4D4D, EDITOR = 0x3D3D, OBJECT = 0x4000, TRIMESH = 0x4100, VERTICES = 0x4110, FACES = 0x4120,
  FACE_MATERIAL = 0x4130, COORDINATES = 0x4140, SMOOTHING = 0x4150, LOCAL = 0x4160, MATERIAL = 0xAFFF,
  KEYFRAMER = 0xB000, NODE_HEADER = 0xB010
};
// Chunks whose children the reader reads, and how many bytes of their own come first (-1: a name).
struct Container {
  uint16_t id;
  int skip;
};
const Container CONTAINERS[] = {{MAIN, 0}, {EDITOR, 0}, {OBJECT, -1}, {TRIMESH, 0}, {MATERIAL, 0}, {KEYFRAMER, 0},
                                {0xB001, 0}, {0xB002, 0}, {0xB003, 0}, {0xB004, 0}, {0xB005, 0}, {0xB006, 0},
                                {0xB007, 0}, {0x4600, 12}, {0x4700, 32}};
// Key tracks: the values each key holds after its frame, flags and spline parameters.
struct Track {
  uint16_t id;
  unsigned int values;
};
const Track TRACKS[] = {{0xB020, 3}, {0xB021, 4}, {0xB022, 3}, {0xB023, 1}, {0xB024, 1}};

// The mesh being read: its counts once their chunks came.
struct Mesh {
  int64_t vertices = -1, faces = -1, coordinates = -1;
  std::vector<uint16_t> corners;
};

class ThreeDsCheck {
 public:
  explicit ThreeDsCheck(ALModelFile& file) : mFile(file), mBytes(file.bytes()) {}

  bool run() {
    ALModelBytes head(mBytes);
    uint64_t id = 0, length = 0;
    if (!head.unsignedOf(2, id) || id != MAIN || !head.unsignedOf(4, length) || length < 6 || length > mBytes.size())
      return mFile.refuse("it is no 3D Studio file");
    // Open chunks: their id and end; the first child of each starts after its own bytes.
    struct Open {
      uint16_t id;
      uint64_t at, end;
    };
    std::vector<Open> open{{MAIN, 6, length}};
    while (!open.empty()) {
      Open& parent = open.back();
      if (parent.at == parent.end) {
        if (!closeChunk(parent.id)) return false;
        open.pop_back();
        continue;
      }
      ALModelBytes in(mBytes.substr(parent.at, parent.end - parent.at));
      if (!in.unsignedOf(2, id) || !in.unsignedOf(4, length) || length < 6 || length > parent.end - parent.at)
        return mFile.refuse("a chunk at byte %llu outside its parent", static_cast<unsigned long long>(parent.at));
      const uint64_t start = parent.at;
      parent.at += length;
      const std::string_view body = mBytes.substr(start + 6, length - 6);
      if (!mFile.nests(open.size(), "its chunks")) return false;
      int skip = 0;
      bool container = false;
      for (const Container& row : CONTAINERS)
        if (row.id == id) container = true, skip = row.skip;
      if (id == FACES) {
        if (!faces(body, skip)) return false;
        container = true;
      } else if (container && skip < 0) {
        const size_t end = body.find('\0');
        if (end == std::string_view::npos) return mFile.refuse("a name without end");
        skip = static_cast<int>(end + 1);
      } else if (!container && !data(static_cast<uint16_t>(id), body)) {
        return false;
      }
      if (id == TRIMESH) mMesh = Mesh();
      if (container) {
        if (static_cast<uint64_t>(skip) > body.size()) return mFile.refuse("a chunk shorter than its own data");
        open.push_back({static_cast<uint16_t>(id), start + 6 + skip, start + length});
      }
    }
    return true;
  }

 private:
  bool finiteFloats(ALModelBytes& in, uint64_t count) {
    for (uint64_t i = 0; i < count; i++) {
      double value;
      if (!in.f32(value) || !ALModelText::isModelNumber(value)) return mFile.refuse("a number out of range");
    }
    return true;
  }

  // A face list: its count, its faces of three indices and flags; its own chunks follow.
  bool faces(std::string_view body, int& skip) {
    ALModelBytes in(body);
    uint64_t count;
    if (!in.unsignedOf(2, count) || count * 8 > in.left()) return mFile.refuse("a face list longer than its chunk");
    mMesh.faces = static_cast<int64_t>(count);
    for (uint64_t f = 0; f < count; f++) {
      for (int c = 0; c < 4; c++) {
        uint64_t index = 0;
        in.unsignedOf(2, index);
        if (c < 3) mMesh.corners.push_back(static_cast<uint16_t>(index));
      }
    }
    skip = static_cast<int>(2 + 8 * count);
    return mFile.charge(3 * count, VERTEX_BYTES);
  }

  bool data(uint16_t id, std::string_view body) {
    ALModelBytes in(body);
    uint64_t count = 0;
    if (id == VERTICES || id == COORDINATES) {
      const unsigned int floats = id == VERTICES ? 3 : 2;
      if (!in.unsignedOf(2, count) || count * 4 * floats != in.left()) return mFile.refuse("a list whose count does not fit its chunk");
      (id == VERTICES ? mMesh.vertices : mMesh.coordinates) = static_cast<int64_t>(count);
      return finiteFloats(in, count * floats) && mFile.charge(count, 64);
    }
    if (id == LOCAL) return (in.left() == 48 && finiteFloats(in, 12)) || mFile.refuse("a transformation of other than twelve numbers");
    if (id == FACE_MATERIAL) {
      const size_t name = body.find('\0');
      if (name == std::string_view::npos) return mFile.refuse("a name without end");
      in.skip(name + 1);
      if (!in.unsignedOf(2, count) || count * 2 > in.left()) return mFile.refuse("a list whose count does not fit its chunk");
      for (uint64_t i = 0; i < count; i++) {
        uint64_t face = 0;
        in.unsignedOf(2, face);
        if (static_cast<int64_t>(face) >= mMesh.faces) return mFile.refuse("a material naming a face its mesh does not have");
      }
      return true;
    }
    if (id == SMOOTHING) {
      return body.size() == 4 * static_cast<uint64_t>(mMesh.faces < 0 ? 0 : mMesh.faces) || mFile.refuse("smoothing groups for other faces");
    }
    if (id == NODE_HEADER) {
      if (++mNodes > mFile.limits().maxDepth) return mFile.nests(mNodes, "its keyframer nodes");
      return mFile.charge(1, NODE_BYTES);
    }
    for (const Track& track : TRACKS) {
      if (track.id != id) continue;
      uint32_t keys;
      if (!in.skip(10) || !in.u32(keys) || uint64_t(keys) * 6 > in.left()) return mFile.refuse("a track of more keys than its chunk holds");
      for (uint32_t k = 0; k < keys; k++) {
        uint64_t frame, flags;
        if (!in.unsignedOf(4, frame) || !in.unsignedOf(2, flags)) return mFile.refuse("a track of more keys than its chunk holds");
        const unsigned int spline = __builtin_popcount(static_cast<unsigned int>(flags & 0x1F));
        if (!finiteFloats(in, spline + track.values)) return mFile.reason().empty() ? mFile.refuse("a key past its track") : false;
      }
      return mFile.charge(keys, KEY_BYTES);
    }
    return true;
  }

  // A mesh's faces inside its vertices, its coordinates one per vertex.
  bool closeChunk(uint16_t id) {
    if (id != TRIMESH) return true;
    for (uint16_t index : mMesh.corners)
      if (index >= mMesh.vertices) return mFile.refuse("a face naming a vertex its mesh does not have");
    if (mMesh.coordinates >= 0 && mMesh.coordinates != mMesh.vertices) return mFile.refuse("texture coordinates for other vertices");
    return true;
  }

  ALModelFile& mFile;
  std::string_view mBytes;
  Mesh mMesh;
  uint64_t mNodes = 0;
};

}  // namespace

bool ALModelChecks::threeDs(ALModelFile& file) { return ThreeDsCheck(file).run(); }

}  // namespace KQ7
