// The collector: a sliding mark-compact over the tape, called by the room test, by object deletion
// and by the memory-freeing native.
//
// Invariants:
// - Roots are the stack words from pp to the tape end; nothing else keeps a block alive.
// - Only scanned blocks are traced; a reference inside a raw block keeps nothing alive.
// - Sizes are read without the function-record bit of the header, which the collector keeps as it is.
// - Outside a collection every GC word is 0. During one, bit 0 is the mark, and from phase 2 on a
//   marked block's GC word is the reference to its new place (forwarding index * 2 + 1).
// - The mark stack is threaded through the link words, so a collection allocates nothing.
// - Phase 2 checks every header. After it nothing writes a header or an unmarked block (phase 3
//   rewrites reference fields, phase 4 GC words and moves), so phases 3 and 4 trust them.
// - Blocks keep their address order, so the free space stays one area above the heap top.
// - Nothing is read or written outside the heap, whatever a corrupted word says: a bad reference
//   is logged and skipped, a bad header ends the collection and the machine.
#include <ctime>

#include "log.h"
#include "machine.h"
#include "objects.h"
#include "settings.h"

namespace {

constexpr int32_t GLOBAL_OBJECT_TYPES = 3;
constexpr int32_t STACK_END = -1;  // link word that ends the mark stack
// GC word of the first block of a run of unmarked blocks once new places are set: even, so never
// taken for a marked block's. Its link word holds the block after the run.
constexpr int32_t DEAD_RUN = -2;

// The number of indexes a block can start at in a heap of `top` words: a reference is followed only
// when its index, read unsigned, is below it (NIL and negative indexes are not).
inline uint32_t blockStarts(int32_t top) {
  return top > HEADER_WORDS - 1 ? static_cast<uint32_t>(top - (HEADER_WORDS - 1)) : 0;
}

// The words of block q, header included, or 0 when its header reaches past the heap top.
inline int32_t spanWithin(const int32_t* tape, int32_t top, int32_t q) {
  int32_t size = MMheaderSize(tape[q]);
  if (static_cast<int64_t>(q) + size + HEADER_WORDS > top) return 0;
  return size + HEADER_WORDS;
}

// The passes copy the tape and the heap top, which stay put until the last pass ends, into locals:
// every store into the tape could otherwise change them as far as the compiler knows.
struct Collector {
  Mmachine* m;
  int32_t head = STACK_END;
  bool corrupt = false;

  int32_t& gcWord(int32_t q) const { return m->tape[q + 1]; }
  int32_t& link(int32_t q) const { return m->tape[q + 2]; }

  // A target must be a whole block inside the heap before the collector touches it.
  bool validTarget(int32_t q) const { return q >= 0 && q <= m->heapTop - HEADER_WORDS; }

  __attribute__((noinline)) void reportBadSpan(int32_t q) {
    MMechostr(16, "realsize=%x\n", MMheaderSize(m->tape[q]) + HEADER_WORDS);
    corrupt = true;
  }

  bool validSpan(int32_t q) {
    if (spanWithin(m->tape, m->heapTop, q)) return true;
    reportBadSpan(q);
    return false;
  }

  int32_t globalObjectTypesIndex() const {
    // Before machine set-up there are no globals, and so no object-type list.
    if (m->globalsBase == 0) return 1;
    return m->globalsBase + GLOBAL_OBJECT_TYPES;
  }

  void mark(int32_t q) {
    if (gcWord(q) & 1) return;
    gcWord(q) |= 1;
    link(q) = head;
    head = q;
  }

  __attribute__((noinline)) void reportBadField(const char* badFieldMessage, bool withSizes, int32_t target) {
    if (withSizes) MMechostr(2, badFieldMessage, target, m->tapeSize);
    else MMechostr(2, "%s", badFieldMessage);
  }

