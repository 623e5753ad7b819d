// Times the digest natives of the security plugin on a 64 MB string against openssl dgst on the
// same bytes, measured in the same run, and prints one row of ratios per digest.
// Run: build/bench/digests
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "../common/best_time.h"
#include "callback_table.h"
#include "machine.h"
#include "plugin_kernel.h"
#include "security_natives.h"
#include "string_values.h"

namespace {

constexpr size_t BYTES = 64u << 20;
constexpr int32_t TAPE_WORDS = 1 << 25;
constexpr int ROUNDS = 3;

Mmachine m;

}  // namespace

int main() {
  if (MMinimachine(&m, TAPE_WORDS) != 0) return 1;
  SCinitCBm(&wcb);
  zelm::keepKernel(&m, &wcb);
  std::string data(BYTES, '\0');
  for (size_t i = 0; i < BYTES; i++) data[i] = static_cast<char>(i * 2654435761u >> 24);
  char file[] = "/tmp/zelm_digests_XXXXXX";
  int fd = mkstemp(file);
  if (fd < 0 || write(fd, data.data(), BYTES) != static_cast<ssize_t>(BYTES)) return 1;
  close(fd);
  if (Mpushstrblocn(&m, data.data(), static_cast<int32_t>(BYTES))) return 1;
  int32_t base = m.pp;
  int32_t text = MMget(&m, 0);

  struct {
    const char* name;
    int (*native)(Mmachine*);
    const char* openssl;
  } digests[] = {{"_MD5value", MD5value, "md5"}, {"_SHA256value", SHA256value, "sha256"},
                 {"_SHA512value", SHA512value, "sha512"}};
  printf("%-14s %10s %14s %8s\n", "64 MB", "native ms", "openssl ms", "ratio");
  for (const auto& d : digests) {
    double native = bestMs(ROUNDS, [&] {
      m.pp = base;
      MMpush(&m, text);
      if (d.native(&m) != 0) abort();
    });
    std::string command = std::string("openssl dgst -") + d.openssl + " " + file + " >/dev/null";
    double peer = bestMs(ROUNDS, [&] {
      if (system(command.c_str()) != 0) abort();
    });
    printf("%-14s %10.1f %14.1f %8.2f\n", d.name, native, peer, native / peer);
  }
  unlink(file);
  return 0;
}
