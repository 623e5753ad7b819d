// The mesh file check (see KQ7MeshFileCheck.h): a walk of the chunks in the order and with the
// loops of OGRE 1.12's mesh serializer, for each of the file versions it reads, over a model of
// what the serializer builds (vertex data, sub-meshes, levels of detail, poses, animations), with
// the references between them checked once the walk is done.
#include "KQ7MeshFileCheck.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "KQ7ChunkWalk.h"

namespace KQ7 {

namespace {

enum ChunkId : uint16_t {
  MESH = 0x3000,
  SUBMESH = 0x4000,
  SUBMESH_OPERATION = 0x4010,
  SUBMESH_BONE_ASSIGNMENT = 0x4100,
  SUBMESH_TEXTURE_ALIAS = 0x4200,
  GEOMETRY = 0x5000,
  VERTEX_DECLARATION = 0x5100,
  VERTEX_ELEMENT = 0x5110,
  VERTEX_BUFFER = 0x5200,
  VERTEX_BUFFER_DATA = 0x5210,
  // The first versions' geometry: a buffer per kind of data, in chunks of these ids.
  LEGACY_NORMALS = 0x5100,
  LEGACY_COLOURS = 0x5200,
  LEGACY_TEXCOORDS = 0x5300,
  SKELETON_LINK = 0x6000,
  MESH_BONE_ASSIGNMENT = 0x7000,
  LOD_LEVEL = 0x8000,
  LOD_USAGE = 0x8100,
  LOD_MANUAL = 0x8110,
  LOD_GENERATED = 0x8120,
  BOUNDS = 0x9000,
  SUBMESH_NAME_TABLE = 0xA000,
  SUBMESH_NAME_TABLE_ELEMENT = 0xA100,
  EDGE_LISTS = 0xB000,
  EDGE_LIST_LOD = 0xB100,
  EDGE_GROUP = 0xB110,
  POSES = 0xC000,
  POSE = 0xC100,
  POSE_VERTEX = 0xC111,
  ANIMATIONS = 0xD000,
  ANIMATION = 0xD100,
  ANIMATION_BASEINFO = 0xD105,
  ANIMATION_TRACK = 0xD110,
  MORPH_KEYFRAME = 0xD111,
  POSE_KEYFRAME = 0xD112,
  POSE_REF = 0xD113,
  TABLE_EXTREMES = 0xE000,
};

// What sets the serializer's versions apart, newest first.
struct Version {
  const char* text;
  bool legacyGeometry;  // a buffer per kind of data instead of declarations
  bool oldEdgeLists;    // edge groups without their triangle range, lists without the closed flag
  bool lodStrategy;     // the level-of-detail table names its strategy
  bool lodUsageChunks;  // each level in a chunk of its own, generated or manual for the whole table
  bool normals;         // morph key frames and poses may carry normals
};
const Version VERSIONS[] = {
    {"[MeshSerializer_v1.100]", false, false, true, false, true},
    {"[MeshSerializer_v1.8]", false, false, true, true, true},
    {"[MeshSerializer_v1.41]", false, false, true, true, false},
    {"[MeshSerializer_v1.40]", false, false, false, true, false},
    {"[MeshSerializer_v1.30]", false, true, false, true, false},
    {"[MeshSerializer_v1.20]", true, true, false, true, false},
    {"[MeshSerializer_v1.10]", true, true, false, true, false},
};

// Vertex element types by number: their size in bytes, 0 for no type, and whether the serializer
// can swap the bytes of one (the big-endian files).
struct ElementType {
  uint8_t size;
  bool swappable;
};
const ElementType ELEMENT_TYPES[] = {
    {4, true},  {8, true},  {12, true}, {16, true},                // float 1-4
    {4, true},                                                      // colour
    {2, true},  {4, true},  {6, true},  {8, true},                 // short 1-4
    {4, true},                                                      // ubyte 4
    {4, true},  {4, true},                                          // colour ARGB, ABGR
    {8, true},  {16, true}, {24, true}, {32, true},                // double 1-4
    {2, true},  {4, true},  {6, true},  {8, true},                 // ushort 1-4
    {4, true},  {8, true},  {12, true}, {16, true},                // int 1-4
    {4, true},  {8, true},  {12, true}, {16, true},                // uint 1-4
    {4, false}, {4, false}, {4, false},                             // byte 4, byte 4 norm, ubyte 4 norm
    {4, false}, {8, false}, {4, false}, {8, false},                 // short 2/4 norm, ushort 2/4 norm
};
constexpr uint16_t FLOAT3 = 2;
constexpr uint16_t POSITION = 1, NORMAL = 4, LAST_SEMANTIC = 9;
constexpr uint16_t LAST_OPERATION = 6;  // point list to triangle fan
constexpr uint32_t NO_BUFFER = 0xFFFFFFFF;
// Sub-meshes are counted in 16 bits, and a track names one as its index plus one.
constexpr size_t MOST_SUBMESHES = 0xFFFE;

struct VertexData {
  bool exists = false;
  uint32_t vertices = 0;
  struct Element {
    uint16_t source, type, semantic, offset, index;
  };
  std::vector<Element> elements;
  std::map<uint16_t, uint16_t> buffers;  // bind index -> vertex size
};

// One sub-mesh's index data at one level of detail, as the level table gives it.
struct LodIndices {
  bool hasBuffer = false;
  uint64_t bufferIndices = 0;
};

struct SubMesh {
  bool shared = false;
  VertexData own;
  // One past the largest vertex index of its faces (all levels) and of its bone assignments.
  uint64_t indexEnd = 0, assignedEnd = 0;
  std::vector<LodIndices> lods;
};

struct Pose {
  uint16_t target;
  uint64_t vertexEnd = 0;
};

struct PoseUse {
  uint16_t pose, target;
};

class Walk : public SChunkWalk {
 public:
  Walk(const uint8_t* data, size_t size, bool (*stop)()) : SChunkWalk(data, size, stop) {}