  void drainMarks(const char* badFieldMessage, bool withSizes) {
    if (corrupt) return;
    int32_t* tape = m->tape;
    const int32_t top = m->heapTop;
    const uint32_t starts = blockStarts(top);
    int32_t next = head;
    while (next != STACK_END) {
      int32_t q = next;
      next = tape[q + 2];
      if (!(tape[q] & 1)) continue;
      int32_t span = spanWithin(tape, top, q);
      if (!span) {
        reportBadSpan(q);
        break;
      }
      for (int32_t i = q + HEADER_WORDS, end = q + span; i < end; i++) {
        int32_t w = tape[i];
        if (!(w & 1)) continue;
        int32_t target = OTOP(w);
        if (static_cast<uint32_t>(target) >= starts) {
          if (w != NIL) reportBadField(badFieldMessage, withSizes, target);
          continue;
        }
        if (tape[target + 1] & 1) continue;
        tape[target + 1] |= 1;
        tape[target + 2] = next;
        next = target;
      }
    }
    head = next;
  }

  void endDeadRun(int32_t first, int32_t next) {
    gcWord(first) = DEAD_RUN;
    link(first) = next;
  }
};

// Rewrites one reference to its block's new place.
inline void forward(const int32_t* tape, uint32_t starts, int32_t* slot) {
  int32_t w = *slot;
  if (!(w & 1)) return;
  int32_t target = OTOP(w);
  if (static_cast<uint32_t>(target) >= starts) return;
  *slot = tape[target + 1] | 1;
}

// The block after q, jumping over the whole run when q starts a run of unmarked blocks.
inline int64_t nextBlock(const int32_t* tape, int64_t q) {
  return tape[q + 1] == DEAD_RUN ? tape[q + 2] : q + MMheaderSize(tape[q]) + HEADER_WORDS;
}

}  // namespace

static thread_local Collector* current = nullptr;

// Moves a run of live blocks down to the first one's forwarding index. Most runs are a few words,
// for which a word loop costs less than the library call (kept from becoming one); the destination
// lies below the source, so copying upwards moves every word before it is overwritten.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) static inline void slide(int32_t* to,
                                                                                       const int32_t* from,
                                                                                       int32_t words) {
  if (words > 32) {
    memmove(to, from, static_cast<size_t>(words) * sizeof(int32_t));
    return;
  }
  for (int32_t i = 0; i < words; i++) to[i] = from[i];
}

int MMgcfirstSpec(Mmachine* m) {
  Collector& c = *current;
  int32_t g3 = c.globalObjectTypesIndex();
  for (int32_t k = m->pp; k <= STACK_END; k++) {
    int32_t w = m->tapeEnd[k];
    if (k == g3) {
      // Walk the cells of the object-type list; its elements are marked here, the cells later.
      int32_t cell = w;
      for (int32_t steps = 0; cell != NIL && steps <= m->heapTop; steps++) {
        if (!ISREF(cell) || !c.validTarget(OTOP(cell)) || !c.validSpan(OTOP(cell)) ||
            MMsize(m, OTOP(cell)) < 2) {
          break;
        }
        int32_t element = m->tape[OTOP(cell) + HEADER_WORDS];
        if (ISREF(element) && c.validTarget(OTOP(element))) c.mark(OTOP(element));
        cell = m->tape[OTOP(cell) + HEADER_WORDS + 1];
      }
      continue;
    }
    if (!ISREF(w)) continue;
    if (!c.validTarget(OTOP(w))) {
      MMechostr(2, "bad pointer firstSpec1\n");
      if (ZELM_DEVELOPER) MMcore(m);
      continue;
    }
    c.mark(OTOP(w));
  }
  c.drainMarks("bad pointer firstSpec2 : %i / tape size %i\n", true);
  return 0;
}

int MMgcfirst(Mmachine* m) {
  Collector& c = *current;
  int32_t g3 = c.globalObjectTypesIndex();
  if (g3 > STACK_END || g3 < m->pp) return 0;
  int32_t w = m->tapeEnd[g3];
  if (!ISREF(w)) return 0;
  if (!c.validTarget(OTOP(w))) {
    MMechostr(2, "bad pointer first1\n");
    return 0;
  }
  c.mark(OTOP(w));
  c.drainMarks("bad pointer first2\n", false);
  return 0;
}

