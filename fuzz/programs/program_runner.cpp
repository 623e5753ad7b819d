// The runner of generated programs: one machine per run, built as the package loader's tests build
// theirs, the printed lines kept in a string and the run's budget counted by the life test.
#include "programs/program_runner.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/comm_values.h"
#include "base/zelm_package.h"
#include "channels.h"
#include "channels_script.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "net/sck.h"
#include "package_loader.h"
#include "packages.h"
#include "settings.h"
#include "string_values.h"
#include "variables.h"
#include "vm/interpreter.h"

namespace programs {
namespace {

std::string printed;

int out(Mmachine* m) {
  int32_t w = MMget(m, 0);
  printed += w == NIL ? "nil" : std::to_string(OTOI(w));
  printed += '\n';
  return 0;
}

int outs(Mmachine* m) {
  int32_t w = MMget(m, 0);
  if (w == NIL) {
    printed += "nil\n";
    return 0;
  }
  int32_t b = OTOP(w);
  printed.append(MMstartstr(m, b), static_cast<size_t>(MMsizestr(m, b)));
  printed += '\n';
  return 0;
}

int outf(Mmachine* m) {
  int32_t w = MMget(m, 0);
  char text[32] = "nil";
  if (w != NIL) snprintf(text, sizeof text, "%.9g", OTOF(w));
  printed += text;
  printed += '\n';
  return 0;
}

// [command] -> [code]: the command runs at once as this machine runs one it received, in the
// program's environment (the current channel's); the code is 0, or what ended the command.
int send(Mmachine* m) {
  if (MMget(m, 0) == NIL) return 0;
  int k = MBmkscript(m);
  if (k) return k;
  int32_t script = MMget(m, 0);
  if (script == NIL) return 0;
  std::string text(MMstartstr(m, OTOP(script)), static_cast<size_t>(MMsizestr(m, OTOP(script))));
  int32_t pp = MMgetPP(m);
  int r = SCexecreceived(m, ("__" + text).c_str());
  MMsetPP(m, pp);
  MMset(m, 0, ITOO(r));
  return 0;
}

const NativeDefinition kPrinters[] = {
    {"out", 1, "fun [I] I", NATIVE_FUNCTION(out)},
    {"outs", 1, "fun [S] S", NATIVE_FUNCTION(outs)},
    {"outf", 1, "fun [F] F", NATIVE_FUNCTION(outf)},
    {"send", 1, "fun [Comm] I", NATIVE_FUNCTION(send)},
};

// The machine globals, all NIL, as machine set-up leaves them before the channels.
int pushGlobals(Mmachine* m) {
  for (int i = 0; i < 10; i++) {
    if (MMpush(m, NIL)) return -1;
  }
  m->globalsBase = m->pp;
  return 0;
}

// Makes a channel of the environment on the stack top the current one, for the commands that
// `send` runs.
int setChannel(Mmachine* m) {
  int32_t b = MMmalloc(m, CHN_FIELDS, TYPETAB);
  if (b < 0) return -1;
  for (int32_t i = 0; i < CHN_FIELDS; i++) MMstore(m, b, i, NIL);
  MMstore(m, b, CHN_ENV, MMget(m, 0));
  MMsetglobal(m, GLOBAL_CURRENT_CHANNEL, PTOO(b));
  return 0;
}

// The life test asks for the life socket once per slice of the run: it is reported dead once the
// slices or the time are spent.
struct Budget {
  int slices = 0;
  std::chrono::steady_clock::time_point end;
  bool spent = false;
};
Budget budget;

SSocket* lifeSocket(int) {
  static boost::asio::io_context context;
  static SSocket life(SSocket::TCP_MANUAL, context, nullptr, nullptr);
  budget.spent = budget.spent || --budget.slices < 0 || std::chrono::steady_clock::now() > budget.end;
  life.setAlive(!budget.spent);
  return &life;
}

// The log of a run, kept in memory up to a bound. It also counts the collections by the line that
// starts each one: once `collectionLimit` of them have run, allocations collect only when short of
// room, since collecting on every one could make a run of many allocations last hours.
class CapturedLog {
 public:
  CapturedLog() : savedLog_(flog), savedFlag_(flaglog), savedMask_(MaskEcho) {
    file_ = fopencookie(this, "w", cookie_io_functions_t{nullptr, &CapturedLog::write, nullptr, nullptr});
    if (file_) setvbuf(file_, nullptr, _IOLBF, 0);
    flog = file_;
    flaglog = 1;
    MaskEcho = 0xFFFFFFF7u;
  }
  ~CapturedLog() {
    flog = savedLog_;
    flaglog = savedFlag_;
    MaskEcho = savedMask_;
    if (file_) fclose(file_);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // From now on, collections are counted (their lines pass the echo mask) up to the limit.
  void limitCollections(int limit) {
    limit_ = limit;
    MaskEcho = 0xFFFFFFFFu;
  }
  int collections() const { return collections_; }
  std::string text() {
    if (file_) fflush(file_);
    return text_;
  }

 private:
  static constexpr size_t kKept = 1 << 16;

  static ssize_t write(void* cookie, const char* data, size_t n) {
    auto* self = static_cast<CapturedLog*>(cookie);
    for (size_t i = 0; i < n; i++) {
      self->line_ += data[i];
      if (data[i] == '\n') self->endLine();
    }
    return static_cast<ssize_t>(n);
  }
  void endLine() {
    if (line_.find("debut GC : ") != std::string::npos) {
      if (limit_ >= 0 && ++collections_ >= limit_) MMgcEveryAlloc = 0;
    } else if (text_.size() < kKept) {
      text_ += line_;
    }
    line_.clear();
  }

  FILE* file_ = nullptr;
  FILE* savedLog_;
  int savedFlag_;
  uint32_t savedMask_;
  std::string text_;
  std::string line_;
  int limit_ = -1;
  int collections_ = 0;
};

// Keeps a whole run to its machine: sizes, settings and the machine itself are put back after.
class RunMachine {
 public:
  explicit RunMachine(const RunOptions& options)
      : savedChecks_(optionRuntimeChecks), savedLimit_(MAX_TAPE_SIZE), savedEvery_(MMgcEveryAlloc) {
    optionRuntimeChecks = options.runtimeChecks;
    // Room for a step of growth beyond a deep recursion: collecting on every allocation grows the
    // tape whenever less than one step stays free.
    MAX_TAPE_SIZE = 0x4000000;
    ok_ = MMinimachine(m, 0x4000) == 0;
    MMgcEveryAlloc = 0;
  }
  ~RunMachine() {
    MMfreemachine(m);
    optionRuntimeChecks = savedChecks_;
    MAX_TAPE_SIZE = savedLimit_;
    MMgcEveryAlloc = savedEvery_;
  }
  bool ok() const { return ok_; }
  Mmachine* const m = &mzelm;