  bool Run() {
    std::string text;
    if (!header("mesh", text)) return false;
    for (const Version& v : VERSIONS) {
      if (text == v.text) version = &v;
    }
    if (!version) return fail("an unknown mesh version " + text.substr(0, 40));
    Chunk c;
    if (!next(c)) return false;
    while (!cur.AtEnd()) {
      if (c.id == MESH && (!inside(c, File()) || !mesh(c) || !within(c))) return false;
      if (!next(c)) return false;
    }
    return references();
  }

  int LargestBone() const { return largestBone; }

 private:
  bool mesh(const Chunk& meshChunk) {
    bool skeletal = false;
    if (!boolean(skeletal)) return false;
    return children(
        meshChunk,
        [](uint16_t id) {
          return id == GEOMETRY || id == SUBMESH || id == SKELETON_LINK || id == MESH_BONE_ASSIGNMENT ||
                 id == LOD_LEVEL || id == BOUNDS || id == SUBMESH_NAME_TABLE || id == EDGE_LISTS || id == POSES ||
                 id == ANIMATIONS || id == TABLE_EXTREMES;
        },
        [&](const Chunk& c) {
          switch (c.id) {
            case GEOMETRY:
              if (shared.exists) return fail("two shared geometries");
              return geometry(c, shared);
            case SUBMESH:
              return submesh(c);
            case SKELETON_LINK: {
              std::string name;
              return line(name);
            }
            case MESH_BONE_ASSIGNMENT:
              return boneAssignment(sharedAssignedEnd);
            case LOD_LEVEL:
              return lodTable(c);
            case BOUNDS:
              return bounds();
            case SUBMESH_NAME_TABLE:
              return nameTable(c);
            case EDGE_LISTS:
              return edgeLists(c);
            case POSES:
              return children(c, [](uint16_t id) { return id == POSE; }, [&](const Chunk& p) { return pose(p); });
            case ANIMATIONS:
              return children(c, [](uint16_t id) { return id == ANIMATION; }, [&](const Chunk& a) {
                return animation(a, ANIMATION_BASEINFO, ANIMATION_TRACK,
                                 [&](const Chunk& t, Animation& anim) { return track(t, anim); });
              });
            default:
              return extremes(c);
          }
        });
  }

