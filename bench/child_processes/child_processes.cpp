// Times the delivery of `seq 1 1000000` through callSysCommand, one callback per line, against
// `seq 1 1000000 | wc -l` measured in the same run, and prints the ratio.
// Run: build/bench/child_processes
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/child_processes.h"
#include "machine.h"
#include "objects.h"
#include "service.h"

namespace {

constexpr int ROUNDS = 3;
constexpr const char* COMMAND = "seq 1 1000000";
constexpr long LINES = 1000000;

long delivered = 0;

// Stands for the interpreter: counts the line callbacks and leaves their result.
int countingInterpreter(Mmachine* m) {
  delivered++;
  m->pp += 3;
  MMset(m, 0, ITOO(0));
  return 1;
}

void pushCommand(Mmachine* m, const std::string& text) {
  int32_t n = static_cast<int32_t>(text.size());
  int32_t b = MMmalloc(m, (n + 4) / 4 + 1, TYPEBUF);
  if (b < 0) abort();
  MMsetsizestr(m, b, n);
  memcpy(MMstartstr(m, b), text.data(), text.size());
  MMstartstr(m, b)[n] = 0;
  MMpush(m, PTOO(b));
}

// The VM thread's part: polls the event queue until the command's object has ended.
double throughCallbacks(boost::asio::io_context& queue) {
  Mmachine* m = &mzelm;
  delivered = 0;
  auto start = std::chrono::steady_clock::now();
  MMpush(m, ITOO(1));
  pushCommand(m, COMMAND);
  MMpush(m, ITOO(10));
  MMpush(m, NIL);
  MMpush(m, NIL);
  MMpush(m, NIL);
  if (ZELMcallSysCommand(m) != 0 || MMpull(m) == NIL) abort();
  while (OBJcountT(m, OBJ_SYSCOMMAND_ZELM) > 0) queue.run_one_for(std::chrono::milliseconds(100));
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  if (delivered != LINES) {
    fprintf(stderr, "delivered %ld lines\n", delivered);
    abort();
  }
  return took.count();
}

double throughWc() {
  auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen("seq 1 1000000 | wc -l", "r");
  if (!pipe) abort();
  long counted = 0;
  if (fscanf(pipe, "%ld", &counted) != 1 || counted != LINES) abort();
  pclose(pipe);
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

}  // namespace

int main() {
  if (MMinimachine(&mzelm, 0x40000) != 0) return 1;
  for (int i = 0; i < 10; i++) MMpush(&mzelm, NIL);
  mzelm.globalsBase = mzelm.pp;
  OBJinit();
  ZELMregisterSysCommand();
  MinterpreterHook = countingInterpreter;
  boost::asio::io_context& queue = ZelmService::GetInstance()->GetEventQueue();
  double callbacks = 1e30, peer = 1e30;
  for (int i = 0; i < ROUNDS; i++) {
    double c = throughCallbacks(queue);
    double p = throughWc();
    if (c < callbacks) callbacks = c;
    if (p < peer) peer = p;
  }
  printf("%-34s %12s %12s %8s\n", "case", "native ms", "peer ms", "ratio");
  printf("%-34s %12.1f %12.1f %8.2f\n", "seq 1 1000000: callbacks / wc -l", callbacks, peer, callbacks / peer);
  ZelmService::Kill();
  MMfreemachine(&mzelm);
  return 0;
}
