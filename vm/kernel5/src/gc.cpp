// The collector: a sliding mark-compact over the tape, called by the room test, by object deletion
// and by the memory-freeing native.
//
// Invariants:
// - Roots are the stack words from pp to the tape end; nothing else keeps a block alive.
// - Only scanned blocks are traced; a reference inside a raw block keeps nothing alive.
// - Outside a collection every GC word is 0. During one, bit 0 is the mark (phases 1-2) or the
//   visited bit (phases 3-4), and after phase 2 the rest is the forwarding index * 2.
// - The mark stack is threaded through the link words, so a collection allocates nothing.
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

struct Collector {
  Mmachine* m;
  int32_t head = STACK_END;
  bool corrupt = false;

  int32_t* word(int32_t i) const { return m->tape + i; }
  int32_t& gcWord(int32_t q) const { return m->tape[q + 1]; }
  int32_t& link(int32_t q) const { return m->tape[q + 2]; }

  // A target must be a whole block inside the heap before the collector touches it.
  bool validTarget(int32_t q) const { return q >= 0 && q <= m->heapTop - HEADER_WORDS; }

  bool validSpan(int32_t q) {
    int32_t size = m->tape[q] >> 1;
    if (size < 0 || static_cast<int64_t>(q) + size + HEADER_WORDS > m->heapTop) {
      MMechostr(16, "realsize=%x\n", size + HEADER_WORDS);
      corrupt = true;
      return false;
    }
    return true;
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

  void drainMarks(const char* badFieldMessage, bool withSizes) {
    while (head != STACK_END && !corrupt) {
      int32_t q = head;
      head = link(q);
      if (!(m->tape[q] & 1) || !validSpan(q)) continue;
      int32_t size = m->tape[q] >> 1;
      for (int32_t i = 0; i < size; i++) {
        int32_t w = m->tape[q + HEADER_WORDS + i];
        if (!ISREF(w)) continue;
        int32_t target = OTOP(w);
        if (!validTarget(target)) {
          if (withSizes) MMechostr(2, badFieldMessage, target, m->tapeSize);
          else MMechostr(2, "%s", badFieldMessage);
          continue;
        }
        mark(target);
      }
    }
  }

  // Rewrites one reference to its block's forwarding index, queueing the block on its first visit.
  void forward(int32_t* slot) {
    int32_t target = OTOP(*slot);
    if (!validTarget(target)) return;
    int32_t g = gcWord(target);
    *slot = (g & ~1) | 1;
    if (g & 1) return;
    gcWord(target) = g | 1;
    link(target) = head;
    head = target;
  }
};

}  // namespace

static thread_local Collector* current = nullptr;

// Moves a live block down to its forwarding index. Most blocks are a few words, for which a word
// loop costs less than the library call (kept from becoming one); the destination lies below the
// source, so copying upwards moves every word before it is overwritten.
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

int MMgcsecond(Mmachine* m) {
  Collector& c = *current;
  int32_t d = 0;
  for (int32_t q = 0; q < m->heapTop;) {
    if (!c.validSpan(q)) return 0;
    int32_t span = (m->tape[q] >> 1) + HEADER_WORDS;
    if (c.gcWord(q) & 1) {
      c.gcWord(q) = d << 1;
      d += span;
    }
    q += span;
  }
  return 0;
}

int MMgcthird(Mmachine* m) {
  Collector& c = *current;
  c.head = STACK_END;
  for (int32_t k = m->pp; k <= STACK_END; k++) {
    if (ISREF(m->tapeEnd[k])) c.forward(&m->tapeEnd[k]);
  }
  while (c.head != STACK_END) {
    int32_t q = c.head;
    c.head = c.link(q);
    if (!(m->tape[q] & 1)) continue;
    int32_t size = m->tape[q] >> 1;
    int32_t* fields = c.word(q + HEADER_WORDS);
    for (int32_t i = 0; i < size; i++) {
      if (ISREF(fields[i])) c.forward(&fields[i]);
    }
  }
  return 0;
}

int MMgcfourth(Mmachine* m) {
  Collector& c = *current;
  int32_t d = 0;
  for (int32_t q = 0; q < m->heapTop;) {
    if (!c.validSpan(q)) return 0;
    int32_t span = (m->tape[q] >> 1) + HEADER_WORDS;
    if (c.gcWord(q) & 1) {
      c.gcWord(q) = 0;
      if (d != q) slide(c.word(d), c.word(q), span);
      d += span;
    }
    q += span;
  }
  m->heapTop = d;
  return 0;
}

int MMgc(Mmachine* m) {
  struct timespec started;
  bool timed = clock_gettime(CLOCK_REALTIME, &started) == 0;
  MMechostr(8, "\npp : %d\n", m->pp);
  MMechostr(8, "debut GC : %x/%x\n", m->heapTop, m->tapeSize);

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