  bool geometry(const Chunk& c, VertexData& data) {
    data.exists = true;
    if (!u32(data.vertices)) return false;
    if (version->legacyGeometry) return legacyGeometry(c, data);
    return children(
               c, [](uint16_t id) { return id == VERTEX_DECLARATION || id == VERTEX_BUFFER; },
               [&](const Chunk& part) {
                 if (part.id == VERTEX_BUFFER) return vertexBuffer(part, data);
                 return children(
                     part, [](uint16_t id) { return id == VERTEX_ELEMENT; },
                     [&](const Chunk&) { return vertexElement(data); });
               }) &&
           completeVertexData(data);
  }

  bool vertexElement(VertexData& data) {
    VertexData::Element e;
    if (!u16(e.source) || !u16(e.type) || !u16(e.semantic) || !u16(e.offset) || !u16(e.index)) return false;
    if (e.type >= std::size(ELEMENT_TYPES)) return fail("a vertex element of no known type");
    if (e.semantic < 1 || e.semantic > LAST_SEMANTIC) return fail("a vertex element of no known meaning");
    if (cur.Swapped() && !ELEMENT_TYPES[e.type].swappable) return fail("a big-endian vertex element of a type not swapped");
    data.elements.push_back(e);
    return true;
  }

  // Bytes a vertex of that bind index takes as its elements declare them.
  static uint64_t declaredSize(const VertexData& data, uint16_t source) {
    uint64_t size = 0;
    for (const VertexData::Element& e : data.elements) {
      if (e.source == source) size += ELEMENT_TYPES[e.type].size;
    }
    return size;
  }

  bool vertexBuffer(const Chunk& c, VertexData& data) {
    uint16_t bindIndex = 0, vertexSize = 0;
    if (!u16(bindIndex) || !u16(vertexSize)) return false;
    Chunk content;
    if (!next(content)) return false;
    // A missing chunk reads as id 0, which no chunk has.
    if (content.id != VERTEX_BUFFER_DATA) return fail("a vertex buffer without its data");
    if (!inside(content, c)) return false;
    if (vertexSize == 0 || declaredSize(data, bindIndex) != vertexSize) {
      return fail("a vertex buffer whose vertex size is not what its elements declare");
    }
    if (!skip(uint64_t(data.vertices) * vertexSize)) return false;
    data.buffers[bindIndex] = vertexSize;
    return within(content);
  }

  bool legacyGeometry(const Chunk& c, VertexData& data) {
    uint16_t bindIndex = 0;
    auto buffer = [&](uint16_t type, uint16_t semantic) {
      data.elements.push_back({bindIndex, type, semantic, 0, 0});
      data.buffers[bindIndex] = ELEMENT_TYPES[type].size;
      return skip(uint64_t(data.vertices) * ELEMENT_TYPES[type].size) && (bindIndex++, true);
    };
    if (!buffer(FLOAT3, POSITION)) return false;
    return children(
               c, [](uint16_t id) { return id == LEGACY_NORMALS || id == LEGACY_COLOURS || id == LEGACY_TEXCOORDS; },
               [&](const Chunk& part) {
                 if (part.id == LEGACY_NORMALS) return buffer(FLOAT3, NORMAL);
                 if (part.id == LEGACY_COLOURS) return buffer(4, 5);
                 uint16_t dimensions = 0;
                 if (!u16(dimensions)) return false;
                 if (dimensions < 1 || dimensions > 4) return fail("texture coordinates of no known dimension");
                 return buffer(static_cast<uint16_t>(dimensions - 1), 7);
               }) &&
           completeVertexData(data);
  }

