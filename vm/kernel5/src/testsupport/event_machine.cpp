// Set-up of mzelm for the tests of events, timers and the objects that post them.
#include "testsupport/event_machine.h"

#include "machine.h"
#include "objects.h"

bool setUpEventMachine() {
  if (MMinimachine(&mzelm, 0x4000) != 0) return false;
  for (int i = 0; i < 10; i++) MMpush(&mzelm, NIL);
  mzelm.globalsBase = mzelm.pp;
  OBJinit();
  return true;
}