// Gives every marked block its new place. The first block of each run of unmarked blocks records
// where the run ends, so that the later passes jump over it instead of walking it.
int MMgcsecond(Mmachine* m) {
  Collector& c = *current;
  int32_t* tape = m->tape;
  // 64-bit indexes: a block's end is compared with the top, and an index addresses the tape,
  // without widening on every block.
  const int64_t top = m->heapTop;
  int32_t d = 0;
  int64_t q = 0;
  while (q < top) {
    int32_t size = MMheaderSize(tape[q]);
    int64_t next = q + size + HEADER_WORDS;
    if (next > top) {
      c.reportBadSpan(static_cast<int32_t>(q));
      return 0;
    }
    if (tape[q + 1] & 1) {
      tape[q + 1] = PTOO(d);
      d += size + HEADER_WORDS;
      q = next;
      continue;
    }
    int64_t run = q;
    q = next;
    while (q < top) {
      size = MMheaderSize(tape[q]);
      next = q + size + HEADER_WORDS;
      if (next > top) {
        c.reportBadSpan(static_cast<int32_t>(q));
        return 0;
      }
      if (tape[q + 1] & 1) break;
      q = next;
    }
    c.endDeadRun(static_cast<int32_t>(run), static_cast<int32_t>(q));
  }
  return 0;
}

// Rewrites the references of the stack and of the marked scanned blocks, in address order.
int MMgcthird(Mmachine* m) {
  int32_t* tape = m->tape;
  const int32_t top = m->heapTop;
  const uint32_t starts = blockStarts(top);
  for (int32_t k = m->pp; k <= STACK_END; k++) forward(tape, starts, &m->tapeEnd[k]);
  for (int64_t q = 0; q < top;) {
    int32_t header = tape[q];
    if (!(tape[q + 1] & 1)) {
      q = nextBlock(tape, q);
      continue;
    }
    int64_t end = q + MMheaderSize(header) + HEADER_WORDS;
    if (header & 1) {
      for (int64_t i = q + HEADER_WORDS; i < end; i++) forward(tape, starts, &tape[i]);
    }
    q = end;
  }
  return 0;
}

// Slides the marked blocks down, each run of neighbours in one move, and clears their GC words.
int MMgcfourth(Mmachine* m) {
  int32_t* tape = m->tape;
  const int32_t top = m->heapTop;
  int64_t d = 0;
  for (int64_t q = 0; q < top;) {
    if (!(tape[q + 1] & 1)) {
      q = nextBlock(tape, q);
      continue;
    }
    int64_t run = q;
    do {
      tape[q + 1] = 0;
      q += MMheaderSize(tape[q]) + HEADER_WORDS;
    } while (q < top && (tape[q + 1] & 1));
    if (d != run) slide(tape + d, tape + run, static_cast<int32_t>(q - run));
    d += q - run;
  }
  m->heapTop = static_cast<int32_t>(d);
  return 0;
}

int MMgc(Mmachine* m) {
  struct timespec started;
  bool timed = clock_gettime(CLOCK_REALTIME, &started) == 0;
  MMechostr(8, "\npp : %d\n", m->pp);
  MMechostr(8, "debut GC : %x/%x\n", m->heapTop, m->tapeSize);

  MMheapGeneration++;
  Collector collector{m};
  Collector* outer = current;
  current = &collector;
  OBJclearHandlerMap();
  MMgcfirstSpec(m);
  OBJfindFloatBmp(m);
  if (!collector.corrupt) MMgcfirst(m);
  if (!collector.corrupt) MMgcsecond(m);
  if (!collector.corrupt) MMgcthird(m);
  if (!collector.corrupt) MMgcfourth(m);
  current = outer;
  if (collector.corrupt) {
    // The heap can't be walked any further: the machine ends here rather than read past it.
    m->error = -1;
    return -1;
  }
  OBJrebuildHandlerMap(m);

  MMechostr(8, "GC end : %x\n", m->heapTop);
  if (ZELM_DEVELOPER && timed) {
    char stamp[64] = "";
    struct tm local;
    time_t now = started.tv_sec;
    if (localtime_r(&now, &local)) asctime_r(&local, stamp);
    MMechostr(8, "@ %s", stamp);
    MMechostr(8, "***********\n");
  }
  return 0;
}
