// The words a script may hand a native where a record of its plugin belongs (a function record, a
// string, an integer, a tuple too short, another plugin's object), each given to every native of a
// plugin's table with the collector running on every allocation; plugin tests call it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine.h"
#include "natives.h"
#include "testsupport/machine_fixture.h"

struct RecordNative {
  const char* name;
  NativeFunction native;
  int arity;
  int position;      // the record's argument, 0 for the first
  std::string line;  // what the refusal logs; empty for "<name> : bad object\n"
  bool logs = true;   // false where the other arguments, NIL, refuse the call before the record is read
};

// Calls each native once per kind of word, the other arguments NIL, and checks that it answers NIL
// in place of its arguments and logs its line.
void expectRecordsRefused(Mmachine* m, const LogCapture& log, const std::vector<RecordNative>& natives);
// The rows of a package table whose first argument is one of `types` (destroying natives "_DS…"
// left out: they delete what their word names, if anything), as rows of the table above.
std::vector<RecordNative> firstArgumentTakers(const NativeDefinition* rows, size_t count,
                                              const std::vector<std::string>& types);
