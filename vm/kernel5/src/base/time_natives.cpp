// Time natives of the "Zelm" package: the current time, its ctime text and its calendar fields.
// Registered through the package table.
#include <cstring>
#include <ctime>

#include "base/base_support.h"
#include "base/zelm_natives.h"

namespace {

constexpr int32_t CALENDAR_FIELDS = 8;

// Time words keep the low 31 bits of the count: read them back as an unsigned 31-bit count.
time_t timeOf(int32_t w) { return static_cast<time_t>(static_cast<uint32_t>(w) >> 1); }

int calendar(Mmachine* m, struct tm* (*convert)(const time_t*, struct tm*), const char* fn) {
  time_t t = timeOf(MMget(m, 0));
  struct tm fields;
  if (!convert(&t, &fields)) {
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_INVALID, fn);
  }
  int32_t b = MMmalloc(m, CALENDAR_FIELDS, TYPETAB);
  if (b < 0) return MB_NOMEM(m, fn);
  const int values[CALENDAR_FIELDS] = {fields.tm_sec,         fields.tm_min,  fields.tm_hour, fields.tm_mday,
                                       fields.tm_mon + 1,     fields.tm_year + 1900, fields.tm_wday, fields.tm_yday};
  for (int32_t i = 0; i < CALENDAR_FIELDS; i++) MMstore(m, b, i, ITOO(values[i]));
  MMset(m, 0, PTOO(b));
  return MB_DONE(m, fn);
}

}  // namespace

int MBtime(Mmachine* m) {
  if (MMpush(m, static_cast<int32_t>(static_cast<uint32_t>(time(nullptr)) << 1)) != 0) return MB_NOMEM(m, "MBtime");
  return MB_DONE(m, "MBtime");
}

int MBctime(Mmachine* m) {
  time_t t = timeOf(MMget(m, 0));
  char text[64];
  struct tm fields;
  if (!localtime_r(&t, &fields) || !asctime_r(&fields, text)) {
    MMset(m, 0, NIL);
    return MB_DONE(m, "MBctime");
  }
  return MBreplaceByText(m, text, "MBctime");
}

int MBgmtime(Mmachine* m) { return calendar(m, gmtime_r, "MBgmtime"); }
int MBlocaltime(Mmachine* m) { return calendar(m, localtime_r, "MBlocaltime"); }
