// The compiler's first pass: type-checks every declaration of a package and enters its names into
// the package's variable list. The package loaders and the package tester call it.
#pragma once

#include <cstdint>

struct Mmachine;
struct Manlyz;

// `context` is the stack index of the environment slot plus one; the caller has pushed NIL into the
// context's slots (three, four in developer mode). 0 when the whole package checked, else the
// error code with the message in the analyser. On failure the caller resets the stack.
int TCtypecheck(Mmachine* m, Manlyz* a, int32_t context);
// After a successful check in test mode: turns back into weak types the types of earlier packages
// that this package defined, so that a test leaves nothing behind. Returns 0.
int TCtypeuncheck(Mmachine* m, Manlyz* a, int32_t context);

// Loads the package named by the string on top of the stack for an "include" and writes the new
// environment into the context's environment slot; 0, else an error code. The package loading
// layer installs it; without one an include fails.
using TCincludeLoader = int (*)(Mmachine* m, int32_t context);
void TCsetIncludeLoader(TCincludeLoader loader);
