// The binding packages' shared argument readings and answers (see KQ7BindingValues.h).
#include "KQ7BindingValues.h"

#include <algorithm>
#include <cmath>

#include "KQ7EnginePaths.h"
#include "KQ7Root.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"
#include "partitions.h"

namespace KQ7 {

namespace {

// The record of the object of that type bound to the engine object, when its block still holds it.
int32_t liveRecordOf(Mmachine* m, int type, const void* object) {
  if (type < 0 || !object) return -1;
  const int32_t record = ww->OBJfindTH(m, type, reinterpret_cast<intptr_t>(object));
  // An address can be used again after its object is gone, so finding a record is not enough: the
  // block must still hold this same pointer.
  if (record < 0 || zelm::pointerOf(m, ww->MMfetch(m, record, 0)) != object) return -1;
  return record;
}

}  // namespace

int32_t objectValueOf(Mmachine* m, int type, const void* object) {
  const int32_t record = liveRecordOf(m, type, object);
  return record < 0 ? NIL : ww->MMfetch(m, record, 0);
}

int32_t objectChannelOf(Mmachine* m, int type, const void* object) {
  const int32_t record = liveRecordOf(m, type, object);
  // Field 1 of the record is the channel, where objectValueOf reads field 0.
  return record < 0 ? NIL : ww->MMfetch(m, record, 1);
}

SScene* boundSceneArg(Mmachine* m, int32_t value, int32_t& channel, const char* native) {
  SScene* scene = handleArg<SScene>(m, value, native);
  // The channel is written on every path, NIL when the scene is refused, so callers need not set
  // it beforehand.
  channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  return channel == NIL ? nullptr : scene;
}

const char* rowNameOf(const NativeDefinition* rows, size_t count, NativeFunction native) {
  for (size_t i = 0; i < count; i++) {
    // Rows are matched by function, and the first match wins when one function is registered under
    // several names.
    if (rows[i].value == NATIVE_FUNCTION(native)) return rows[i].name;
  }
  return "?";
}

float readFloat(int32_t value, float fallback) {
  if (value == NIL) return fallback;
  const float f = OTOF(value);
  // The comparison is also true for -0.0, and returning the literal drops its sign. NaN equals
  // nothing, so it needs its own test.
  return std::isnan(f) || f == 0.0f ? 0.0f : f;
}

bool readFloatArg(int32_t value, float& out) {
  // On NIL, out keeps what the caller had in it.
  if (value == NIL) return false;
  out = readFloat(value);
  return true;
}

bool readFloats(Mmachine* m, int32_t value, int count, float* out, bool nilAsZero) {
  if (!ISREF(value)) return false;
  const int32_t block = OTOP(value);
  // Longer tuples pass: with count 3, a tuple of five gives its first three fields.
  if (ww->MMsize(m, block) < count) return false;
  // Read in place: nothing allocates before the last word is read.
  const int32_t* words = ww->MMstart(m, block);
  for (int i = 0; i < count; i++) {
    // A NIL found midway leaves the earlier elements already written to out. readVector and
    // readQuaternion read into a local array, so their own out changes only on success.
    if (words[i] == NIL && !nilAsZero) return false;
    out[i] = readFloat(words[i]);
  }
  return true;
}

bool readVector(Mmachine* m, int32_t value, Ogre::Vector3& out, bool nilAsZero) {
  float v[3];
  if (!readFloats(m, value, 3, v, nilAsZero)) return false;
  out = Ogre::Vector3(v[0], v[1], v[2]);
  return true;
}

bool readQuaternion(Mmachine* m, int32_t value, Ogre::Quaternion& out) {
  float q[4];
  if (!readFloats(m, value, 4, q, false)) return false;
  // Ogre's constructor takes w first while the tuple holds it last: [0 0 0 1] becomes
  // Quaternion(1, 0, 0, 0), the identity.
  out = Ogre::Quaternion(q[3], q[0], q[1], q[2]);
  return true;
}

int32_t fieldOf(Mmachine* m, int32_t tuple, int field) {
  // Only the upper bound is tested, so field must not be negative. Field 3 of a three-field tuple
  // gives NIL.
  return ISREF(tuple) && ww->MMsize(m, OTOP(tuple)) > field ? ww->MMfetch(m, OTOP(tuple), field) : NIL;
}

void forEachListElement(Mmachine* m, int32_t list, const char* native, const std::function<void(int32_t)>& visit) {
  constexpr size_t kMaxListCells = size_t(1) << 20;
  for (size_t cells = 0; ISREF(list); cells++) {
    // The test comes before the visit, so exactly 1048576 elements are handed out before the log
    // line.
    if (cells == kMaxListCells) {
      ww->MMechostr(2, "%s: a list of more than %d elements is cut there\n", native, static_cast<int>(kMaxListCells));
      return;
    }
    // A cell with fewer than two fields ends the walk without a log line.
    if (ww->MMsize(m, OTOP(list)) < 2) return;
    visit(ww->MMfetch(m, OTOP(list), 0));
    // The tail is fetched after the visit, so a visitor that changes this cell's second field
    // changes where the walk goes.
    list = ww->MMfetch(m, OTOP(list), 1);
  }
}

int32_t floatAnswer(float value) {
  if (std::isnan(value)) return NIL;
  return value == 0.0f ? ITOO(0) : FTOO(value);
}

bool refusedWhileRendering(const char* native) {
  // Without a root no frame can be rendering, so nothing is refused.
  if (!zelmRoot || !zelmRoot->IsRendering()) return false;
  ww->MMechostr(2, "%s: Can not be called in a render callback\n", native);
  return true;
}
int intArg(int32_t value, int fallback) { return value == NIL || ISREF(value) ? fallback : OTOI(value); }

bool flagIsOne(int32_t value) { return value == ITOO(1); }
// A reference also counts as true here, while flagPositive rejects it before decoding. ITOO(-1) is
// true here and false there.
bool flagNonZero(int32_t value) { return value != NIL && value != ITOO(0); }
bool flagPositive(int32_t value) { return value != NIL && !ISREF(value) && OTOI(value) >= 1; }

bool slashedArg(Mmachine* m, int32_t value, std::string& out) {
  if (!zelm::stringArg(m, value, out)) return false;
  std::replace(out.begin(), out.end(), '\\', '/');
  return true;
}

std::vector<std::string> partitionRoots() {
  std::vector<std::string> roots;
  // The partitions form a linked list; a null head gives an empty vector.
  for (auto* p = static_cast<const Packdir*>(ww->SCgetExtra("FirstPack")); p; p = p->next) {
    std::string root = p->path;
    std::replace(root.begin(), root.end(), '\\', '/');
    roots.push_back(root);
  }
  return roots;
}

const char* directoryRefusal(const std::string& directory) {
  // A directory with both faults is reported for its ".." step.
  if (HasParentStep(directory)) return "a \"..\" step";
  return directory.find('\\') != std::string::npos ? "a backslash" : nullptr;
}

bool partitionLocations(const char* native, const std::string& directory, std::vector<std::string>& out) {
  // Old results are dropped at once, but a refusal at a later root leaves the locations found
  // before it, so out counts only when true is answered.
  out.clear();
  if (!directory.empty() && directory[0] == '/') {
    std::string location;
    if (!ResourceLocation(native, directory, location)) return false;
    out.push_back(location);
    return true;
  }
  if (const char* refusal = directoryRefusal(directory)) {
    RefusePath(native, directory, refusal);
    return false;
  }
  // Root and directory are joined with no separator added, so the root must end with its own
  // slash: "C:/app/" and "data" give "C:/app/data". With no partitions the answer is true and out
  // is empty.
  for (const std::string& root : partitionRoots()) {
    std::string location;
    if (!ResourceLocation(native, root + directory, location)) return false;
    out.push_back(location);
  }
  return true;
}

namespace {

// The length of the partition root `root` (its backslashes read as slashes) when `path` begins with
// it, letter case aside; 0 when it does not. Scripts name files by the hundred: nothing is copied.
size_t rootPrefixLength(const char* root, const std::string& path) {
  // ASCII letters only, as strncasecmp compares them in the machine's "C" locale.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  size_t i = 0;
  for (; root[i]; i++) {
    const char c = root[i] == '\\' ? '/' : root[i];
    // A path shorter than the root is no match. An empty root also gives 0, which pathArg takes as
    // no match.
    if (i >= path.size() || lower(c) != lower(path[i])) return 0;
  }
  return i;
}

}  // namespace

bool pathArg(Mmachine* m, int32_t value, std::string& out) {
  if (!slashedArg(m, value, out)) return false;
  for (auto* p = static_cast<const Packdir*>(ww->SCgetExtra("FirstPack")); p; p = p->next) {
    // With the root "D:\Pack\", "d:/pack/maps/a.dds" matches over 8 characters and becomes
    // "maps/a.dds". A name under no root stays whole.
    if (const size_t length = rootPrefixLength(p->path, out)) {
      out.erase(0, length);
      break;
    }
  }
  return true;
}

int leavePushed(Mmachine* m, int arity, const std::function<int()>& push) {
  // The level is saved because a push can fail with part of its result on the stack; resetting to
  // it drops those values before NIL is written.
  const int32_t entry = ww->MMgetPP(m);
  if (const int k = push()) {
    ww->MMsetPP(m, entry);
    // With no arguments there is no slot to overwrite, so NIL is pushed instead.
    if (arity == 0) {
      ww->MMpush(m, NIL);
    } else {
      leaveResult(m, arity, NIL);
    }
    return k;
  }
  if (arity == 0) return 0;
  // The result is taken off first, so that the arguments are on top again when leaveResult
  // replaces them.
  const int32_t result = ww->MMpull(m);
  leaveResult(m, arity, result);
  return 0;
}

namespace {

// A new tuple of the floats as floatAnswer writes them; its block, or -1. The maths natives answer
// tuples on every call: one allocation, filled in place, is their whole cost of answering.
int32_t newFloatTuple(Mmachine* m, const float* values, size_t count) {
  const int32_t block = ww->MMmalloc(m, static_cast<int32_t>(count), TYPETAB);
  if (block < 0) return -1;
  // The raw pointer is taken after the allocation, and floatAnswer allocates nothing while the
  // loop writes through it.
  int32_t* words = ww->MMstart(m, block);
  for (size_t i = 0; i < count; i++) words[i] = floatAnswer(values[i]);
  return block;
}

int32_t newFloatTuple(Mmachine* m, std::initializer_list<float> values) {
  return newFloatTuple(m, values.begin(), values.size());
}

// The sixteen elements of a matrix, row by row.
void matrixElements(const Ogre::Matrix4& matrix, float* out) {
  for (int r = 0; r < 4; r++) {
    // Row 2, column 1 lands at index 9. The cast covers an Ogre build whose Real is double.
    for (int c = 0; c < 4; c++) out[4 * r + c] = static_cast<float>(matrix[r][c]);
  }
}

}  // namespace

int pushFloats(Mmachine* m, std::initializer_list<float> values) {
  const int32_t block = newFloatTuple(m, values);
  return block < 0 ? -1 : ww->MMpush(m, PTOO(block));
}

int leaveFloats(Mmachine* m, int arity, std::initializer_list<float> values) {
  return leaveFloats(m, arity, values.begin(), values.size());
}

int leaveFloats(Mmachine* m, int arity, const float* values, size_t count) {
  const int32_t block = newFloatTuple(m, values, count);
  if (block < 0) {
    leaveResult(m, arity, NIL);
    return -1;
  }
  // Raising the stack pointer drops values: arity 3 drops two and the tuple overwrites the last
  // argument; arity 1 moves nothing.
  ww->MMsetPP(m, ww->MMgetPP(m) + arity - 1);
  ww->MMset(m, 0, PTOO(block));
  return 0;
}

int leaveMatrix(Mmachine* m, int arity, const Ogre::Matrix4& matrix) {
  float elements[16];
  matrixElements(matrix, elements);
  return leaveFloats(m, arity, elements, 16);
}

int leaveMatrixRows(Mmachine* m, int arity, const Ogre::Matrix4& matrix) {
  float elements[16];
  matrixElements(matrix, elements);
  return leavePushed(m, arity, [&] {
    for (int r = 0; r < 4; r++) {
      const int32_t row = newFloatTuple(m, elements + 4 * r, 4);
      // Each row is on the stack before the next one is allocated, and pushTuple then gathers the
      // four. If a row fails, leavePushed discards those already pushed.
      if (row < 0 || ww->MMpush(m, PTOO(row))) return -1;
    }
    return zelm::pushTuple(m, 4);
  });
}

bool readMatrixRows(Mmachine* m, int32_t value, Ogre::Matrix4& out) {
  if (!ISREF(value) || ww->MMsize(m, OTOP(value)) < 4) return false;
  // Starting from zeros lets a NIL row simply be skipped. A malformed later row answers false with
  // the earlier rows already in out.
  out = Ogre::Matrix4::ZERO;
  for (int r = 0; r < 4; r++) {
    const int32_t row = ww->MMfetch(m, OTOP(value), r);
    if (row == NIL) continue;
    if (!ISREF(row) || ww->MMsize(m, OTOP(row)) < 4) return false;
    for (int c = 0; c < 4; c++) out[r][c] = readFloat(ww->MMfetch(m, OTOP(row), c));
  }
  return true;
}

}  // namespace KQ7
