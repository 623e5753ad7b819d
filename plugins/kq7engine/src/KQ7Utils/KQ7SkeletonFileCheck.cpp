// The skeleton file check (see KQ7SkeletonFileCheck.h): the chunks in the order of OGRE 1.12's
// skeleton serializer, over a model of the bones and animations it builds.
#include "KQ7SkeletonFileCheck.h"

#include <map>
#include <set>
#include <vector>

#include "KQ7ChunkWalk.h"

namespace KQ7 {

namespace {

enum ChunkId : uint16_t {
  BLENDMODE = 0x1010,
  BONE = 0x2000,
  BONE_PARENT = 0x3000,
  ANIMATION = 0x4000,
  ANIMATION_BASEINFO = 0x4010,
  ANIMATION_TRACK = 0x4100,
  KEYFRAME = 0x4110,
  ANIMATION_LINK = 0x5000,
};

// OGRE's limit of bones in one skeleton.
constexpr uint16_t MOST_BONES = 256;
// The serializer tells a bone or a key frame with a scale from one without by the chunk's length:
// the header, the handle, a position and an orientation (the name is not counted); the time, a
// rotation and a translation.
constexpr uint32_t BONE_LENGTH = 6 + 2 + 12 + 16;
constexpr uint32_t KEYFRAME_LENGTH = 6 + 4 + 16 + 12;
constexpr uint32_t SCALE_LENGTH = 12;
constexpr uint16_t LAST_BLEND_MODE = 1;

class Walk : public SChunkWalk {
 public:
  Walk(const uint8_t* data, size_t size, bool (*stop)()) : SChunkWalk(data, size, stop) {}

  bool Run() {
    std::string version;
    if (!header("skeleton", version)) return false;
    if (version != "[Serializer_v1.10]" && version != "[Serializer_v1.80]") {
      return fail("an unknown skeleton version " + version.substr(0, 40));
    }
    Chunk c;
    if (!next(c)) return false;
    size_t read = 0;
    while (!cur.AtEnd()) {
      if (++read % PACE == 0 && stopped()) return false;
      if (!inside(c, File()) || !topChunk(c)) return false;
      if (!next(c)) return false;
    }
    return references();
  }

 private:
  // Chunks of other ids are passed by: the serializer reads the next header right after theirs.
  bool topChunk(const Chunk& c) {
    switch (c.id) {
      case BLENDMODE: {
        uint16_t mode = 0;
        if (!u16(mode)) return false;
        return mode <= LAST_BLEND_MODE || fail("a blend mode of no known kind");
      }
      case BONE:
        return bone(c);
      case BONE_PARENT:
        return parent() && within(c);
      case ANIMATION:
        return animation(c, ANIMATION_BASEINFO, ANIMATION_TRACK,
                         [&](const Chunk& t, Animation& anim) { return track(t, anim); }) &&
               within(c);
      case ANIMATION_LINK: {
        std::string name;
        float scale = 0;
        return line(name) && f32(scale) && within(c);
      }
      default:
        return true;
    }
  }

  bool bone(const Chunk& c) {
    const uint32_t length = static_cast<uint32_t>(c.end - c.start);
    if (length != BONE_LENGTH && length != BONE_LENGTH + SCALE_LENGTH) return fail("a bone chunk of no bone's length");
    std::string name;
    uint16_t handle = 0;
    if (!line(name) || !u16(handle) || !skip(7 * 4)) return false;
    if (length > BONE_LENGTH && !skip(SCALE_LENGTH)) return false;
    if (handle >= MOST_BONES) return fail("a bone handle past the most bones a skeleton holds");
    if (handle < parents.size() && exists[handle]) return fail("two bones of one handle");
    if (!names.insert(name).second) return fail("two bones of one name");
    if (handle >= parents.size()) {
      parents.resize(handle + 1, -1);
      exists.resize(handle + 1, false);
    }
    exists[handle] = true;
    return true;
  }

  bool known(uint16_t handle) const { return handle < exists.size() && exists[handle]; }

  bool parent() {
    uint16_t child = 0, parentHandle = 0;
    if (!u16(child) || !u16(parentHandle)) return false;
    if (!known(child) || !known(parentHandle)) return fail("a bone parent naming no known bone");
    if (parents[child] != -1) return fail("a bone with two parents");
    for (int up = parentHandle; up != -1; up = parents[up]) {
      if (up == child) return fail("bones that are their own ancestors");
    }
    parents[child] = parentHandle;
    return true;
  }

  bool track(const Chunk& c, Animation& anim) {
    uint16_t handle = 0;
    if (!u16(handle)) return false;
    if (!known(handle)) return fail("an animation track of no known bone");
    if (anim.tracks.count(handle)) return fail("two tracks of one animation for one bone");
    size_t& keyFrames = anim.tracks[handle].keyFrames;
    return children(
        c, [](uint16_t id) { return id == KEYFRAME; },
        [&](const Chunk& key) {
          float time = 0;
          const uint32_t length = static_cast<uint32_t>(key.end - key.start);
          if (!finite(time) || !skip(7 * 4)) return false;
          if (length > KEYFRAME_LENGTH && !skip(SCALE_LENGTH)) return false;
          keyFrames++;
          return true;
        });
  }

  // Bones are numbered without a gap (OGRE counts them by their largest handle); base key frames
  // name an animation of the file with a track, with key frames, for each bone animated.
  bool references() {
    for (bool present : exists) {
      if (!present) return fail("a gap in the bone handles");
    }
    return basesKnown([](const Track&) { return true; });
  }

  std::vector<int> parents;
  std::vector<bool> exists;
  std::set<std::string> names;
};

}  // namespace

SSkeletonFileCheck::SSkeletonFileCheck(const uint8_t* data, size_t size, bool (*stop)()) {
  Walk walk(data, size, stop);
  if (!walk.Run()) reason = walk.Reason().empty() ? "the file is no skeleton" : walk.Reason();
}

}  // namespace KQ7
