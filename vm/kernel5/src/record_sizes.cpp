// Record sizes, normal or developer mode; the service calls MMsetRecordSizes at start.
#include "record_sizes.h"

#include "settings.h"

int32_t SIZEVAR = 6;
int32_t SIZEPAK = 3;
int32_t SIZEPROG = 5;
int32_t FRAMESIZE = 6;
int32_t PKGNAM = -5;
int32_t PKGNOD = -6;

void MMsetRecordSizes() {
  const bool developer = ZELM_DEVELOPER != 0;
  SIZEVAR = developer ? 8 : 6;
  SIZEPAK = developer ? 5 : 3;
  SIZEPROG = developer ? 8 : 5;
  FRAMESIZE = developer ? 8 : 6;
  PKGNAM = developer ? -6 : -5;
  PKGNOD = developer ? -7 : -6;
}
