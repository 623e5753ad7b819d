// Times the string building and searching natives on 1 to 10 MB inputs against memcpy and memmem
// measured in the same run, and prints one row of ratios per case. Run: build/bench/string_natives
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/zelm_natives.h"
#include "machine.h"
#include "string_values.h"

namespace {

constexpr int32_t TAPE_WORDS = 1 << 24;
constexpr int ROUNDS = 5;

Mmachine m;

// Best time of ROUNDS runs, in milliseconds; `setup` and a collection of the garbage left by the
// previous round run untimed before each.
double best(const std::function<void()>& setup, const std::function<void()>& work) {
  double fastest = 1e30;
  for (int i = 0; i < ROUNDS; i++) {
    setup();
    MMgc(&m);
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < fastest) fastest = took.count();
  }
  return fastest;
}

void pushText(const std::string& s) {
  if (Mpushstrblocn(&m, s.data(), static_cast<int32_t>(s.size())) != 0) abort();
}

void row(const char* name, size_t bytes, double native, double peer) {
  printf("%-34s %6zu KB %10.3f %10.3f %8.2f\n", name, bytes / 1024, native, peer, native / peer);
}

void run(size_t bytes) {
  std::string a(bytes, 'a'), b(bytes, 'b');
  std::string text(bytes, 'x');
  text.replace(bytes - 8, 8, "needle!!");
  int32_t base = m.pp;
  std::vector<char> out(2 * bytes);
  volatile const void* sink = nullptr;

  double native = best([&] { m.pp = base; pushText(a); pushText(b); }, [&] { MBstrcat(&m); });
  double peer = best([] {}, [&] {
    memcpy(out.data(), a.data(), bytes);
    memcpy(out.data() + bytes, b.data(), bytes);
    sink = out.data();
  });
  row("strcat vs 2 x memcpy", bytes, native, peer);

  native = best([&] { m.pp = base; pushText(text); pushText("needle!!"); MMpush(&m, ITOO(0)); }, [&] {
    // strfind takes (pattern, text, start): move the pattern under the text.
    int32_t t = MMget(&m, 2);
    MMset(&m, 2, MMget(&m, 1));
    MMset(&m, 1, t);
    MBstrfind(&m);
  });
  peer = best([] {}, [&] { sink = memmem(text.data(), bytes, "needle!!", 8); });
  row("strfind vs memmem", bytes, native, peer);

  native = best([&] { m.pp = base; pushText(text); pushText("needle!!"); MMpush(&m, ITOO(0)); },
                [&] { ZELMstrfind2List(&m); });
  row("strfind2List vs memmem", bytes, native, peer);

  const std::string chunk(1024, 'c');
  native = best([&] { m.pp = base; MMpush(&m, ITOO(static_cast<int32_t>(bytes))); MBstrcatinit(&m); pushText(chunk); },
                [&] {
                  // The buffer lies at depth 1 and the chunk at depth 0; each call takes (chunk, buffer).
                  for (size_t done = 0; done < bytes; done += chunk.size()) {
                    MMpush(&m, MMget(&m, 0));
                    MMpush(&m, MMget(&m, 2));
                    MBstrcatblit(&m);
                    m.pp++;
                  }
                });
  peer = best([] {}, [&] {
    for (size_t done = 0; done < bytes; done += chunk.size()) memcpy(out.data() + done, chunk.data(), chunk.size());
    sink = out.data();
  });
  row("strcatblit 1 KB chunks vs memcpy", bytes, native, peer);
  m.pp = base;
  (void)sink;
}

}  // namespace

int main() {
  if (MMinimachine(&m, TAPE_WORDS) != 0) return 1;
  printf("%-34s %9s %10s %10s %8s\n", "case", "input", "native ms", "peer ms", "ratio");
  for (size_t mb : {1, 4, 10}) run(mb << 20);
  MMfreemachine(&m);
  return 0;
}
