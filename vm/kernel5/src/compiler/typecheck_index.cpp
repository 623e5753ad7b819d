// The name index of the package being checked: finds its records by name in constant time instead
// of walking its variable list. TCtypecheck opens and closes it; the first pass's lookups use it.
//
// How it stays right while blocks move:
// - The index is one scanned block of the heap, kept in the context's second-pass slot, which the
//   code generator only takes (and clears) after this pass. Every reference it holds is a value
//   word the collector rewrites when it moves a block, so a collection leaves nothing stale; the
//   C++ side keeps only stack indexes of open contexts, which never move.
// - It is a cache of the list, never the truth: it holds the list head it was built up to. A
//   record is only ever prepended and never changes its name, kind or successor, so when the head
//   in the slot differs, the records from the new head down to the stored one are exactly what is
//   missing (whoever added them, weak types included). When the walk misses the stored head, the
//   list was replaced and the index is rebuilt.
// - Lookups never allocate, since their callers keep block indexes across them: when the missing
//   records do not fit, or the list was replaced, the lookup walks the list as before. Building,
//   growth and rebuilds happen only at the points that allocate anyway (before each declaration,
//   after each record this pass adds); the index is built once the list is long enough for a walk
//   to cost more than it.
// Per name, a slot keeps the newest record of that name and the newest type declaration of it:
// exactly what the walks from the head find first.
#include <cstring>
#include <utility>
#include <vector>

#include "compiler/typecheck_index.h"
#include "compiler/typecheck_internal.h"
#include "records.h"
#include "string_values.h"
#include "variables.h"

namespace {

enum IndexWord : int32_t { HEAD, COUNT, USED, SLOTS };
enum SlotWord : int32_t { NEWEST, NEWEST_TYPE, SLOT_WORDS };

constexpr int32_t FIRST_CAPACITY = 64;
constexpr int32_t FIRST_RECORDS = 24;  // below this many records a walk costs less than the index
constexpr int32_t SLACK = 32;  // names a declaration may add before the next growth point

// Contexts of the checks running on this thread, the innermost last: an include nests one in another.
thread_local std::vector<std::pair<const Mmachine*, int32_t>> openContexts;

int32_t capacityOf(const Mmachine* m, int32_t index) { return (MMsize(m, index) - SLOTS) / SLOT_WORDS; }

int32_t word(const Mmachine* m, int32_t index, int32_t slot, int32_t which) {
  return MMfetch(m, index, SLOTS + slot * SLOT_WORDS + which);
}

uint32_t hashOf(const char* name) {
  uint32_t h = 2166136261u;
  for (const char* c = name; *c; c++) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
  return h;
}

const char* recordName(const Mmachine* m, int32_t ref) { return Mbarestr(m, Mfield(m, ref, VAR_NAME)); }

// The slot of the name, or of the empty place where it would go.
int32_t probe(const Mmachine* m, int32_t index, const char* name) {
  int32_t mask = capacityOf(m, index) - 1;
  for (int32_t slot = static_cast<int32_t>(hashOf(name)) & mask;; slot = (slot + 1) & mask) {
    int32_t newest = word(m, index, slot, NEWEST);
    if (newest == NIL || Mnameis(m, Mfield(m, newest, VAR_NAME), name)) return slot;
  }
}

void insert(Mmachine* m, int32_t index, int32_t ref) {
  const char* name = recordName(m, ref);
  if (!name) return;
  int32_t slot = probe(m, index, name);
  int32_t at = SLOTS + slot * SLOT_WORDS;
  if (MMfetch(m, index, at + NEWEST) == NIL) MMstore(m, index, USED, ITOO(OTOI(MMfetch(m, index, USED)) + 1));
  MMstore(m, index, at + NEWEST, ref);
  if (Mfield(m, ref, VAR_KIND) == ITOO(KIND_TYPE)) MMstore(m, index, at + NEWEST_TYPE, ref);
}

bool isOpen(const Mmachine* m, int32_t context) {
  return !openContexts.empty() && openContexts.back() == std::make_pair(m, context);
}

// The block of the context's index, or -1 while it is closed or not built yet.
int32_t openIndex(const Mmachine* m, int32_t context) {
  if (!isOpen(m, context)) return -1;
  int32_t slot = m->tapeEnd[context + CTX_SECOND_PASS];
  return ISREF(slot) ? OTOP(slot) : -1;
}

bool shortList(const Mmachine* m, int32_t list) {
  for (int32_t n = 0; n < FIRST_RECORDS; n++, list = Mfield(m, list, VAR_NEXT))
    if (!ISREF(list)) return true;
  return false;
}

// Records prepended since the index last saw the list, the newest first; false when the walk
// misses the stored head, so that the list was replaced.
bool missing(const Mmachine* m, int32_t index, int32_t list, std::vector<int32_t>* added) {
  int32_t seen = MMfetch(m, index, HEAD);
  for (int32_t r = list; r != seen; r = Mfield(m, r, VAR_NEXT)) {
    if (!ISREF(r)) return false;
    added->push_back(r);
  }
  return true;
}

bool fits(const Mmachine* m, int32_t index, int32_t names) { return names * 2 <= capacityOf(m, index); }

// Enters the missing records, oldest first so that the newest of a name is the one kept. Never
// allocates; false when they do not fit with `slack` names to spare or the list was replaced.
bool catchUp(Mmachine* m, int32_t index, int32_t list, int32_t slack) {
  int32_t seen = MMfetch(m, index, HEAD);
  if (list == seen) return true;
  int32_t used = OTOI(MMfetch(m, index, USED));
  int32_t n = 1;
  if (ISREF(list) && Mfield(m, list, VAR_NEXT) == seen) {
    // The usual case: one record added since the last look.
    if (!fits(m, index, used + 1 + slack)) return false;
    insert(m, index, list);
  } else {
    std::vector<int32_t> added;
    if (!missing(m, index, list, &added)) return false;
    n = static_cast<int32_t>(added.size());
    if (!fits(m, index, used + n + slack)) return false;
    for (auto r = added.rbegin(); r != added.rend(); ++r) insert(m, index, *r);
  }
  MMstore(m, index, COUNT, ITOO(OTOI(MMfetch(m, index, COUNT)) + n));
  MMstore(m, index, HEAD, list);
  return true;
}

// The index of the context, up to date with its list, or -1 when the list must be walked.
int32_t syncedIndex(Mmachine* m, int32_t context) {
  int32_t index = openIndex(m, context);
  if (index < 0) return -1;
  return catchUp(m, index, TCslot(m, context, CTX_PACKAGE_VARS), 0) ? index : -1;
}

// A fresh empty index with room for `names` names and the slack; 0, or -1 when memory runs out.
int allocateIndex(Mmachine* m, int32_t context, int32_t names) {
  int32_t capacity = FIRST_CAPACITY;
  while (capacity < (names + SLACK) * 2) capacity *= 2;
  int32_t index = MMmalloc(m, SLOTS + capacity * SLOT_WORDS, TYPETAB);
  if (index < 0) return -1;
  for (int32_t i = 0; i < SLOTS + capacity * SLOT_WORDS; i++) MMstore(m, index, i, NIL);
  MMstore(m, index, COUNT, ITOO(0));
  MMstore(m, index, USED, ITOO(0));
  TCslot(m, context, CTX_SECOND_PASS) = PTOO(index);
  return 0;
}

}  // namespace

