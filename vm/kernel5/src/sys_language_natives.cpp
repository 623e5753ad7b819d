// Language helper natives of the system package. The debug prints write to the log file as they
// stand (MMputs: no time stamp, no echo mask); numbers are printed whole.
#include "sys_language_natives.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "settings.h"
#include "string_values.h"
#include "sys_values.h"
#include "vm/interpreter.h"
#include "vm/opcodes.h"

const NativeDefinition SClanguageNatives[SC_LANGUAGE_NATIVE_COUNT] = {
    {"_fooS", 1, "fun [S] S", NATIVE_FUNCTION(SCfooS)},
    {"_fooId", 1, "fun [u0] u0", NATIVE_FUNCTION(SCfooId)},
    {"_fooI", 1, "fun [u0] u0", NATIVE_FUNCTION(SCfooI)},
    {"_fooSList", 1, "fun [[S r1]] [S r1]", NATIVE_FUNCTION(SCfooSList)},
    {"_fooIList", 1, "fun [[u0 r1]] [u0 r1]", NATIVE_FUNCTION(SCfooIList)},
    {"_fooF", 1, "fun [F] F", NATIVE_FUNCTION(SCfooF)},
    {"_fooFList", 1, "fun [[F r1]] [F r1]", NATIVE_FUNCTION(SCfooFList)},
    {"_fooFn", 2, "fun [F I] F", NATIVE_FUNCTION(SCfooFn)},
    {"_fooIdList", 1, "fun [[I r1]] [I r1]", NATIVE_FUNCTION(SCfooIdList)},
    {"_fooITab", 1, "fun [tab I] tab I", NATIVE_FUNCTION(SCfooITab)},
    {"_fooIdTab", 1, "fun [tab I] tab I", NATIVE_FUNCTION(SCfooIdTab)},
    {"_fooFTab", 1, "fun [tab F] tab F", NATIVE_FUNCTION(SCfooFTab)},
    {"_fooSTab", 1, "fun [tab S] tab S", NATIVE_FUNCTION(SCfooSTab)},
    {"_starterScript", 0, "fun [] S", NATIVE_FUNCTION(SCstarterScript)},
    {"execch", 3, "fun [Chn fun u0 u1 u0] u1", NATIVE_FUNCTION(SCexecch)},
    {"switch", 2, "fun [[[u0 u1] r1] u0] u1", NATIVE_FUNCTION(SCswitch)},
    {"switchstr", 2, "fun [[[S u0] r1] S] u0", NATIVE_FUNCTION(SCswitchstr)},
    {"switchstri", 2, "fun [[[S u0] r1] S] u0", NATIVE_FUNCTION(SCswitchstri)},
};

namespace {

constexpr int32_t GLOBAL_CURRENT_CHANNEL = 0;
constexpr int FOO_LARGEST_DECIMALS = 99;
constexpr size_t STARTER_SCRIPT_SIZE = 4096;

std::string hexText(int32_t word) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(OTOI(word)));
  return buffer;
}

std::string decimalText(int32_t word) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "%d", OTOI(word));
  return buffer;
}

