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
  int32_t refusal = NIL;  // the answer of a refusal, where the native's own is not NIL
  // The native's type text, when given: the other arguments are then plain words of their types (0
  // for integers and floats, a string, tuples of such words; NIL for objects, lists, functions and
  // tables) in place of NIL, so that the native's checks of them pass and it reaches the record.
  const char* type = nullptr;
};

// Calls each native once per kind of word, the other arguments NIL, and checks that it answers its
// refusal (NIL but where the row says otherwise) in place of its arguments and logs its line.
void expectRecordsRefused(Mmachine* m, const LogCapture& log, const std::vector<RecordNative>& natives);
// The argument types of a type text "fun [T1 T2 ...] R", each as written ("I", "[F F F]",
// "tab S", "fun [I] I", an object type's name); empty for a text that is no function's.
std::vector<std::string> argumentTypes(const std::string& type);
// The rows of a package table whose first argument is one of `types` (destroying natives "_DS…"
// left out: they delete what their word names, if anything), as rows of the table above.
std::vector<RecordNative> firstArgumentTakers(const NativeDefinition* rows, size_t count,
                                              const std::vector<std::string>& types);
