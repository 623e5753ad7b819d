// The name index of the code generator: every function it compiles looks names up in the package's
// list, or in the tail of it that the function saw when it was checked, and a walk of the list per
// lookup made a package's compilation grow with the square of its length.
//
// The index numbers the records of one list from its oldest (0) to its head, so that a tail of the
// list is the records up to its head's number, and keeps per name the numbers of its records. It
// is a cache of the list, never the truth: it holds block indexes, which a collection moves, so it
// is rebuilt when MMheapGeneration changes; a list whose head it does not hold (another package, a
// longer list) rebuilds it from that list. A record is only ever prepended and keeps its successor,
// so the records below a head never change; a name found is checked against the record again, and
// a record whose name was cleared since leaves the lookup to the walk.
#include "compiler/codegen_index.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "machine.h"
#include "records.h"
#include "string_values.h"
#include "variables.h"

namespace {

constexpr int32_t SHORT_LIST = 32;  // below this many records a walk costs less than the index

struct ListIndex {
  const Mmachine* machine = nullptr;
  uint64_t generation = 0;
  std::vector<int32_t> records;                         // references by number, oldest first
  std::unordered_map<int32_t, int32_t> numberOf;        // reference -> number
  std::unordered_map<std::string, std::vector<int32_t>> byName;  // numbers, ascending
};

ListIndex& theIndex() {
  static ListIndex index;
  return index;
}

void rebuild(ListIndex& index, const Mmachine* m, int32_t list) {
  index.machine = m;
  index.generation = MMheapGeneration;
  index.records.clear();
  index.numberOf.clear();
  index.byName.clear();
  for (int32_t r = list; ISREF(r); r = Mfield(m, r, VAR_NEXT)) index.records.push_back(r);
  std::reverse(index.records.begin(), index.records.end());
  index.numberOf.reserve(index.records.size());
  for (int32_t i = 0; i < static_cast<int32_t>(index.records.size()); i++) {
    int32_t r = index.records[static_cast<size_t>(i)];
    index.numberOf[r] = i;
    const char* name = Mbarestr(m, Mfield(m, r, VAR_NAME));
    if (name) index.byName[name].push_back(i);
  }
}

// The number of the list's head in an index that holds it, or -1 when the list is short or the
// index cannot serve it.
int32_t headNumber(const Mmachine* m, int32_t list) {
  if (!ISREF(list)) return -1;
  ListIndex& index = theIndex();
  bool fresh = index.machine == m && index.generation == MMheapGeneration;
  auto found = fresh ? index.numberOf.find(list) : index.numberOf.end();
  if (found != index.numberOf.end()) return found->second;
  if (Mnbvar(m, list) < SHORT_LIST) return -1;
  rebuild(index, m, list);
  return static_cast<int32_t>(index.records.size()) - 1;
}

}  // namespace

int32_t PKsearchvar(const Mmachine* m, int32_t list, const char* name) {
  int32_t head = name ? headNumber(m, list) : -1;
  if (head < 0) return Msearchvar(m, list, name);
  ListIndex& index = theIndex();
  auto named = index.byName.find(name);
  if (named == index.byName.end()) return -1;
  const std::vector<int32_t>& numbers = named->second;
  // The newest record of that name at or below the head.
  auto past = std::upper_bound(numbers.begin(), numbers.end(), head);
  if (past == numbers.begin()) return -1;
  int32_t record = index.records[static_cast<size_t>(*(past - 1))];
  if (!Mnameis(m, Mfield(m, record, VAR_NAME), name)) return Msearchvar(m, list, name);
  return OTOP(record);
}

int32_t PKnbvar(const Mmachine* m, int32_t list) {
  int32_t head = headNumber(m, list);
  return head < 0 ? Mnbvar(m, list) : head + 1;
}

int32_t PKnthvar(const Mmachine* m, int32_t list, int32_t n) {
  int32_t head = headNumber(m, list);
  if (head < 0 || n < 0) return Mnthvar(m, list, n);
  return n > head ? NIL : theIndex().records[static_cast<size_t>(head - n)];
}
