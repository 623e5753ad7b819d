// The mzip coder: a 9- to 12-bit LZW code behind the tag "Mzip", or the bytes stored as they are
// behind "mzip". The mzip and munzip natives call MZcrunch and MZdecrunch.
#pragma once

#include <cstdint>
#include <vector>

constexpr int MZ_CAPACITY = 4096;
constexpr int MZ_RESET = 256;
constexpr int MZ_END = 257;
constexpr int MZ_ROOTS = 258;
constexpr int MZ_TAG_LENGTH = 4;
constexpr int MZ_BAD_TAG = -2;
// Largest text munzip produces: a short code stream can spell gigabytes, so decoding stops here.
constexpr int64_t MZ_MAX_TEXT = int64_t{1} << 28;

// One dictionary entry: its string is the parent's string followed by `value`; the children of an
// entry are linked newest first.
struct MZentry {
  int32_t value;
  int32_t parent;
  int32_t child;
  int32_t sibling;
};

// The state of one coding or decoding run.
struct Dict {
  std::vector<unsigned char>* out;  // receives the output bytes
  int n;                            // entries in use
  int capacity;
  MZentry* entries;
  int prefix;             // entry being extended, -1 when none
  unsigned char* chars;   // spells an entry's string backwards
  uint32_t inBits;
  int inCount;
  uint32_t outBits;
  int outCount;
  int32_t inPos;
  const unsigned char* src;
  int32_t srcLength;
  int64_t outLimit;       // output bytes allowed
};

int Mopendict(Dict* d, int size);
void Mclosedict(Dict* d);
void Minidict(Dict* d);
int Madddict(Dict* d, int value, int parent);
int Mfindmotif(const Dict* d, int value, int index);
int Mbigfather(const Dict* d, int index);
int Mcharout(Dict* d, int byte);
int Mcodeout(Dict* d, int code);
int Mflushout(Dict* d);
int Maddchar(Dict* d, int byte);
int Mlastchar(Dict* d);
int Mcharin(Dict* d);
int Mgetcode(Dict* d);
int Mbufout(Dict* d, int index);
int Mxcode(Dict* d, int code);

// The mzip text of `length` source bytes into `out`: 0, or -1 when memory runs out. Logs the
// coded and source lengths at level 16.
int MZcrunch(const unsigned char* src, int32_t length, std::vector<unsigned char>& out);
// The bytes of an mzip text: 0; MZ_BAD_TAG for a text without its tag; -1 for a damaged code
// stream, an output above `limit` bytes or exhausted memory.
int MZdecrunch(const unsigned char* text, int32_t length, std::vector<unsigned char>& out,
               int64_t limit = MZ_MAX_TEXT);
