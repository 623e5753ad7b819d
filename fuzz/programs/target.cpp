// Fuzz target of whole programs: the bytes choose a well-typed package (program_generator.h), which
// is compiled and run, then run again collecting on every allocation. Any sanitizer report, a run
// that its budget does not end, a package that does not compile (a fault of the generator), an
// unbalanced stack or a difference in what the two runs print stops the fuzzer with the program.
#include <cstdio>
#include <cstdlib>

#include "programs/program_generator.h"
#include "programs/program_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  programs::Choices choices(data, size);
  bool runtimeChecks = choices.chance(50);
  std::string text = programs::generateProgram(choices);
  std::string problem = programs::checkProgram(text, runtimeChecks);
  if (!problem.empty()) {
    fprintf(stderr, "fuzz check failed: %s\n--- program (run-time checks %s):\n%s", problem.c_str(),
            runtimeChecks ? "on" : "off", text.c_str());
    abort();
  }
  return 0;
}
