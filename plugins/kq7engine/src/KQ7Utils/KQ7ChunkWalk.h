// The walk that the mesh and skeleton file checks share: reads as OGRE's serializers read (chunks,
// strings up to a line feed, one-byte flags), each failing with the reason the file is refused,
// and the serializers' loop over the chunks that follow one another inside a parent.
#pragma once

#include <cmath>
#include <cstdint>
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
  // Bytes OGRE's writers leave out of the lengths they give chunks (a known flag of a morph key
  // frame): every chunk around one holds that much more than it says.
  size_t slack = 0;

 private:
  bool (*stop)();
};

}  // namespace KQ7
