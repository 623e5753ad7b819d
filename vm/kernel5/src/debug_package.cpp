// The "Debug" package's table and natives (see debug_package.h).
#include "debug_package.h"

#include "log.h"
#include "machine.h"
#include "natives.h"
#include "packages.h"

namespace {

constexpr int32_t CHANNEL_NAME_FIELD = 2;
constexpr int32_t GLOBAL_MACHINE_NAME = 8;

// Drops `arguments` values and leaves NIL as the result.
int answerNil(Mmachine* m, int arguments) {
  if (arguments == 0) return MMpush(m, NIL) ? -1 : 0;
  MMsetPP(m, MMgetPP(m) + arguments - 1);
  MMset(m, 0, NIL);
  return 0;
}

const NativeDefinition debugRows[] = {
    {"_break", 0, "fun [] I", NATIVE_FUNCTION(DBGbreak)},
    {"_debug", 2, "fun [S I] I", NATIVE_FUNCTION(DBGdebug)},
    {"_trace", 1, "fun [fun u0 u1] I", NATIVE_FUNCTION(DBGtrace)},
    {"_setchannelname", 2, "fun [Chn S] I", NATIVE_FUNCTION(DBGsetchannelname)},
    {"_setmachinename", 1, "fun [S] I", NATIVE_FUNCTION(DBGsetmachinename)},
};

}  // namespace

int ZELMloadDebug(Mmachine* m) {
  MMechostr(8, "Loading debugging functions...\n");
  return PKhardpak2(m, "Debug", sizeof debugRows / sizeof debugRows[0], debugRows);
}

int DBGbreak(Mmachine* m) { return answerNil(m, 0); }
int DBGdebug(Mmachine* m) { return answerNil(m, 2); }
int DBGtrace(Mmachine* m) { return answerNil(m, 1); }

int DBGsetchannelname(Mmachine* m) {
  int32_t name = MMget(m, 0);
  int32_t channel = MMget(m, 1);
  if (ISREF(channel) && MMsize(m, OTOP(channel)) > CHANNEL_NAME_FIELD) {
    MMstore(m, OTOP(channel), CHANNEL_NAME_FIELD, name);
  }
  return answerNil(m, 2);
}

int DBGsetmachinename(Mmachine* m) {
  MMsetglobal(m, GLOBAL_MACHINE_NAME, MMget(m, 0));
  return answerNil(m, 1);
}