bool TCindexOpen(Mmachine* m, int32_t context) {
  if (TCslot(m, context, CTX_SECOND_PASS) != NIL) return false;
  openContexts.emplace_back(m, context);
  return true;
}

void TCindexClose(Mmachine* m, int32_t context) {
  openContexts.pop_back();
  TCslot(m, context, CTX_SECOND_PASS) = NIL;
}

void TCindexPrepare(Mmachine* m, int32_t context) {
  if (!isOpen(m, context)) return;
  int32_t index = openIndex(m, context);
  if (index < 0 && shortList(m, TCslot(m, context, CTX_PACKAGE_VARS))) return;
  if (index >= 0 && catchUp(m, index, TCslot(m, context, CTX_PACKAGE_VARS), SLACK)) return;
  // Rebuilt whole with room for twice the records, so that growth costs a constant per record.
  if (allocateIndex(m, context, 2 * Mnbvar(m, TCslot(m, context, CTX_PACKAGE_VARS)))) return;
  catchUp(m, openIndex(m, context), TCslot(m, context, CTX_PACKAGE_VARS), SLACK);
}

int32_t TCpackageVar(Mmachine* m, int32_t context, const char* name) {
  int32_t index = name ? syncedIndex(m, context) : -1;
  if (index < 0) return Msearchvar(m, TCslot(m, context, CTX_PACKAGE_VARS), name);
  int32_t newest = word(m, index, probe(m, index, name), NEWEST);
  return newest == NIL ? -1 : OTOP(newest);
}

int32_t TCpackageType(Mmachine* m, int32_t context, const char* name) {
  int32_t index = name ? syncedIndex(m, context) : -1;
  if (index < 0) return Msearchvartyp(m, TCslot(m, context, CTX_PACKAGE_VARS), name);
  int32_t newest = word(m, index, probe(m, index, name), NEWEST_TYPE);
  return newest == NIL ? -1 : OTOP(newest);
}

int32_t TCpackageCount(Mmachine* m, int32_t context) {
  int32_t index = syncedIndex(m, context);
  if (index < 0) return Mnbvar(m, TCslot(m, context, CTX_PACKAGE_VARS));
  return OTOI(MMfetch(m, index, COUNT));
}

int TCprependRecord(Mmachine* m, int32_t context, const char* name, int32_t kind) {
  if (!name || syncedIndex(m, context) < 0 || TCpackageVar(m, context, name) >= 0)
    return Maddvar(m, context + CTX_PACKAGE_VARS, name, kind);
  // The index has made the search of Maddvar, which an unnamed record skips: it is named after.
  int32_t entry = MMgetPP(m);
  int k = Mpushstring(m, name) ? -1 : Maddvar(m, context + CTX_PACKAGE_VARS, nullptr, kind);
  if (!k) MMstore(m, OTOP(TCslot(m, context, CTX_PACKAGE_VARS)), VAR_NAME, MMget(m, 0));
  MMsetPP(m, entry);
  return k;
}
