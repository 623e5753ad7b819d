// Program entry: builds the machine of the process and hands over to the run-time.
#include <cstdio>

#include "machine.h"

int main() {
  constexpr int32_t BOOT_TAPE_WORDS = 0x40000;
  if (MMinimachine(&mzelm, BOOT_TAPE_WORDS)) {
    fprintf(stderr, "zelmvm: cannot allocate the machine's tape\n");
    return 1;
  }
  MMfreemachine(&mzelm);
  return 0;
}
