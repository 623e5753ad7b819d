// Type-checks the benchmark programs with the compiler's first pass, each followed by the epilogue
// that bench/run appends, against the system package "zelmsys.pkg" and the base package "Zelm".
// Usage: check_programs EPILOGUE PROGRAM...; ctest runs it. Exit status 0 when all check.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/source_reader.h"
#include "compiler/typecheck.h"
#include "log.h"
#include "machine.h"
#include "base/zelm_package.h"
#include "machine_setup.h"
#include "record_sizes.h"

namespace {

constexpr int32_t CHECK_TAPE_WORDS = 0x40000;

bool readFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Checks one package text in the environment on top of the stack; the stack is left as found.
int checkText(Mmachine* m, const std::string& text, std::string* message) {
  const int32_t entry = MMgetPP(m);
  auto a = std::make_unique<Manlyz>();
  if (VRK_MopenpackS(a.get(), text.c_str())) {
    *message = "the text does not open";
    return -1;
  }
  int k = MMpush(m, MMget(m, 0));
  const int32_t context = MMgetPP(m) + 1;
  for (int32_t i = 0; k == 0 && i < -PKGNAM - 2; i++) k = MMpush(m, NIL);
  if (k == 0) k = TCtypecheck(m, a.get(), context);
  if (k) *message = a->message;
  MMsetPP(m, entry);
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s EPILOGUE PROGRAM...\n", argv[0]);
    return 2;
  }
  std::string epilogue;
  if (!readFile(argv[1], &epilogue)) {
    fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 2;
  }
  // The checker's own log lines (positions of a failure) go to the standard error, quietly.
  flog = stderr;
  flaglog = 1;
  MaskEcho = 0;
  MMsetRecordSizes();
  Mmachine m{};
  // The two packages in the order machine set-up registers them, the base package in front.
  if (MMinimachine(&m, CHECK_TAPE_WORDS) || MMpush(&m, NIL) || ZELMloadSYS(&m) || ZELMloadBase(&m)) {
    fprintf(stderr, "the natives do not register\n");
    return 2;
  }
  int failures = 0;
  for (int i = 2; i < argc; i++) {
    std::string program;
    if (!readFile(argv[i], &program)) {
      fprintf(stderr, "%s: cannot read\n", argv[i]);
      failures++;
      continue;
    }
    std::string message;
    int k = checkText(&m, program + "\n" + epilogue, &message);
    if (k) {
      printf("%s: error %d: %s\n", argv[i], k, message.c_str());
      failures++;
    } else {
      printf("%s: ok\n", argv[i]);
    }
  }
  MMfreemachine(&m);
  return failures ? 1 : 0;
}