 private:
  int savedChecks_;
  int32_t savedLimit_;
  int savedEvery_;
  bool ok_ = false;
};

}  // namespace

Outcome runProgram(const std::string& text, const RunOptions& options) {
  Outcome outcome;
  CapturedLog log;
  RunMachine machine(options);
  Mmachine* m = machine.m;
  printed.clear();
  if (!machine.ok() || pushGlobals(m) || MMpush(m, NIL) || PKhardpak2(m, "Zelm", ZELM_BASE_ROWS, base) ||
      PKhardpak2(m, "printers", 4, kPrinters)) {
    outcome.loaded = -1;
    outcome.log = log.text();
    return outcome;
  }
  if (MMpush(m, MMget(m, 0))) {
    outcome.loaded = -1;
    return outcome;
  }
  outcome.loaded = VRK_PKloaderS(m, text.c_str(), "program");
  int32_t var = outcome.loaded == 0 ? Msearchinpak(m, MMget(m, 0), "main") : -1;
  if (outcome.loaded == 0 && var < 0) outcome.loaded = -6;
  if (outcome.loaded == 0 && setChannel(m)) outcome.loaded = -1;
  if (outcome.loaded == 0) {
    int32_t depth = MMgetPP(m);
    SCKkernelLinks links;
    links.getById = lifeSocket;
    SCKsetKernelLinks(links);
    if (options.collectEveryAllocation) {
      MMgcEveryAlloc = 1;
      log.limitCollections(options.collections);
    }
    budget = Budget{options.slices, std::chrono::steady_clock::now() + std::chrono::milliseconds(options.milliseconds)};
    if (MMpush(m, MMfetch(m, var, VAR_VALUE)) == 0) outcome.result = Minterpreter(m);
    outcome.stopped = budget.spent;
    outcome.collections = log.collections();
    outcome.balanced = outcome.result != 1 || MMgetPP(m) == depth - 1;
    SCKsetKernelLinks(SCKkernelLinks{});
  }
  outcome.printed = printed;
  outcome.log = log.text();
  return outcome;
}

static bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string checkProgram(const std::string& text, bool runtimeChecks, Outcome* plain) {
  RunOptions options;
  options.runtimeChecks = runtimeChecks;
  Outcome a = runProgram(text, options);
  if (plain) *plain = a;
  if (a.loaded != 0) return "the program does not compile (" + std::to_string(a.loaded) + "):\n" + a.log;
  if (!a.balanced) return "the stack is not balanced after the run";
  options.collectEveryAllocation = true;
  Outcome b = runProgram(text, options);
  if (b.loaded != 0) return "the program does not compile when collecting on every allocation:\n" + b.log;
  if (!b.balanced) return "the stack is not balanced after the run that collected on every allocation";
  bool same = a.printed == b.printed && a.result == b.result;
  if (!same && a.stopped) same = startsWith(b.printed, a.printed);
  if (!same && b.stopped) same = startsWith(a.printed, b.printed);
  if (!same) {
    return "the runs print differently (" + std::to_string(a.result) + " / " + std::to_string(b.result) +
           "):\n" + a.printed + "---\n" + b.printed;
  }
  return "";
}

}  // namespace programs
