// OpenBLAS's thread pool, stopped as the program starts; called first thing in main.
//
// OpenBLAS, which OpenCV's LAPACK brings to every start, starts a thread per core as it loads, and
// each spins on the processor for about a tenth of a second before it sleeps: several hundred
// milliseconds of processor time at every start of a program that may never multiply a matrix,
// taken from every other thread and program on the machine. The environment variable that would
// keep the pool small is read by OpenBLAS before any code of ours can set it, so the pool is stopped
// instead; OpenBLAS starts it again by itself at the first call that wants more than one thread.
// Another BLAS has no such function, and nothing is done.
#include "blas_threads.h"

#include <dlfcn.h>

void stopBlasThreadPool() {
  using Shutdown = int (*)();
  if (auto shutdown = reinterpret_cast<Shutdown>(dlsym(RTLD_DEFAULT, "blas_thread_shutdown_"))) shutdown();
}
