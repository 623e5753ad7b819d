// Checked reads of script values and the tuple builder of the system natives.
#include "sys_values.h"

#include "machine.h"
#include "vm/interpreter_records.h"

namespace {

// The block that `word` refers to when it lies whole in the heap, else -1.
int32_t wholeBlock(const Mmachine* m, int32_t word) {
  if (!ISREF(word)) return -1;
  int32_t b = OTOP(word);
  if (b < 0 || b > m->heapTop - HEADER_WORDS) return -1;
  if (static_cast<int64_t>(b) + HEADER_WORDS + MMsize(m, b) > m->heapTop) return -1;
  return b;
}

}  // namespace

const char* SCstringBytes(const Mmachine* m, int32_t word, int32_t* length) {
  int32_t b = wholeBlock(m, word);
  if (b < 0 || MMtype(m, b) != TYPEBUF || MMsize(m, b) < 1) return nullptr;
  int32_t n = MMsizestr(m, b);
  // The bytes and their NUL must fit in the words after the length word.
  if (n < 0 || static_cast<int64_t>(n) + 1 > (static_cast<int64_t>(MMsize(m, b)) - 1) * 4) return nullptr;
  if (length) *length = n;
  return MMstartstr(m, b);
}

bool SCreadString(const Mmachine* m, int32_t word, std::string& out) {
  int32_t n = 0;
  const char* bytes = SCstringBytes(m, word, &n);
  if (!bytes) {
    out.clear();
    return false;
  }
  out.assign(bytes, static_cast<size_t>(n));
  return true;
}

int32_t SCtupleSize(const Mmachine* m, int32_t word) {
  int32_t b = wholeBlock(m, word);
  if (b < 0 || !MMvaluesHeader(m->tape[b])) return -1;
  return MMsize(m, b);
}

int32_t SCtupleField(const Mmachine* m, int32_t word, int32_t i) {
  int32_t size = SCtupleSize(m, word);
  if (i < 0 || i >= size) return NIL;
  return MMstart(m, OTOP(word))[i];
}

int SCpushTuple(Mmachine* m, int32_t n) {
  if (MMpush(m, ITOO(n))) return -1;
  if (MBdeftab(m)) {
    m->pp++;
    return -1;
  }
  return 0;
}

int SCpushNilTuple(Mmachine* m, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    if (MMpush(m, NIL)) return -1;
  }
  return SCpushTuple(m, n);
}
