// The proxy and SOCKS natives of the system package and the automatic proxy texts (see
// sys_proxy_natives.h). The socket layer keeps the settings; these only translate script texts.
#include "sys_proxy_natives.h"

#include <strings.h>

#include <cstring>

#include "base/base_support.h"
#include "net/http_client.h"
#include "net/sck.h"
#include "net/socks.h"
#include "vm/interpreter_records.h"

const NativeDefinition SCproxyNatives[SC_PROXY_NATIVE_COUNT] = {
    {"_defineproxy", 3, "fun [S S S] I", NATIVE_FUNCTION(SCdefineproxy)},
    {"_definesocks", 2, "fun [S S] I", NATIVE_FUNCTION(SCdefinesocks)},
    {"_definesocksVersion", 1, "fun [S] I", NATIVE_FUNCTION(SCdefinesocksVersion)},
    {"_definesocksAuthentication", 1, "fun [S] I", NATIVE_FUNCTION(SCdefinesocksAuthentication)},
    {"_autodetectproxy", 0, "fun [] [S S S]", NATIVE_FUNCTION(SCautodetectproxy)},
};

namespace {

constexpr const char* DEFAULT_PORT = "1080";
constexpr const char* DEFAULT_MASK = "255.255.255.0";

// The text of a string argument, or null for NIL and anything that is not a string.
const char* textArg(const Mmachine* m, int32_t w) {
  int32_t b = MBstring(m, w);
  return b < 0 ? nullptr : MMstartstr(m, b);
}

}  // namespace

int SCdefinesocks2(const char* proxy, const char* mask) {
  if (!mask) mask = DEFAULT_MASK;
  if (!proxy || strcasecmp(proxy, "no") == 0) return SCKsetproxy(nullptr, DEFAULT_PORT, mask);
  const char* colon = strchr(proxy, ':');
  if (!colon) return SCKsetproxy(proxy, DEFAULT_PORT, mask);
  std::string host(proxy, static_cast<size_t>(colon - proxy));
  return SCKsetproxy(host.c_str(), colon + 1, mask);
}

int SCdefineproxy(Mmachine* m) {
  MBresult(m, 3, ITOO(0));
  return MB_DONE(m, "SCdefineproxy");
}

int SCdefinesocks(Mmachine* m) {
  SCdefinesocks2(textArg(m, MMget(m, 1)), textArg(m, MMget(m, 0)));
  MBresult(m, 2, ITOO(0));
  return MB_DONE(m, "SCdefinesocks");
}

int SCdefinesocksVersion(Mmachine* m) {
  const char* version = textArg(m, MMget(m, 0));
  SOCKSsetVersion(version && strcmp(version, "5") == 0 ? 5 : 4);
  MBresult(m, 1, ITOO(0));
  return MB_DONE(m, "SCdefinesocksVersion");
}

int SCdefinesocksAuthentication(Mmachine* m) {
  const char* flag = textArg(m, MMget(m, 0));
  SOCKSsetAuthentication(flag && strncasecmp(flag, "yes", 3) == 0 ? 1 : 0);
  MBresult(m, 1, ITOO(0));
  return MB_DONE(m, "SCdefinesocksAuthentication");
}

int SCautodetectproxy(Mmachine* m) {
  if (Mpushstrbloc(m, autoHTTPproxy) || Mpushstrbloc(m, autoSOCKSproxy) ||
      Mpushstrbloc(m, DEFAULT_MASK) || MMpush(m, ITOO(3)) || MBdeftab(m)) {
    return MB_NOMEM(m, "SCautodetectproxy");
  }
  return MB_DONE(m, "SCautodetectproxy");
}