  // Every element lies inside a vertex of its buffer, every element has its buffer, and vertices
  // have three-float positions (and normals) where OGRE's software paths read them so: OGRE finds
  // the position and the normal as the elements of their meaning with index 0.
  bool completeVertexData(const VertexData& data) {
    bool position = false;
    for (const VertexData::Element& e : data.elements) {
      auto buffer = data.buffers.find(e.source);
      if (buffer == data.buffers.end()) return fail("a vertex element without its buffer");
      if (uint32_t(e.offset) + ELEMENT_TYPES[e.type].size > buffer->second) {
        return fail("a vertex element past the end of its vertex");
      }
      const bool primary = (e.semantic == POSITION || e.semantic == NORMAL) && e.index == 0;
      if (primary && e.type != FLOAT3) return fail("vertex positions or normals of another type than three floats");
      position |= primary && e.semantic == POSITION;
    }
    return position || fail("vertices without positions");
  }

  bool submesh(const Chunk& c) {
    if (lodRead) return fail("a sub-mesh after the level-of-detail table");
    if (submeshes.size() >= MOST_SUBMESHES) return fail("more sub-meshes than a mesh can number");
    submeshes.emplace_back();
    std::string material;
    bool idx32 = false;
    uint32_t indexCount = 0;
    if (!line(material) || !boolean(submeshes.back().shared) || !u32(indexCount) || !boolean(idx32)) return false;
    if (!indices(indexCount, idx32, submeshes.back().indexEnd)) return false;
    if (!submeshes.back().shared) {
      Chunk g;
      if (!next(g)) return false;
      if (g.id != GEOMETRY) return fail("a sub-mesh without its geometry");
      if (!inside(g, c) || !geometry(g, submeshes.back().own) || !within(g)) return false;
    }
    return children(
        c,
        [](uint16_t id) { return id == SUBMESH_BONE_ASSIGNMENT || id == SUBMESH_OPERATION || id == SUBMESH_TEXTURE_ALIAS; },
        [&](const Chunk& part) {
          SubMesh& sub = submeshes.back();
          if (part.id == SUBMESH_BONE_ASSIGNMENT) return boneAssignment(sub.assignedEnd);
          if (part.id == SUBMESH_OPERATION) {
            uint16_t operation = 0;
            if (!u16(operation)) return false;
            return (operation >= 1 && operation <= LAST_OPERATION) || fail("a sub-mesh of no known operation");
          }
          std::string alias, texture;
          return line(alias) && line(texture);
        });
  }

  // `count` vertex indices of 16 or 32 bits; `end` becomes one past the largest.
  bool indices(uint64_t count, bool idx32, uint64_t& end) {
    const unsigned width = idx32 ? 4 : 2;
    if (!fits(count, width)) return false;
    for (uint64_t i = 0; i < count; i++) {
      if (i % PACE == PACE - 1 && stopped()) return false;
      uint32_t index = 0;
      uint16_t small = 0;
      if (idx32) {
        cur.U32(index);
      } else {
        cur.U16(small);
        index = small;
      }
      if (index >= end) end = uint64_t(index) + 1;
    }
    return true;
  }

  bool boneAssignment(uint64_t& assignedEnd) {
    uint32_t vertex = 0;
    uint16_t bone = 0;
    float weight = 0;
    if (!u32(vertex) || !u16(bone) || !f32(weight)) return false;
    if (vertex >= assignedEnd) assignedEnd = uint64_t(vertex) + 1;
    if (bone > largestBone) largestBone = bone;
    return true;
  }