// NaN and zero print as 0.
std::string floatText(int32_t word, int decimals = 6) {
  float f = OTOF(word);
  double v = std::isnan(f) || f == 0.0f ? 0.0 : f;
  int n = snprintf(nullptr, 0, "%.*f", decimals, v);
  std::string out(static_cast<size_t>(n) + 1, '\0');
  snprintf(&out[0], out.size(), "%.*f", decimals, v);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The bytes of a string value up to its first NUL; empty for anything else.
std::string stringText(const Mmachine* m, int32_t word) {
  std::string text;
  SCreadString(m, word, text);
  return std::string(text.c_str());
}

void put(const std::string& text) { MMputs(0, text.c_str()); }

// Prints the value on top with `show`, or "NIL"; the value stays as the result.
template <typename Show>
int printValue(Mmachine* m, Show show) {
  int32_t w = MMget(m, 0);
  put(w == NIL ? std::string("NIL\n") : show(w) + "\n");
  return 0;
}

// Prints each element of the list on top and ":", "NIL:" for a NIL one, then "NIL\n".
template <typename Show>
int printList(Mmachine* m, Show show) {
  std::string out;
  int32_t cell = MMget(m, 0);
  for (int32_t steps = 0; SCtupleSize(m, cell) >= 2 && steps <= m->heapTop; steps++) {
    int32_t element = SCtupleField(m, cell, 0);
    out += element == NIL ? std::string("NIL") : show(element);
    out += ":";
    cell = SCtupleField(m, cell, 1);
  }
  put(out + "NIL\n");
  return 0;
}

// Prints each field of the array on top and ":", then "\n".
template <typename Show>
int printTable(Mmachine* m, Show show) {
  std::string out;
  int32_t table = MMget(m, 0);
  int32_t size = SCtupleSize(m, table);
  for (int32_t i = 0; i < size; i++) out += show(SCtupleField(m, table, i)) + ":";
  put(out + "\n");
  return 0;
}

bool sameText(const std::string& a, const std::string& b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  for (size_t i = 0; i < a.size(); i++) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Stack: list of pairs, key. Leaves the value of the first pair that `matches`, or NIL.
template <typename Matches>
int lookup(Mmachine* m, Matches matches) {
  int32_t key = MMpull(m);
  int32_t cell = MMget(m, 0);
  int32_t result = NIL;
  for (int32_t steps = 0; SCtupleSize(m, cell) >= 2 && steps <= m->heapTop; steps++) {
    int32_t pair = SCtupleField(m, cell, 0);
    if (pair != NIL && SCtupleSize(m, pair) >= 2 && matches(SCtupleField(m, pair, 0), key)) {
      result = SCtupleField(m, pair, 1);
      break;
    }
    cell = SCtupleField(m, cell, 1);
  }
  MMset(m, 0, result);
  return 0;
}

int lookupString(Mmachine* m, bool ignoreCase) {
  return lookup(m, [&](int32_t candidate, int32_t key) {
    if (candidate == NIL || key == NIL) return candidate == key;
    std::string a, b;
    return SCreadString(m, candidate, a) && SCreadString(m, key, b) && sameText(a, b, ignoreCase);
  });
}

}  // namespace

int SCfooS(Mmachine* m) { return printValue(m, [&](int32_t w) { return stringText(m, w); }); }
int SCfooId(Mmachine* m) { return printValue(m, decimalText); }
int SCfooI(Mmachine* m) { return printValue(m, hexText); }
int SCfooF(Mmachine* m) { return printValue(m, [](int32_t w) { return floatText(w); }); }

int SCfooFn(Mmachine* m) {
  int32_t n = OTOI(MMpull(m));
  int decimals = n < 0 ? 0 : n > FOO_LARGEST_DECIMALS ? FOO_LARGEST_DECIMALS : n;
  return printValue(m, [&](int32_t w) { return floatText(w, decimals); });
}

int SCfooSList(Mmachine* m) { return printList(m, [&](int32_t w) { return stringText(m, w); }); }
int SCfooIList(Mmachine* m) { return printList(m, hexText); }
int SCfooIdList(Mmachine* m) { return printList(m, decimalText); }
int SCfooFList(Mmachine* m) { return printList(m, [](int32_t w) { return floatText(w); }); }

int SCfooITab(Mmachine* m) {
  return printTable(m, [](int32_t w) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(w));
    return std::string(buffer);
  });
}
int SCfooIdTab(Mmachine* m) { return printTable(m, decimalText); }
int SCfooFTab(Mmachine* m) { return printTable(m, [](int32_t w) { return floatText(w); }); }
int SCfooSTab(Mmachine* m) {
  return printTable(m, [&](int32_t w) { return w == NIL ? std::string("NIL") : stringText(m, w); });
}

int SCstarterScript(Mmachine* m) {
  _scErrReset();
  char script[STARTER_SCRIPT_SIZE];
  if (SCbootScript(script, sizeof script, STDPORT) < 0) return MMpush(m, NIL);
  return Mpushstrbloc(m, script);
}

int SCexecch(Mmachine* m) {
  int32_t channel = MMget(m, 2);
  if (channel == NIL || MMget(m, 1) == NIL) {
    m->pp += 2;
    MMset(m, 0, NIL);
    return 0;
  }
  // The current channel waits in the channel argument's slot, where the collector keeps it up to
  // date; [function tuple] above it give way to the result.
  int32_t savedAt = m->pp + 2;
  m->tapeEnd[savedAt] = MMgetglobal(m, GLOBAL_CURRENT_CHANNEL);
  MMsetglobal(m, GLOBAL_CURRENT_CHANNEL, channel);
  int32_t errorBefore = m->error;
  int k = Minterpreter2(m, OP_CALLTUPLE);
  m->pp = savedAt - 1;
  if (k != 1) {
    // A failed call ends only itself: the machine keeps its error unless memory ran out or it closed.
    if (m->error != -1 && m->error != -12) m->error = errorBefore;
    MMset(m, 0, NIL);
  }
  MMsetglobal(m, GLOBAL_CURRENT_CHANNEL, m->tapeEnd[savedAt]);
  m->tapeEnd[savedAt] = MMget(m, 0);
  m->pp = savedAt;
  return 0;
}

int SCswitch(Mmachine* m) {
  return lookup(m, [](int32_t candidate, int32_t key) { return candidate == key; });
}

int SCswitchstr(Mmachine* m) { return lookupString(m, false); }

int SCswitchstri(Mmachine* m) { return lookupString(m, true); }
