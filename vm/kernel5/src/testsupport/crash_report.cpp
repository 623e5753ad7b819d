// Test programs that end on a signal print their stack first, so that a crash seen once in CI says
// where it happened: gdb, started from the signal handler, attaches to the dying program and prints
// every thread's backtrace into the test's output. Linked into every program of the test support.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Decimal text of n into `out` (at least 12 bytes), without the library: this runs in a handler.
void decimal(long n, char* out) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && k < 11);
  while (k > 0) *out++ = digits[--k];
  *out = '\0';
}

void say(const char* text) {
  size_t n = 0;
  while (text[n]) n++;
  ssize_t written = write(STDERR_FILENO, text, n);
  (void)written;
}

void printStack(int signal) {
  char pid[12];
  decimal(getpid(), pid);
  say("\n== ended on a signal; the stack of every thread:\n");
  const pid_t child = fork();
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execlp("gdb", "gdb", "-batch", "-nx", "-q", "-p", pid, "-ex", "thread apply all bt 40", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) waitpid(child, nullptr, 0);
  say("== end of the stack\n");
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  raise(signal);
}

int install() {
  // The sanitizers print stacks of their own from handlers that this one must not replace.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Whatever the ptrace policy, the handler's gdb may attach to this program.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  struct sigaction report {};
  report.sa_handler = printStack;
  report.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&report.sa_mask);
  for (int s : CRASH_SIGNALS) sigaction(s, &report, nullptr);
#endif
  return 1;
}

}  // namespace

// Named by the test support's link options, so that every test program keeps this file.
extern "C" const int zelmCrashReport = install();
