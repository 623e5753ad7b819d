// The walk that the mesh and skeleton file checks share: reads as OGRE's serializers read (chunks,
// strings up to a line feed, one-byte flags), each failing with the reason the file is refused,
// and the serializers' loop over the chunks that follow one another inside a parent.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "KQ7BinaryCursor.h"

namespace KQ7 {

struct SChunk {
  // 0 for no chunk: the serializers stop at the end of the file, and no chunk has id 0.
  uint16_t id = 0;
  size_t start = 0, end = 0;
  // The walk's slack when the chunk began (see SChunkWalk::slack).
  size_t slack = 0;
};

class SChunkWalk {
 public:
  // `stop` is asked now and then whether the walk must end (the machine is closing).
  SChunkWalk(const uint8_t* data, size_t size, bool (*stop)()) : cur(data, size), stop(stop) {}
  const std::string& Reason() const { return reason; }

 protected:
  using Chunk = SChunk;

  bool fail(const std::string& why) {
    if (reason.empty()) reason = why;
    return false;
  }
  bool truncated() { return fail("the file ends inside a chunk"); }

  bool u16(uint16_t& v) { return cur.U16(v) || truncated(); }
  bool u32(uint32_t& v) { return cur.U32(v) || truncated(); }
  bool f32(float& v) { return cur.F32(v) || truncated(); }
  bool finite(float& v) {
    if (!f32(v)) return false;
    return std::isfinite(v) || fail("a time, length or bound that is no number");
  }
  bool boolean(bool& v) {
    bool valid = true;
    if (!cur.Bool(v, valid)) return truncated();
    return valid || fail("a flag that is neither 0 nor 1");
  }
  bool line(std::string& v) {
    if (!cur.Line(v)) return fail("a name runs to the end of the file");
    // The serializer's line reader stops its search at a zero byte and would read on past the name.
    return v.find('\0') == std::string::npos || fail("a name holding a zero byte");
  }
  bool skip(uint64_t bytes) { return cur.Skip(bytes) || fail("a count passes the end of the file"); }
  // Counts are believed only as far as what is left of the file can hold that many records.
  bool fits(uint64_t count, uint64_t recordBytes) {
    return count * recordBytes <= cur.Left() || fail("a count passes the end of the file");
  }

  // The next chunk's header, or none at the very end of the file (the serializer stops there).
  bool next(Chunk& c) {
    c = Chunk();
    if (cur.AtEnd()) return true;
    if (cur.Left() < SBinaryCursor::CHUNK_HEADER) return fail("the file ends inside a chunk header");
    c.start = cur.Position();
    c.slack = slack;
    uint32_t length = 0;
    cur.U16(c.id);
    cur.U32(length);
    if (length < SBinaryCursor::CHUNK_HEADER) return fail("a chunk shorter than its header");
    c.end = c.start + length;
    if (c.end > cur.Size()) return fail("a chunk runs past the end of the file");
    return true;
  }
  bool inside(const Chunk& c, const Chunk& parent) {
    return c.end <= parent.end + (slack - parent.slack) || fail("a chunk runs past its parent");
  }
  // A chunk whose content ran past its declared length.
  bool within(const Chunk& c) {
    return cur.Position() <= c.end + (slack - c.slack) || fail("a chunk holds more than its length");
  }
  // The serializer's loops: after a chunk it reads the next header unless the file ended; a header
  // of another id ends the loop and is read again by the loop around it.
  template <typename Known, typename Body>
  bool children(const Chunk& parent, Known known, Body body) {
    if (cur.AtEnd()) return true;
    Chunk c;
    if (!next(c)) return false;
    while (!cur.AtEnd() && known(c.id)) {
      if (!inside(c, parent) || !body(c) || !within(c)) return false;
      if (!cur.AtEnd() && !next(c)) return false;
    }
    if (!cur.AtEnd()) cur.Back(SBinaryCursor::CHUNK_HEADER);
    return true;
  }

  // The file's header, whose id (0x1000) tells the order of its bytes, and its version line.
  bool header(const char* kind, std::string& version) {
    uint16_t id = 0;
    if (!cur.U16(id)) return fail("the file holds no header");
    cur.SetSwapped(id == 0x0010);
    if (id != 0x1000 && id != 0x0010) return fail(std::string("the file does not begin with a ") + kind + " header");
    return line(version);
  }

  // What the walk keeps of an animation: its base key frame, and its tracks by handle (a vertex data
  // or a bone) with their kind (for meshes) and the key frames counted.
  struct Track {
    uint16_t type = 0;
    size_t keyFrames = 0;
  };
  struct Animation {
    bool usesBase = false;
    std::string base;
    std::map<uint16_t, Track> tracks;
  };

  // An animation of a name of its own, with its length (a number, not negative), its optional
  // base key frame (a chunk of `baseId`) and its track chunks (of `trackId`, each read by `track`),
  // as both serializers read them.
  template <typename ReadTrack>
  bool animation(const Chunk& c, uint16_t baseId, uint16_t trackId, ReadTrack track) {
    std::string name;
    float length = 0, time = 0;
    if (!line(name) || !finite(length)) return false;
    if (length < 0) return fail("an animation of negative length");
    if (animations.count(name)) return fail("two animations of one name");
    Animation& anim = animations[name];
    if (cur.AtEnd()) return true;
    Chunk first;
    if (!next(first)) return false;
    // The serializers read the base key frame without asking whether the file ended.
    if (first.id == baseId) {
      if (!inside(first, c) || !line(anim.base) || !finite(time) || !within(first)) return false;
      anim.usesBase = true;
    } else if (!cur.AtEnd()) {
      cur.Back(SBinaryCursor::CHUNK_HEADER);
    } else {
      return true;
    }
    return children(c, [trackId](uint16_t id) { return id == trackId; }, [&](const Chunk& t) { return track(t, anim); });
  }

  // Base key frames name an animation of the file (none: their own) with a track, with key frames,
  // for each track that `takesBase` says takes one.
  template <typename TakesBase>
  bool basesKnown(TakesBase takesBase) {
    for (const auto& entry : animations) {
      const Animation& anim = entry.second;
      if (!anim.usesBase) continue;
      auto base = animations.find(anim.base.empty() ? entry.first : anim.base);
      if (base == animations.end()) return fail("a base key frame of no known animation");
      for (const auto& t : anim.tracks) {
        if (!takesBase(t.second)) continue;
        auto baseTrack = base->second.tracks.find(t.first);
        if (baseTrack == base->second.tracks.end() || baseTrack->second.keyFrames == 0) {
          return fail("a base key frame of no known track");
        }
      }
    }
    return true;
  }

  // True, with the reason, when the walk must end; asked once per `PACE` records.
  static constexpr uint64_t PACE = 1 << 20;
  bool stopped() { return stop && stop() && !fail("the machine is closing"); }

  // A chunk of the whole file, the parent of the top chunks.
  Chunk File() const {
    Chunk file;
    file.end = cur.Size();
    return file;
  }

  SBinaryCursor cur;
  std::string reason;
  std::map<std::string, Animation> animations;
  // Bytes OGRE's writers leave out of the lengths they give chunks (a known flag of a morph key
  // frame): every chunk around one holds that much more than it says.
  size_t slack = 0;

 private:
  bool (*stop)();
};

}  // namespace KQ7
