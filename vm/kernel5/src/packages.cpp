// Registration of native tables as packages, and the package records and environment cells that
// the registration and the package loaders build. Called by machine set-up, plugins and loaders.
#include "packages.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "compiler/types.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/interpreter_records.h"
#include "vm/vm_errors.h"

int32_t pakID = 0;

namespace {

constexpr char UNIT[] = "kernel/packages";

bool isConstantKind(intptr_t kind) { return kind == -1 || kind == -2 || kind == -4 || kind == -6; }

const char* shown(const char* text) { return text ? text : ""; }

// A native type text once read: its normalised text, and the highest variable number it names.
struct ReadType {
  std::string normalised;
  int32_t max;
};

// The texts read so far. The tables hold some thousand rows but a few hundred different types, and
// reading and printing a type was most of every start's registration; a text read again gives the
// same normalised text (the printer numbers variables itself) and leaves the reader's counters as
// reading it would.
std::unordered_map<std::string, ReadType>& readTypes() {
  static std::unordered_map<std::string, ReadType> types;
  return types;
}

// Pushes the normalised type of a type text, NIL without one. 0, -1 when memory runs out, or the
// type reader's code for a text that does not read (nothing pushed then).
int pushType(Mmachine* m, const char* text) {
  if (!text) return MMpush(m, NIL);
  auto known = readTypes().find(text);
  if (known != readTypes().end()) {
    TPmax = known->second.max;
    TPfresh = (TPfresh + TPmax + 1) & 0xFFFF;
    // The printer wrote the text into TPres once, so it fits there.
    const std::string& normalised = known->second.normalised;
    std::memcpy(TPres, normalised.c_str(), normalised.size() + 1);
    return Mpushstring(m, TPres);
  }
  if (Mpushstring(m, text)) return -1;
  int k = TPtypgraph(m);
  if (k) {
    MMpull(m);
    return k;
  }
  int32_t max = TPmax;
  int32_t graph = MMgetPP(m);
  if (TPsolvenode(m) == 0) {
    readTypes().emplace(text, ReadType{TPres, max});
    return 0;
  }
  // The printer refuses a graph whose text would not fit without touching the stack.
  if (MMgetPP(m) != graph) return -1;
  MMpull(m);
  return -3;
}

// Pushes the value of a row: a function record, a constant word, or NIL.
int pushValue(Mmachine* m, const NativeDefinition& row) {
  if (row.kind >= 0 && row.value) {
    return MMpushNativeFunction(m, reinterpret_cast<NativeFunction>(row.value), static_cast<int32_t>(row.kind));
  }
  if (isConstantKind(row.kind)) return MMpush(m, static_cast<int32_t>(static_cast<uint32_t>(row.value)));
  return MMpush(m, NIL);
}

// The names a table has added so far: a table of some hundred rows would otherwise walk its list
// once per row to refuse a repeated name.
using AddedNames = std::unordered_set<std::string_view>;

// Adds one row to the list in `list`. 0, -1 or -2 (a repeated name); a row whose type does not read
// is logged and left out, with the type reader's code in `rowError`.
int addRow(Mmachine* m, int32_t list, const char* package, const NativeDefinition& row, int* rowError,
           AddedNames& added) {
  int k = pushType(m, row.type);
  if (k == -1) return -1;
  if (k) {
    MMechostr(0, "Package '%s' : native '%s' left out, its type '%s' does not read\n", shown(package),
              shown(row.name), shown(row.type));
    *rowError = k;
    return 0;
  }
  if (pushValue(m, row)) return -1;
  // A repeated name goes through Maddvar, which refuses it with its own message.
  bool repeated = row.name && added.count(row.name);
  int32_t kind = static_cast<int32_t>(row.kind);
  if ((k = repeated ? Maddvar(m, list, row.name, kind) : MaddvarNew(m, list, row.name, kind))) return k;
  if (row.name) added.insert(row.name);
  int32_t var = OTOP(MMgetbase(m, list, 0));
  int32_t value = MMget(m, 0);
  MMstore(m, var, VAR_VALUE, value);
  MMstore(m, var, VAR_TYPE, MMget(m, 1));
  if (SIZEPROG > FUN_VARIABLE && row.kind >= 0 && row.value) MMstore(m, OTOP(value), FUN_VARIABLE, PTOO(var));
  MMsetPP(m, MMgetPP(m) + 2);
  return 0;
}

template <typename RowAt>
int registerTable(Mmachine* m, const char* package, int32_t count, RowAt rowAt) {
  int32_t entry = MMgetPP(m);
  int result = 0;
  int k = MMpush(m, NIL);
  int32_t list = MMgetPP(m);
  AddedNames added;
  added.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; k == 0 && i < count; i++) k = addRow(m, list, package, rowAt(i), &result, added);
  if (k == 0) k = PKmakepak(m, package);
  if (k == 0) k = PKaddpak(m);
  if (k) {
    MMsetPP(m, entry);
    return k;
  }
  return result;
}

}  // namespace

int PKhardpak2(Mmachine* m, const char* name, int32_t count, const NativeDefinition* rows) {
  if (count > 0 && !rows) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  return registerTable(m, name, count, [rows](int32_t i) { return rows[i]; });
}

int PKhardpak(Mmachine* m, const char* name, int32_t count, const char* const* names, const intptr_t* values,
              const int32_t* kinds, const char* const* types) {
  if (count > 0 && (!names || !values || !kinds || !types)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  return registerTable(m, name, count, [=](int32_t i) {
    return NativeDefinition{names[i], kinds[i], types[i], values[i]};
  });
}

int PKmakepak(Mmachine* m, const char* name) {
  if (Mpushstring(m, name)) return -1;
  int32_t b = MMmalloc(m, SIZEPAK, TYPETAB);
  if (b < 0) return -1;
  for (int32_t i = 0; i < SIZEPAK; i++) MMstore(m, b, i, NIL);
  MMstore(m, b, PAK_NAME, MMpull(m));
  MMstore(m, b, PAK_VARS, MMget(m, 0));
  MMstore(m, b, PAK_FLAGS, ITOO(0));
  if (SIZEPAK > PAK_ID) MMstore(m, b, PAK_ID, ITOO(pakID));
  pakID++;
  MMset(m, 0, PTOO(b));
  if (SIZEVAR > VAR_ID) {
    for (int32_t var = MMfetch(m, b, PAK_VARS); ISREF(var); var = MMfetch(m, OTOP(var), VAR_NEXT)) {
      MMstore(m, OTOP(var), VAR_PACKAGE, PTOO(b));
    }
  }
  return 0;
}

int PKaddpak(Mmachine* m) {
  int32_t b = MMmalloc(m, ENV_CELL_SIZE, TYPETAB);
  if (b < 0) return -1;
  MMstore(m, b, ENV_PACKAGE, MMget(m, 0));
  MMstore(m, b, ENV_NEXT, MMget(m, 1));
  MMpull(m);
  MMset(m, 0, PTOO(b));
  return 0;
}
