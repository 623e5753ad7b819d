// OpenBLAS's start-up pool stopped: its threads end, and a product large enough for several threads
// still comes out right afterwards (OpenBLAS starts its pool again by itself).
#include "blas_threads.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

int threadsOfThisProcess() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

using Sgemm = void (*)(const char*, const char*, const int*, const int*, const int*, const float*, const float*,
                       const int*, const float*, const int*, const float*, float*, const int*);

TEST(BlasThreads, ThePoolEndsAndProductsStillComeOutRight) {
  const int before = threadsOfThisProcess();
  void* blas = dlopen("libopenblas.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (!blas) GTEST_SKIP() << "no OpenBLAS here";
  const int withPool = threadsOfThisProcess();

  stopBlasThreadPool();
  if (withPool > before) EXPECT_EQ(threadsOfThisProcess(), before);

  auto sgemm = reinterpret_cast<Sgemm>(dlsym(blas, "sgemm_"));
  ASSERT_NE(sgemm, nullptr);
  const int n = 384;
  std::vector<float> a(n * n, 1.0f), b(n * n, 2.0f), c(n * n, -1.0f);
  const float one = 1.0f, zero = 0.0f;
  sgemm("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n);
  for (float value : c) ASSERT_EQ(value, 2.0f * n);
}

}  // namespace
