// The mzip coder and decoder: the LZW dictionary, the code packing (most significant bit first)
// and the tag choice. The mzip and munzip natives call MZcrunch and MZdecrunch.
#include "base/mzip.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "log.h"

namespace {

// The coder writes with the width for its entry count; the decoder, one entry behind, reads with
// the width for one more.
int coderWidth(int n) { return n < 512 ? 9 : n < 1024 ? 10 : n < 2048 ? 11 : 12; }
// With 511 entries here the coder already has 512, so both sides use 10 bits.
int decoderWidth(int n) { return coderWidth(n + 1); }

// The count must stay below 32, or the shift is undefined.
uint32_t lowBits(uint32_t v, int count) { return v & ((uint32_t{1} << count) - 1); }

void startRun(Dict* d, const unsigned char* src, int32_t length, std::vector<unsigned char>* out,
              int64_t limit) {
  d->out = out;
  d->src = src;
  d->srcLength = length;
  d->inPos = 0;
  d->inBits = d->outBits = 0;
  d->inCount = d->outCount = 0;
  d->outLimit = limit;
}

}  // namespace

// If one allocation fails, Mclosedict releases the other and both pointers end up null.
int Mopendict(Dict* d, int size) {
  d->capacity = size;
  d->entries = static_cast<MZentry*>(malloc(sizeof(MZentry) * static_cast<size_t>(size)));
  d->chars = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
  if (d->entries && d->chars) return 0;
  Mclosedict(d);
  return -1;
}

void Mclosedict(Dict* d) {
  free(d->entries);
  free(d->chars);
  d->entries = nullptr;
  d->chars = nullptr;
}

// Entries 0 to 255 stand for their own byte, so a byte doubles as its index; 256 and 257 only
// reserve the reset and end codes.
void Minidict(Dict* d) {
  d->n = 0;
  d->prefix = -1;
  for (int j = 0; j < MZ_ROOTS && j < d->capacity; j++) {
    d->entries[j] = MZentry{j < 256 ? j : 0, -1, -1, -1};
    d->n = j + 1;
  }
}

// Returns the new index, or -1 when full. A new child goes to the head of its parent's list, so no
// other sibling link changes.
int Madddict(Dict* d, int value, int parent) {
  if (d->n >= d->capacity) return -1;
  int k = d->n++;
  d->entries[k] = MZentry{value, parent, -1, -1};
  if (parent >= 0) {
    d->entries[k].sibling = d->entries[parent].child;
    d->entries[parent].child = k;
  }
  return k;
}

int Mfindmotif(const Dict* d, int value, int index) {
  for (int k = d->entries[index].child; k >= 0; k = d->entries[k].sibling)
    if (d->entries[k].value == value) return k;
  return -1;
}

// Parents always have smaller indexes than their children, so the walk ends within n steps.
int Mbigfather(const Dict* d, int index) {
  while (d->entries[index].parent >= 0) index = d->entries[index].parent;
  return index;
}

