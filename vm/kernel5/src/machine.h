// The machine: one tape of tagged 32-bit words holding the heap (growing up from index 0) and the
// stack (growing down from the tape end). Every kernel file, the interpreter and, through the
// callback table, every plugin reads and writes script data with these operations.
#pragma once

#include <cstdint>
#include <cstring>

#include "settings.h"

struct Mmachine {
  int32_t* tape;        // base of the word array
  int32_t tapeSize;     // words in the tape
  int32_t pp;           // stack pointer, relative to the tape end: 0 or negative
  int32_t globalsBase;  // pp at which global 0 lies; 0 until machine set-up fixes it
  int32_t heapTop;      // index of the next block
  int32_t reserve;      // words always kept free between heap and stack
  int32_t error;        // -1 once an allocation failed; a failed run's code otherwise
  int32_t* tapeEnd;     // one past the last word: stack word k (k < 0) is tapeEnd[k]
  int32_t noGC;         // while set, shortages grow the tape instead of collecting
};

extern Mmachine mzelm;

// Value words.
constexpr int32_t NIL = -1;
inline constexpr int32_t ITOO(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) << 1); }
inline constexpr int32_t PTOO(int32_t p) { return static_cast<int32_t>((static_cast<uint32_t>(p) << 1) | 1u); }
inline constexpr int32_t OTOI(int32_t w) { return w >> 1; }
inline constexpr int32_t OTOP(int32_t w) { return w >> 1; }
inline constexpr bool ISREF(int32_t w) { return (w & 1) && w != NIL; }
inline int32_t FTOO(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w & ~1;
}
inline float OTOF(int32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// Heap blocks: header (payload words * 2 | kind), GC word, link word, payload.
constexpr int32_t HEADER_WORDS = 3;
constexpr int32_t TYPETAB = 1;  // kind bit: payload words are values the collector scans
constexpr int32_t TYPEBUF = 0;  // kind bit: raw bytes the collector never reads
// Header bit of a function record. Its words are the code and the globals that a call runs with,
// which no field instruction or tuple native may read or write as values; every size is read
// without it (MMheaderSize), so the collector and the block layout are those of any block. Payloads
// stay below 2^30 words, so the bit is never part of a size.
constexpr uint32_t MM_FUNCTION_MARK = 0x80000000u;
constexpr int32_t MM_RESERVE = 16;
constexpr int32_t MM_GROWTH_STEP = 0x800000;     // the largest growth step: 32 MiB
constexpr int32_t MM_MIN_GROWTH_STEP = 0x300000;  // the smallest: 12 MiB

// The words a growth adds beyond what is in use, and the free words a collection must leave before
// the tape grows: half as many as are in use (`required` words), in whole megabytes, within the two
// bounds. A fixed 32 MiB step would make a program with 20 MiB of live data hold three times that;
// a step as large as the live data, twice that.
inline int32_t MMgrowthStep(int64_t required) {
  int64_t step = (required / 2 + 0x3FFFF) & ~int64_t{0x3FFFF};
  if (step < MM_MIN_GROWTH_STEP) return MM_MIN_GROWTH_STEP;
  return step > MM_GROWTH_STEP ? MM_GROWTH_STEP : static_cast<int32_t>(step);
}

// Set from the environment variable ZELM_GC_EVERY_ALLOC at machine creation: every allocation
// and push then collects first, so that code holding a stale block index fails at once.
extern int MMgcEveryAlloc;

int MMinimachine(Mmachine* m, int32_t words);
void MMfreemachine(Mmachine* m);

// Slow path of the room test: collect or grow so that `need` words stay free beyond the reserve.
int MMmakeRoom(Mmachine* m, int32_t need, int32_t reported);

inline bool MMhasRoom(const Mmachine* m, int32_t need) {
  return static_cast<int64_t>(m->tapeSize) + m->pp >=
         static_cast<int64_t>(m->heapTop) + need + m->reserve;
}

inline int MMpush(Mmachine* m, int32_t w) {
  m->tapeEnd[--m->pp] = w;
  if (__builtin_expect(MMhasRoom(m, 0) && !MMgcEveryAlloc, 1)) return 0;
  return MMmakeRoom(m, 0, 0);
}
inline int MMpushNoGC(Mmachine* m, int32_t w) {
  m->tapeEnd[--m->pp] = w;
  return 0;
}
inline int32_t MMpull(Mmachine* m) {
  if (m->pp >= m->globalsBase) return 0;
  return m->tapeEnd[m->pp++];
}
inline int32_t MMgetPP(const Mmachine* m) { return m->pp; }
inline void MMsetPP(Mmachine* m, int32_t pp) { m->pp = pp; }
inline int32_t MMget(const Mmachine* m, int32_t depth) { return m->tapeEnd[m->pp + depth]; }
inline void MMset(Mmachine* m, int32_t depth, int32_t w) { m->tapeEnd[m->pp + depth] = w; }
inline int32_t MMgetglobal(const Mmachine* m, int32_t i) { return m->tapeEnd[m->globalsBase + i]; }
inline void MMsetglobal(Mmachine* m, int32_t i, int32_t w) { m->tapeEnd[m->globalsBase + i] = w; }
inline int32_t MMgetbase(const Mmachine* m, int32_t base, int32_t i) { return m->tapeEnd[base + i]; }
inline void MMsetbase(Mmachine* m, int32_t base, int32_t i, int32_t w) { m->tapeEnd[base + i] = w; }

int32_t MMfetchChecked(const Mmachine* m, int32_t block, int32_t i);
inline int32_t MMfetch(const Mmachine* m, int32_t block, int32_t i) {
  if (__builtin_expect(block < 0 || block >= m->heapTop, 0)) return MMfetchChecked(m, block, i);
  return m->tape[block + HEADER_WORDS + i];
}
inline void MMstore(Mmachine* m, int32_t block, int32_t i, int32_t w) { m->tape[block + HEADER_WORDS + i] = w; }
inline int32_t* MMstart(const Mmachine* m, int32_t block) { return m->tape + block + HEADER_WORDS; }
// Payload words of a block of the given header.
inline constexpr int32_t MMheaderSize(int32_t header) { return (header & 0x7FFFFFFF) >> 1; }
// True for the header of a block of values that tuple natives and field instructions may read and
// write: scanned, and not a function record.
inline constexpr bool MMvaluesHeader(int32_t header) {
  return (static_cast<uint32_t>(header) & (MM_FUNCTION_MARK | TYPETAB)) == static_cast<uint32_t>(TYPETAB);
}
inline int32_t MMsize(const Mmachine* m, int32_t block) { return MMheaderSize(m->tape[block]); }
inline int32_t MMtype(const Mmachine* m, int32_t block) { return m->tape[block] & 1; }
inline char* MMstartstr(const Mmachine* m, int32_t block) {
  return reinterpret_cast<char*>(m->tape + block + HEADER_WORDS + 1);
}
inline int32_t MMsizestr(const Mmachine* m, int32_t block) { return m->tape[block + HEADER_WORDS]; }
inline void MMsetsizestr(Mmachine* m, int32_t block, int32_t n) { m->tape[block + HEADER_WORDS] = n; }

// Slow path of MMmalloc: a size out of range, or a block that needs a collection or growth first.
int32_t MMmallocSlow(Mmachine* m, int32_t words, int32_t kind);
// A block of `words` payload words of `kind` at the heap top: its index, or -1 when memory runs
// out. May collect and so move every block.
inline int32_t MMmalloc(Mmachine* m, int32_t words, int32_t kind) {
  if (__builtin_expect(static_cast<uint32_t>(words) > 0x3FFFFFF0u || !MMhasRoom(m, words + HEADER_WORDS) ||
                           MMgcEveryAlloc,
                       0)) {
    return MMmallocSlow(m, words, kind);
  }
  int32_t p = m->heapTop;
  m->tape[p] = (words << 1) | (kind & 1);
  m->tape[p + 1] = 0;
  m->heapTop = p + words + HEADER_WORDS;
  return p;
}
int32_t MMmallocCLR(Mmachine* m, int32_t words, int32_t kind);
int MMneedMemory(Mmachine* m, int32_t reported, int32_t words);
// 1 when a block of `words` payload words can be allocated now (collecting and growing the tape as
// an allocation would), 0 when it can't; never marks the machine out of memory, so that a native
// whose result would not fit answers NIL and the machine goes on.
int MMroomFor(Mmachine* m, int32_t words);
int MMnewSizeTape(Mmachine* m, int32_t extra);
int MMcore(Mmachine* m);

// Native pointers live in raw blocks of pointer width, never in a 32-bit word.
constexpr int32_t MM_POINTER_WORDS = static_cast<int32_t>(sizeof(void*) / sizeof(int32_t));
int32_t MMmallocPointer(Mmachine* m, void* p);
// The same for natives that make an object of p: a failure is logged as they all report it.
int32_t MMstorePointer(Mmachine* m, void* p);
int MMpushPointer(Mmachine* m, void* p);
// The pointer held by a raw block, or null for a block outside the heap or too small to hold one.
// Inline: the interpreter reads a native's entry point through it on every native call.
inline void* MMreadPointer(const Mmachine* m, int32_t block) {
  if (block < 0 || block >= m->heapTop || MMsize(m, block) < MM_POINTER_WORDS) return nullptr;
  void* p;
  memcpy(&p, MMstart(m, block), sizeof p);
  return p;
}
void MMwritePointer(Mmachine* m, int32_t block, void* p);
// The pointer held by the block of a reference value (null for NIL, integers and empty blocks),
// cleared in the block so that the destructor that takes it is the only one to release it.
void* MMtakePointer(Mmachine* m, int32_t value);

// The collector (gc.cpp).
int MMgc(Mmachine* m);
// Changes whenever a block index may have come to name another block: at every collection and
// every machine creation. Caches of block indexes outside the tape compare it.
extern uint64_t MMheapGeneration;
int MMgcfirstSpec(Mmachine* m);
int MMgcfirst(Mmachine* m);
int MMgcsecond(Mmachine* m);
int MMgcthird(Mmachine* m);
int MMgcfourth(Mmachine* m);
