// The tape: creation, the room test shared by pushes and allocations, growth, raw pointer blocks
// and the core dump. The collector that the room test calls is gc.cpp.
#include <cstdio>
#include <cstdlib>

#include "log.h"
#include "machine.h"
#include "native_index.h"
#include "partitions.h"
#include "tape_memory.h"

Mmachine mzelm = {};

int MMgcEveryAlloc = 0;
uint64_t MMheapGeneration = 0;

int MMinimachine(Mmachine* m, int32_t words) {
  const char* stress = getenv("ZELM_GC_EVERY_ALLOC");
  MMgcEveryAlloc = stress && *stress && *stress != '0';
  if (words <= MM_RESERVE) return -1;
  int32_t* tape = MMtapeAlloc(static_cast<size_t>(words));
  if (!tape) return -1;
  *m = {};
  MMheapGeneration++;
  m->tape = tape;
  m->tapeSize = words;
  m->reserve = MM_RESERVE;
  m->tapeEnd = tape + words;
  PKresetNatives();
  return 0;
}

void MMfreemachine(Mmachine* m) {
  MMtapeRelease(m->tape, static_cast<size_t>(m->tapeSize));
  *m = {};
}

int MMnewSizeTape(Mmachine* m, int32_t extra) {
  int64_t required = static_cast<int64_t>(m->heapTop) + extra + m->reserve - m->pp;
  int64_t step = MMgrowthStep(required);
  // Room for what is in use and a step more, in whole megabytes; never less than a step of growth.
  int64_t size = (required + step + 0x3FFFF) & ~int64_t{0x3FFFF};
  if (size <= m->tapeSize) size = static_cast<int64_t>(m->tapeSize) + step;
  // Near the limit, a step that would pass it gives way to the limit itself when what is in use
  // fits there: a small "memorymax" is all the machine's, not only its multiples of a step.
  if (size > MAX_TAPE_SIZE && m->tapeSize < MAX_TAPE_SIZE && required < MAX_TAPE_SIZE) size = MAX_TAPE_SIZE;

  int32_t* grown = nullptr;
  if (size <= MAX_TAPE_SIZE) grown = MMtapeResize(m->tape, static_cast<size_t>(m->tapeSize), static_cast<size_t>(size));
  if (!grown) {
    MMechostr(8, "\nTry malloc a tape with %d blocks (maximum number of blocks: %d): %dMo\n",
              static_cast<int>(size), MAX_TAPE_SIZE, static_cast<int>(size / 0x40000));
    return -1;
  }
  // The heap stays at the start; the stack moves to the new end, where it is addressed from, so pp,
  // the globals base and the heap top stay valid. A stack deeper than the added words overlaps its
  // old place.
  memmove(grown + size + m->pp, grown + m->tapeSize + m->pp, static_cast<size_t>(-m->pp) * sizeof(int32_t));
  m->tape = grown;
  m->tapeSize = static_cast<int32_t>(size);
  m->tapeEnd = grown + size;
  return 0;
}

static int outOfMemory(Mmachine* m, int32_t reported) {
  m->error = -1;
  MMechostr(2, "size of required block : %d\n", reported);
  return -1;
}

// Collects, then grows the tape, until `need` words fit; false when they can't. The error field is
// left alone: the callers decide whether a lack of room ends the machine.
static bool makeRoom(Mmachine* m, int32_t need) {
  // Only the collect-on-every-allocation option reaches here while the request already fits.
  bool fits = MMhasRoom(m, need);
  if (m->noGC) return fits || MMnewSizeTape(m, need) == 0;
  if (MMgc(m) != 0) return false;
  if (fits) return true;
  int64_t slack = static_cast<int64_t>(m->tapeSize) + m->pp - (static_cast<int64_t>(m->heapTop) + need + m->reserve);
  // Demand a growth step of slack, so that a nearly full heap is not collected on every push.
  if (slack >= MMgrowthStep(static_cast<int64_t>(m->heapTop) + need + m->reserve - m->pp)) return true;
  if (MMnewSizeTape(m, need) == 0) return true;
  // The tape can't grow, but what the collection freed still serves this request.
  return slack >= 0;
}

int MMmakeRoom(Mmachine* m, int32_t need, int32_t reported) {
  return makeRoom(m, need) ? 0 : outOfMemory(m, reported);
}

int MMroomFor(Mmachine* m, int32_t words) {
  if (words < 0 || words > 0x3FFFFFF0) return 0;
  int32_t need = words + HEADER_WORDS;
  return MMhasRoom(m, need) || makeRoom(m, need) ? 1 : 0;
}

int MMneedMemory(Mmachine* m, int32_t reported, int32_t words) {
  if (words < 0) words = 0;
  if (MMhasRoom(m, words) && !MMgcEveryAlloc) return 0;
  return MMmakeRoom(m, words, reported);
}

int32_t MMmallocSlow(Mmachine* m, int32_t words, int32_t kind) {
  if (words < 0 || words > 0x3FFFFFF0) {
    return outOfMemory(m, words);
  }
  int32_t need = words + HEADER_WORDS;
  if (!MMhasRoom(m, need) || MMgcEveryAlloc) {
    if (MMmakeRoom(m, need, words)) return -1;
  }
  int32_t p = m->heapTop;
  m->tape[p] = (words << 1) | (kind & 1);
  m->tape[p + 1] = 0;
  m->heapTop = p + need;
  return p;
}

int32_t MMmallocCLR(Mmachine* m, int32_t words, int32_t kind) {
  int32_t p = MMmalloc(m, words, kind);
  if (p >= 0 && words > 0) memset(m->tape + p + HEADER_WORDS, 0, static_cast<size_t>(words) * sizeof(int32_t));
  return p;
}

int32_t MMfetchChecked(const Mmachine* m, int32_t block, int32_t) {
  MMechostr(2, "bad pointer MMfetch: %i on tape top heap %i\n", block, m->heapTop);
  return NIL;
}

int32_t MMmallocPointer(Mmachine* m, void* p) {
  int32_t b = MMmalloc(m, MM_POINTER_WORDS, TYPEBUF);
  if (b >= 0) memcpy(MMstart(m, b), &p, sizeof p);
  return b;
}

int32_t MMstorePointer(Mmachine* m, void* p) {
  int32_t b = MMmallocPointer(m, p);
  if (b < 0) MMechostr(2, "MMstorePointer: MMmalloc failed with size %d\n", MM_POINTER_WORDS);
  return b;
}

int MMpushPointer(Mmachine* m, void* p) {
  int32_t b = MMmallocPointer(m, p);
  if (b < 0) return -1;
  return MMpush(m, PTOO(b));
}

void MMwritePointer(Mmachine* m, int32_t block, void* p) {
  if (block < 0 || block >= m->heapTop || MMsize(m, block) < MM_POINTER_WORDS) return;
  memcpy(MMstart(m, block), &p, sizeof p);
}

void* MMtakePointer(Mmachine* m, int32_t value) {
  if (!ISREF(value)) return nullptr;
  void* p = MMreadPointer(m, OTOP(value));
  if (p) MMwritePointer(m, OTOP(value), nullptr);
  return p;
}

int MMcore(Mmachine* m) {
  FILE* f = zelm_fopen("core.mgm", "wb");
  if (!f) return -1;
  fwrite(m, sizeof *m, 1, f);
  fwrite(m->tape, sizeof(int32_t), static_cast<size_t>(m->tapeSize), f);
  return fclose(f) == 0 ? 0 : -1;
}
