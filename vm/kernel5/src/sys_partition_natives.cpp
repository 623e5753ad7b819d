// Partition and cache natives of the system package (see sys_partition_natives.h). They work only
// through the list, its registration table and its two anchors; VM thread only.
#include "sys_partition_natives.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/base_support.h"
#include "partitions.h"

// Lets scripts refine names, reorder, add and remove partitions, and switch to the cache or clear
// it. Cache mode has no flag of its own: it is the state where Firstpack equals Cachepack. The
// natives that would change the list answer NIL in that state, and none of them leads back out of
// it. Arguments are read from the stack, the last one at index 0, and one result takes their
// place.
const NativeDefinition SCpartitionNatives[SC_PARTITION_NATIVE_COUNT] = {
    {"_refine", 1, "fun [S] S", NATIVE_FUNCTION(SCrefine)},
    {"_refine_nth", 2, "fun [S I] S", NATIVE_FUNCTION(SCrefine_nth)},
    {"_cacheActivate", 0, "fun [] I", NATIVE_FUNCTION(SCcacheActivate)},
    {"_isCacheActivated", 0, "fun [] I", NATIVE_FUNCTION(SCisCacheActivated)},
    {"_cacheClear", 0, "fun [] I", NATIVE_FUNCTION(SCcacheClear)},
    {"_movecache", 1, "fun [S] S", NATIVE_FUNCTION(SCmovecache)},
    {"_addPartition", 2, "fun [S I] I", NATIVE_FUNCTION(SCaddPartition)},
    {"_removeLastPartition", 0, "fun [] I", NATIVE_FUNCTION(SCremoveLastPartition)},
    {"_setActivePartition", 2, "fun [S I] I", NATIVE_FUNCTION(SCsetActivePartition)},
};

namespace {

constexpr int USER_DISK = 1;
constexpr int APPLICATION_DISK = 2;

bool cacheMode() { return Firstpack == Cachepack; }

// Compares tagged words, so NIL is refused along with other numbers.
bool diskKind(int32_t kind) { return kind == ITOO(USER_DISK) || kind == ITOO(APPLICATION_DISK); }

// The text of a name argument, or null for NIL or a name that holds a NUL byte.
const char* textArg(const Mmachine* m, int32_t w) {
  std::string name;
  // The copy only serves the test; the pointer answered is to the machine's own string.
  return MBreadName(m, w, &name) ? MMstartstr(m, MBstring(m, w)) : nullptr;
}

int answer(Mmachine* m, int32_t nargs, int32_t word, const char* function) {
  // Without arguments there is no slot to reuse, so the result needs a push, which can run out of
  // memory.
  if (nargs == 0) {
    if (MMpush(m, word)) return MB_NOMEM(m, function);
  } else {
    MBresult(m, nargs, word);
  }
  return MB_DONE(m, function);
}

// Leaves the first of two arguments as the result.
int keepFirst(Mmachine* m, const char* function) {
  MBdrop(m, 1);
  return MB_DONE(m, function);
}

}  // namespace

int VRK_DeleteFiles(const char* path) {
  std::error_code ec;
  // With an error code, remove_all reports failures instead of throwing them. A missing path is no
  // error and answers 1.
  std::filesystem::remove_all(path, ec);
  if (!ec) return 1;
  MMechostr(0, "  Can't remove directory %s : %s\n", path, ec.message().c_str());
  return 0;
}

int SCsendCapacity(Mmachine*) { return 0; }

int SCcacheActivate(Mmachine* m) {
  MMechostr(16, "Cache Activation\n");
  Firstpack = Cachepack;
  return answer(m, 0, ITOO(0), "SCcacheActivate");
}

int SCisCacheActivated(Mmachine* m) { return answer(m, 0, ITOO(cacheMode() ? 1 : 0), "SCisCacheActivated"); }

int SCcacheClear(Mmachine* m) {
  MMechostr(0, "> _cacheClear() - Start\n");
  if (!Cachepack) return answer(m, 0, NIL, "SCcacheClear");
  std::string root = Cachepack->path;
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  // Drops the final separator the path is taken to end with: "cache/" becomes "cache". The folder
  // itself is then removed with its content.
  if (!root.empty()) root.pop_back();
  int done = VRK_DeleteFiles(root.c_str());
  MMechostr(0, "< _cacheClear() - End\n");
  return answer(m, 0, ITOO(done), "SCcacheClear");
}

int SCrefine(Mmachine* m) {
  const char* name = textArg(m, MMget(m, 0));
  // The argument stays on the stack and is the result, whether or not anything was refined.
  if (name && !cacheMode()) SPrefinePack(Firstpack, name);
  return MB_DONE(m, "SCrefine");
}

int SCrefine_nth(Mmachine* m) {
  int32_t n = MMget(m, 0);
  const char* name = textArg(m, MMget(m, 1));
  if (name && n != NIL && OTOI(n) >= 0) {
    Packdir* record = Firstpack;
    // Counts from 0, so 2 follows next twice. Past the end the record is null and nothing is
    // refined.
    for (int32_t i = 0; record && i < OTOI(n); i++) record = record->next;
    if (record) SPrefinePack(record, name);
  }
  return keepFirst(m, "SCrefine_nth");
}

int SCaddPartition(Mmachine* m) {
  int32_t kind = MMget(m, 0);
  const char* name = textArg(m, MMget(m, 1));
  if (!diskKind(kind) || !name || cacheMode()) return answer(m, 2, NIL, "SCaddPartition");
  SPregistPart(name, "", OTOI(kind));
  // The registration only becomes part of the list here.
  SPinitpack();
  return answer(m, 2, ITOO(0), "SCaddPartition");
}

int SCremoveLastPartition(Mmachine* m) {
  if (cacheMode()) return answer(m, 0, NIL, "SCremoveLastPartition");
  SPunRegistPart();
  SPinitpack();
  return answer(m, 0, ITOO(0), "SCremoveLastPartition");
}

int SCsetActivePartition(Mmachine* m) {
  int32_t kind = MMget(m, 0);
  const char* name = textArg(m, MMget(m, 1));
  if (!diskKind(kind) || !name || cacheMode()) return answer(m, 2, NIL, "SCsetActivePartition");
  Packdir* head = Firstpack;
  // Starts at the second record, because unlinking needs the one before. With an empty list, or no
  // match after the head, the answer is NIL.
  for (Packdir* before = head; before && before->next; before = before->next) {
    Packdir* found = before->next;
    if (found == Cachepack || found->kind != OTOI(kind) || strcmp(found->name, name) != 0) continue;
    // Moves the record to the front and keeps the others in order: A, B, C with C chosen becomes
    // C, A, B.
    before->next = found->next;
    found->next = head;
    Firstpack = found;
    // The cache partition leads into the head: it must lead to the new head, or the moved
    // partition would drop out of the list once cache mode begins.
    if (Cachepack && Cachepack->next == head) Cachepack->next = found;
    return answer(m, 2, ITOO(0), "SCsetActivePartition");
  }
  return answer(m, 2, NIL, "SCsetActivePartition");
}

// Moves nothing and answers its argument.
int SCmovecache(Mmachine* m) { return MB_DONE(m, "SCmovecache"); }