int Mcharout(Dict* d, int byte) {
  // Checked before the push, so the output never grows past the limit.
  if (static_cast<int64_t>(d->out->size()) >= d->outLimit) return -1;
  try {
    d->out->push_back(static_cast<unsigned char>(byte));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

// At most 7 bits are left from the previous code, so with a 12-bit code the accumulator holds 19
// bits.
int Mcodeout(Dict* d, int code) {
  int w = coderWidth(d->n);
  d->outBits = (d->outBits << w) | static_cast<uint32_t>(code);
  d->outCount += w;
  while (d->outCount >= 8) {
    d->outCount -= 8;
    if (Mcharout(d, static_cast<int>((d->outBits >> d->outCount) & 0xff))) return -1;
  }
  d->outBits = lowBits(d->outBits, d->outCount);
  return 0;
}

int Mflushout(Dict* d) {
  if (d->outCount == 0) return 0;
  // Pads the last byte with zero bits on the right: four left-over bits 0001 become 0x10.
  int byte = static_cast<int>(lowBits(d->outBits << (8 - d->outCount), 8));
  d->outCount = 0;
  d->outBits = 0;
  return Mcharout(d, byte);
}

// Extends the current string while the dictionary knows it; otherwise writes its code and restarts
// from the new byte. "abab" gives 97, 98, then 258, the entry made for "ab".
int Maddchar(Dict* d, int byte) {
  if (d->prefix < 0) {
    d->prefix = byte;
    return 0;
  }
  int child = Mfindmotif(d, byte, d->prefix);
  if (child >= 0) {
    d->prefix = child;
    return 0;
  }
  if (Mcodeout(d, d->prefix)) return -1;
  if (d->n < d->capacity) {
    Madddict(d, byte, d->prefix);
  } else {
    // The reset code takes the width the decoder will read with, that for one entry more than its
    // full dictionary.
    d->n = d->capacity + 1;
    int r = Mcodeout(d, MZ_RESET);
    d->n = d->capacity;
    if (r) return -1;
    Minidict(d);
  }
  d->prefix = byte;
  return 0;
}

int Mlastchar(Dict* d) {
  if (d->prefix >= 0) {
    if (Mcodeout(d, d->prefix)) return -1;
    // The decoder adds an entry on reading the last string code, so the count must follow. At 511
    // entries that code takes 9 bits and the end code 10.
    d->n++;
  }
  if (Mcodeout(d, MZ_END)) return -1;
  return Mflushout(d);
}

int Mcharin(Dict* d) { return d->inPos < d->srcLength ? d->src[d->inPos++] : -1; }

// A code that needs bits past the end of the source means the stream lost its end code.
int Mgetcode(Dict* d) {
  int w = decoderWidth(d->n);
  while (d->inCount < w) {
    int byte = Mcharin(d);
    if (byte < 0) return -1;
    d->inBits = (d->inBits << 8) | static_cast<uint32_t>(byte);
    d->inCount += 8;
  }
  d->inCount -= w;
  int code = static_cast<int>(lowBits(d->inBits >> d->inCount, w));
  d->inBits = lowBits(d->inBits, d->inCount);
  return code;
}

// The parent walk yields the last byte first, so the string is filled in from the end of chars and
// then sent forwards.
int Mbufout(Dict* d, int index) {
  int length = 0;
  for (int k = index; k >= 0 && length < d->capacity; k = d->entries[k].parent)
    d->chars[d->capacity - 1 - length++] = static_cast<unsigned char>(d->entries[k].value);
  for (int i = d->capacity - length; i < d->capacity; i++)
    if (Mcharout(d, d->chars[i])) return -1;
  return 0;
}

// Each string code after the first adds the previous string plus the first byte of the current
// one. The caller must catch MZ_END before calling this.
int Mxcode(Dict* d, int code) {
  if (code == MZ_RESET) {
    Minidict(d);
    return 0;
  }
  if (d->prefix < 0) {
    // After a start or a reset there is no previous string, so only an existing entry can be
    // named.
    if (code >= d->n) return -1;
  } else if (code < d->n) {
    if (d->n < d->capacity) Madddict(d, d->entries[Mbigfather(d, code)].value, d->prefix);
  } else if (code == d->n && d->n < d->capacity) {
    // The code names the entry about to be made, whose last byte equals its first. After 'a', code
    // 258 becomes "aa" and the output is "aaa".
    Madddict(d, d->entries[Mbigfather(d, d->prefix)].value, d->prefix);
  } else {
    return -1;
  }
  d->prefix = code;
  return Mbufout(d, code);
}

int MZcrunch(const unsigned char* src, int32_t length, std::vector<unsigned char>& out) {
  std::vector<unsigned char> coded;
  Dict d{};
  if (Mopendict(&d, MZ_CAPACITY)) return -1;
  startRun(&d, src, length, &coded, INT32_MAX);
  Minidict(&d);
  int r = 0;
  for (int c = Mcharin(&d); c >= 0 && r == 0; c = Mcharin(&d)) r = Maddchar(&d, c);
  if (r == 0) r = Mlastchar(&d);
  Mclosedict(&d);
  if (r) return -1;
  MMechostr(16, "mzip: crunching result :%d/%d\n", static_cast<int>(coded.size()), static_cast<int>(length));
  // On equal length the coded form wins. Empty input still codes to two bytes, so it is stored.
  bool keepCode = static_cast<int64_t>(coded.size()) <= length;
  try {
    const char* tag = keepCode ? "Mzip" : "mzip";
    out.assign(tag, tag + MZ_TAG_LENGTH);
    if (keepCode)
      out.insert(out.end(), coded.begin(), coded.end());
    else
      out.insert(out.end(), src, src + length);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int MZdecrunch(const unsigned char* text, int32_t length, std::vector<unsigned char>& out, int64_t limit) {
  if (length < MZ_TAG_LENGTH || (text[0] != 'M' && text[0] != 'm') || memcmp(text + 1, "zip", 3) != 0)
    return MZ_BAD_TAG;
  out.clear();
  if (text[0] == 'm') {
    // Stored texts obey the same limit, tested before anything is copied.
    if (length - MZ_TAG_LENGTH > limit) return -1;
    try {
      out.assign(text + MZ_TAG_LENGTH, text + length);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    return 0;
  }
  Dict d{};
  if (Mopendict(&d, MZ_CAPACITY)) return -1;
  startRun(&d, text + MZ_TAG_LENGTH, length - MZ_TAG_LENGTH, &out, limit);
  Minidict(&d);
  int r = 0;
  // Runs until the end code or the first failure. Strings go straight into the caller's vector, so
  // after -1 it may hold a partial text.
  for (;;) {
    int code = Mgetcode(&d);
    if (code == MZ_END) break;
    if (code < 0 || Mxcode(&d, code)) {
      r = -1;
      break;
    }
  }
  Mclosedict(&d);
  return r;
}
