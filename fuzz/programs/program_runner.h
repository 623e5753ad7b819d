// Compiles a package text on a fresh machine that holds the base package "Zelm", three printing
// natives and `send`, which runs a channel command as one received from a peer, and runs its `main`
// within a budget that the life test enforces. Used by the fuzz target of programs and its test.
#pragma once

#include <string>

namespace programs {

struct Outcome {
  int loaded = 0;       // the loader's code: 0 once the package compiled
  std::string log;      // what the machine logged, compiler messages included
  int result = 0;       // the run's: 1, or its VM error code
  bool stopped = false; // the life test ended the run: it went past its budget
  std::string printed;  // what `out`, `outs` and `outf` printed, one line each
  bool balanced = false; // the stack was as deep after the run as before the call
  int collections = 0;   // collections counted while collecting on every allocation
};

struct RunOptions {
  bool collectEveryAllocation = false;  // every allocation collects first
  bool runtimeChecks = false;           // the compiler adds bound checks of arrays
  int slices = 32;                      // life tests that the run may pass
  int milliseconds = 2000;              // and the wall time it may take
  int collections = 5000;               // collections on every allocation before they stop
};

Outcome runProgram(const std::string& text, const RunOptions& options);

// Runs the program without and then with a collection on every allocation, and answers what went
// wrong, or an empty text: it must compile, keep the stack balanced, and print the same lines both
// times (a run that its budget stopped prints the beginning of the other's lines). The first run's
// outcome goes to `plain` when given.
std::string checkProgram(const std::string& text, bool runtimeChecks, Outcome* plain = nullptr);

}  // namespace programs