  bool lodTable(const Chunk& c) {
    if (lodRead) return fail("two level-of-detail tables");
    lodRead = true;
    std::string strategy;
    if (version->lodStrategy && !line(strategy)) return false;
    if (!u16(lodLevels)) return false;
    if (lodLevels == 0) return fail("a level-of-detail table without its full level");
    if (version->lodUsageChunks) return lodUsages(c);
    for (SubMesh& sub : submeshes) sub.lods.resize(lodLevels);
    for (uint16_t level = 1; level < lodLevels; level++) {
      Chunk usage;
      if (!next(usage)) return false;
      if ((usage.id != LOD_MANUAL && usage.id != LOD_GENERATED)) {
        return fail("a level of detail of no known kind");
      }
      float value = 0;
      if (!inside(usage, c) || !finite(value)) return false;
      if (usage.id == LOD_MANUAL) {
        std::string name;
        if (!line(name)) return false;
        continue;
      }
      for (SubMesh& sub : submeshes) {
        uint32_t count = 0, start = 0, buffer = 0;
        if (!u32(count) || !u32(start) || !u32(buffer)) return false;
        LodIndices& here = sub.lods[level];
        uint64_t available = 0;
        if (buffer == NO_BUFFER) {
          bool idx32 = false;
          uint32_t bufferCount = 0;
          if (!boolean(idx32) || !u32(bufferCount) || !indices(bufferCount, idx32, sub.indexEnd)) return false;
          here = {true, bufferCount};
          available = bufferCount;
        } else {
          // The level takes the buffer of an earlier level, by its number.
          if (buffer < 1 || buffer >= level || !sub.lods[buffer].hasBuffer) {
            return fail("a level of detail sharing the indices of no earlier level");
          }
          here = sub.lods[buffer];
          available = here.bufferIndices;
        }
        if (uint64_t(start) + count > available) return fail("a level of detail past the end of its indices");
      }
      if (!within(usage)) return false;
    }
    return true;
  }

  // The level table of versions 1.8 and older: a usage chunk per level, with a manual mesh name or
  // one index list per sub-mesh.
  bool lodUsages(const Chunk& c) {
    bool manual = false;
    if (!boolean(manual)) return false;
    for (uint16_t level = 1; level < lodLevels; level++) {
      Chunk usage;
      float value = 0;
      if (!next(usage)) return false;
      if (usage.id != LOD_USAGE) return fail("a level of detail without its usage");
      if (!inside(usage, c) || !finite(value)) return false;
      if (manual) {
        Chunk name;
        std::string text;
        if (!next(name)) return false;
        if (name.id != LOD_MANUAL) return fail("a manual level of detail without its mesh");
        if (!inside(name, usage) || !line(text) || !within(name)) return false;
      } else {
        for (SubMesh& sub : submeshes) {
          Chunk generated;
          uint32_t count = 0;
          bool idx32 = false;
          if (!next(generated)) return false;
          if (generated.id != LOD_GENERATED) {
            return fail("a generated level of detail without its indices");
          }
          if (!inside(generated, usage) || !u32(count) || !boolean(idx32) || !indices(count, idx32, sub.indexEnd) ||
              !within(generated)) {
            return false;
          }
        }
      }
      if (!within(usage)) return false;
    }
    return true;
  }

  bool bounds() {
    float v[7];
    for (float& value : v) {
      if (!f32(value)) return false;
    }
    for (int axis = 0; axis < 3; axis++) {
      if (!(v[axis] <= v[axis + 3])) return fail("bounds whose minimum passes their maximum");
    }
    return !std::isnan(v[6]) || fail("a bounding radius that is no number");
  }

  bool nameTable(const Chunk& c) {
    return children(
        c, [](uint16_t id) { return id == SUBMESH_NAME_TABLE_ELEMENT; },
        [&](const Chunk&) {
          uint16_t index = 0;
          std::string name;
          if (!u16(index) || !line(name)) return false;
          namedEnd = std::max<uint64_t>(namedEnd, uint64_t(index) + 1);
          return true;
        });
  }

  // The vertex data a track, pose or edge group names now: 0 the shared one, n the n-th sub-mesh's
  // own (tracks and poses count from 1, edge groups without shared geometry from 0).
  const VertexData* vertexSet(uint32_t handle, bool fromOne) const {
    if (fromOne && handle == 0) return shared.exists ? &shared : nullptr;
    const uint64_t index = fromOne ? uint64_t(handle) - 1 : handle;
    if (index >= submeshes.size() || submeshes[index].shared) return nullptr;
    return &submeshes[index].own;
  }
  const VertexData* trackTarget(uint16_t handle) const { return vertexSet(handle, true); }

  bool edgeLists(const Chunk& c) {
    return children(
        c, [](uint16_t id) { return id == EDGE_LIST_LOD; },
        [&](const Chunk& list) {
          uint16_t lod = 0;
          bool manual = false;
          if (!u16(lod) || !boolean(manual)) return false;
          if (lod >= (lodRead ? lodLevels : 1)) return fail("an edge list of a level of detail the mesh lacks");
          return manual || edgeList(list);
        });
  }

