// Host natives of the system package: the host's name, its addresses and which of them this machine
// reports, and name resolution both ways through the socket layer.
#include <string>

#include "base/base_support.h"
#include "net/host_address.h"
#include "string_values.h"
#include "sys_channel_natives.h"

// Answers a program's questions about its host: name, addresses, and lookups both ways. Texts from
// the socket layer go through local buffers or strings, and answerText or answerNil puts the
// result in place of the arguments. SCsetLocalIPnumber stores the index that SChostIP reads later,
// and both check it against the address count.
int SClocalIPnumber = 0;

namespace {

int answerText(Mmachine* m, int32_t nargs, const char* text, const char* function) {
  if (Mpushstrbloc(m, text)) return MB_NOMEM(m, function);
  // With no arguments the pushed string already stands where the result belongs.
  if (nargs > 0) MBreplaceArgs(m, nargs);
  return MB_DONE(m, function);
}

int answerNil(Mmachine* m, int32_t nargs, const char* function) {
  MBresult(m, nargs, NIL);
  return MB_DONE(m, function);
}

// The text of the string argument on top, or false for NIL.
bool topText(const Mmachine* m, std::string& out) {
  int32_t b = MBstring(m, MMget(m, 0));
  if (b < 0) return false;
  out.assign(MMstartstr(m, b), static_cast<size_t>(MBstrlenNul(m, b)));
  return true;
}

}  // namespace

int SChostname(Mmachine* m) { return answerText(m, 0, SCKhostname().c_str(), "SChostname"); }

int SChostIP(Mmachine* m) {
  if (forcedIP[0]) return answerText(m, 0, forcedIP, "SChostIP");
  char text[SCK_TEXT_SIZE];
  // Checked again because the table may have changed since the index was set: index 1 with one
  // address left falls back to 0.
  int index = SClocalIPnumber >= 0 && SClocalIPnumber < SCKgetnbIP() ? SClocalIPnumber : 0;
  SCKgetnthIP(text, index, sizeof text);
  return answerText(m, 0, text, "SChostIP");
}

int SCsetLocalIPnumber(Mmachine* m) {
  int32_t n = MMget(m, 0);
  // The argument stays on the stack as the answer even when it is out of range: with two
  // addresses, 2 stores 0 and answers 2.
  SClocalIPnumber = n == NIL || OTOI(n) < 0 || OTOI(n) >= SCKgetnbIP() ? 0 : OTOI(n);
  return MB_DONE(m, "SCsetLocalIPnumber");
}

int SChostIPall(Mmachine* m) {
  int count = SCKgetnbIP();
  if (count <= 0) {
    if (MMpush(m, NIL)) return MB_NOMEM(m, "SChostIPall");
    return MB_DONE(m, "SChostIPall");
  }
  for (int i = 0; i < count; i++) {
    char text[SCK_TEXT_SIZE];
    SCKgetnthIP(text, i, sizeof text);
    if (Mpushstrbloc(m, text)) return MB_NOMEM(m, "SChostIPall");
  }
  // The NIL pushed after the texts ends the list, which keeps the table's order.
  if (MMpush(m, NIL) || MBmakeList(m, count)) return MB_NOMEM(m, "SChostIPall");
  return MB_DONE(m, "SChostIPall");
}

int SCgethostbyname(Mmachine* m) {
  std::string name;
  char text[SCK_TEXT_SIZE];
  if (!topText(m, name) || !SCKgethostbyname(text, name.c_str(), sizeof text)) return answerNil(m, 1, "SCgethostbyname");
  return answerText(m, 1, text, "SCgethostbyname");
}

int SCgetnamebyIP(Mmachine* m) {
  std::string address;
  char text[SCK_TEXT_SIZE];
  if (!topText(m, address) || !SCKgetnamebyIP(text, address.c_str(), sizeof text)) {
    return answerNil(m, 1, "SCgetnamebyIP");
  }
  return answerText(m, 1, text, "SCgetnamebyIP");
}
