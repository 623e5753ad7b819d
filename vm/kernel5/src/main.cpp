// Program entry: the whole process runs in ZELMMain. The one argument it knows is the 2D plugin's
// internal mode "--message-box", checked before anything else starts.
#include <cstring>

#include "blas_threads.h"
#include "zelm_main.h"

// Weak: programs built without the 2D plugin have no message boxes.
extern "C" int lib2dMessageBoxMain(int argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
  stopBlasThreadPool();
  if (argc > 1 && strcmp(argv[1], "--message-box") == 0) return lib2dMessageBoxMain ? lib2dMessageBoxMain(argc, argv) : 2;
  return ZELMMain();
}