  bool edgeList(const Chunk& list) {
    bool closed = false;
    uint32_t triangles = 0, groups = 0;
    if (!version->oldEdgeLists && !boolean(closed)) return false;
    if (!u32(triangles) || !u32(groups)) return false;
    // Each triangle: index set, vertex set, three vertex and three shared indices, a normal.
    if (!fits(triangles, 48) || !fits(groups, SBinaryCursor::CHUNK_HEADER + 8)) return false;
    for (uint32_t t = 0; t < triangles; t++) {
      if (t % PACE == PACE - 1 && stopped()) return false;
      uint32_t sets[2] = {}, vertices[3] = {}, common[3] = {};
      float normal[4] = {};
      for (uint32_t& v : sets) cur.U32(v);
      for (uint32_t& v : vertices) cur.U32(v);
      for (uint32_t& v : common) cur.U32(v);
      for (float& v : normal) cur.F32(v);
      const VertexData* data = vertexSet(sets[1], shared.exists);
      if (sets[0] >= submeshes.size() || !data) return fail("an edge triangle of no known vertex data");
      for (uint32_t v : vertices) {
        if (v >= data->vertices) return fail("an edge triangle past the end of its vertices");
      }
    }
    for (uint32_t g = 0; g < groups; g++) {
      Chunk group;
      if (!next(group)) return false;
      if (group.id != EDGE_GROUP) return fail("an edge list without its groups");
      uint32_t set = 0, start = 0, count = 0, edges = 0;
      if (!inside(group, list) || !u32(set)) return false;
      if (!version->oldEdgeLists && (!u32(start) || !u32(count))) return false;
      if (!u32(edges) || !fits(edges, 25)) return false;
      const VertexData* data = vertexSet(set, shared.exists);
      if (!data) return fail("an edge group of no known vertex data");
      if (uint64_t(start) + count > triangles) return fail("an edge group past the end of its triangles");
      for (uint32_t e = 0; e < edges; e++) {
        uint32_t tri[2] = {}, vertices[2] = {}, common[2] = {};
        bool degenerate = false;
        for (uint32_t& v : tri) cur.U32(v);
        for (uint32_t& v : vertices) cur.U32(v);
        for (uint32_t& v : common) cur.U32(v);
        if (!boolean(degenerate)) return false;
        if (tri[0] >= triangles || (!degenerate && tri[1] >= triangles)) return fail("an edge of no known triangle");
        if (vertices[0] >= data->vertices || vertices[1] >= data->vertices) {
          return fail("an edge past the end of its vertices");
        }
      }
      if (!within(group)) return false;
    }
    return true;
  }

  bool pose(const Chunk& c) {
    std::string name;
    uint16_t target = 0;
    bool normals = false;
    if (!line(name) || !u16(target)) return false;
    if (version->normals && !boolean(normals)) return false;
    poses.push_back({target});
    return children(
        c, [](uint16_t id) { return id == POSE_VERTEX; },
        [&](const Chunk&) {
          uint32_t vertex = 0;
          if (!u32(vertex) || !skip(normals ? 24 : 12)) return false;
          poses.back().vertexEnd = std::max<uint64_t>(poses.back().vertexEnd, uint64_t(vertex) + 1);
          return true;
        });
  }

  bool track(const Chunk& c, Animation& anim) {
    uint16_t type = 0, target = 0;
    if (!u16(type) || !u16(target)) return false;
    if (type != 1 && type != 2) return fail("an animation track of no known kind");
    const VertexData* data = trackTarget(target);
    if (!data) return fail("an animation track of no known vertex data");
    if (anim.tracks.count(target)) return fail("two tracks of one animation for one vertex data");
    auto kind = targetKinds.emplace(target, type);
    if (kind.first->second != type) return fail("morph and pose tracks for one vertex data");
    Track& t = anim.tracks[target];
    t.type = type;  // 1 morph, 2 pose
    int keyNormals = -1;
    return children(
        c, [](uint16_t id) { return id == MORPH_KEYFRAME || id == POSE_KEYFRAME; },
        [&](const Chunk& key) {
          float time = 0;
          if (!finite(time)) return false;
          t.keyFrames++;
          if ((key.id == MORPH_KEYFRAME) != (type == 1)) return fail("a key frame of another kind than its track");
          if (key.id == MORPH_KEYFRAME) {
            bool normals = false;
            if (version->normals && !boolean(normals)) return false;
            // OGRE's writer counts the flag in no length.
            if (version->normals) slack++;
            // Every key frame of a track is read with the layout of its first.
            if (keyNormals != -1 && keyNormals != normals) return fail("morph key frames with and without normals");
            keyNormals = normals;
            return skip(uint64_t(data->vertices) * (normals ? 24 : 12));
          }
          return children(
              key, [](uint16_t id) { return id == POSE_REF; },
              [&](const Chunk&) {
                uint16_t index = 0;
                float influence = 0;
                if (!u16(index) || !f32(influence)) return false;
                poseUses.push_back({index, target});
                return true;
              });
        });
  }

  bool extremes(const Chunk& c) {
    uint16_t index = 0;
    if (!u16(index)) return false;
    if (index >= submeshes.size()) return fail("extremes of no known sub-mesh");
    // The serializer counts the points from the chunk's length.
    if (cur.Position() > c.end) return fail("a chunk holds more than its length");
    // The serializer counts the points from the chunk's length.
    const uint64_t bytes = c.end - cur.Position();
    if (bytes % 12 != 0) return fail("extremes that are no whole points");
    return skip(bytes);
  }

  // What can be checked only once everything is read: the references of faces, assignments,
  // names, poses and base key frames to what the file made.
  bool references() {
    for (const SubMesh& sub : submeshes) {
      const VertexData* data = sub.shared ? (shared.exists ? &shared : nullptr) : &sub.own;
      if (!data) return fail("a sub-mesh on shared vertices the mesh lacks");
      if (sub.indexEnd > data->vertices) return fail("a face past the end of its vertices");
      if (sub.assignedEnd > data->vertices) return fail("a bone assignment past the end of its vertices");
    }
    if (sharedAssignedEnd > (shared.exists ? shared.vertices : 0)) {
      return fail("a bone assignment past the end of its vertices");
    }
    if (namedEnd > submeshes.size()) return fail("a name for no known sub-mesh");
    for (const Pose& p : poses) {
      const VertexData* data = trackTarget(p.target);
      if (!data) return fail("a pose of no known vertex data");
      // The engine plays every pose through a pose track of its target.
      auto kind = targetKinds.find(p.target);
      if (kind != targetKinds.end() && kind->second != 2) return fail("morph tracks and poses for one vertex data");
      if (p.vertexEnd > data->vertices) return fail("a pose past the end of its vertices");
    }
    for (const PoseUse& use : poseUses) {
      if (use.pose >= poses.size()) return fail("a key frame naming no known pose");
      if (poses[use.pose].vertexEnd > trackTarget(use.target)->vertices) {
        return fail("a key frame moving vertices its track lacks");
      }
    }
    // OGRE applies a base key frame to pose tracks only.
    return basesKnown([](const Track& t) { return t.type == 2; });
  }

  const Version* version = nullptr;
  int largestBone = -1;
  VertexData shared;
  uint64_t sharedAssignedEnd = 0, namedEnd = 0;
  std::vector<SubMesh> submeshes;
  bool lodRead = false;
  uint16_t lodLevels = 1;
  std::vector<Pose> poses;
  std::vector<PoseUse> poseUses;
  std::map<uint16_t, uint16_t> targetKinds;
};

}  // namespace

SMeshFileCheck::SMeshFileCheck(const uint8_t* data, size_t size, bool (*stop)()) {
  Walk walk(data, size, stop);
  if (!walk.Run()) reason = walk.Reason().empty() ? "the file is no mesh" : walk.Reason();
  largestBone = walk.LargestBone();
}

}  // namespace KQ7
