// Measures the compiler's first pass (TCtypecheck) and the whole load of a package text
// (VRK_PKloaderS: check, then compile) over generated packages of a few thousand lines against the
// base package "Zelm", with the bare token stream of the same text as the peer measured in the same
// run; the last column is each time over that of the tokens. Run: build/bench/typecheck [units]; a
// unit is 79 lines, and the table has rows for a quarter, a half and all of the units (64 by default).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/zelm_package.h"
#include "compiler/compile_context.h"
#include "compiler/source_reader.h"
#include "compiler/typecheck.h"
#include "log.h"
#include "machine.h"
#include "package_loader.h"
#include "packages.h"
#include "record_sizes.h"

namespace {

constexpr int32_t TAPE_WORDS = 1 << 23;
constexpr int ROUNDS = 7;

Mmachine m;

// One unit of declarations numbered `i`: a sum type, a record, globals of every constant form, and
// functions with lets, ifs, matches, cases, loops, lists, tuples, records, float arithmetic,
// function values and calls of the previous unit, so that names are found through a long package.
std::string unit(int i) {
  std::string n = std::to_string(i);
  std::string p = std::to_string(i > 0 ? i - 1 : 0);
  std::string u;
  u += "typedef Shape" + n + " = Dot" + n + " | Square" + n + " I | Rect" + n + " [I I] | Named" + n + " S;;\n";
  u += "struct Point" + n + " = [x" + n + " : I, y" + n + " : I, tag" + n + " : S] MkPoint" + n + ";;\n";
  u += "typeof limit" + n + " = I;;\n";
  u += "var limit" + n + " = " + n + ";;\n";
  u += "var table" + n + " = [1 \"a\" [2.5 'c] -4];;\n";
  u += "var primes" + n + " = 2 :: 3 :: 5 :: 7 :: nil;;\n";
  u += "proto area" + n + " = fun [Shape" + n + "] I;;\n";
  u += "\n";
  u += "fun area" + n + "(s) =\n";
  u += "  match s with\n";
  u += "    (Dot" + n + " -> 0)\n";
  u += "  | (Square" + n + " a -> a * a)\n";
  u += "  | (Rect" + n + " [w h] -> w * h)\n";
  u += "  | (Named" + n + " t -> strlen t);;\n";
  u += "\n";
  u += "fun sum" + n + "(l) =\n";
  u += "  if l == nil then 0\n";
  u += "  else (hd l) + (sum" + n + " tl l);;\n";
  u += "\n";
  u += "fun point" + n + "(a, b) = MkPoint" + n + " [a b itoa a + b];;\n";
  u += "\n";
  u += "fun distance" + n + "(p) =\n";
  u += "  let p.x" + n + " - 1 -> dx in\n";
  u += "  let p.y" + n + " + 2 -> dy in\n";
  u += "  dx * dx + dy * dy;;\n";
  u += "\n";
  u += "fun label" + n + "(p, k) =\n";
  u += "  let [p.tag" + n + " itoa k] -> [t s] in\n";
  u += "  if k > 10 then strcat t s\n";
  u += "  else if k < 0 then strcat s t\n";
  u += "  else t;;\n";
  u += "\n";
  u += "fun loop" + n + "(k) =\n";
  u += "  let [0 0] -> [j acc] in\n";
  u += "  (while j < k do (set acc += j * " + n + "; set j += 1);\n";
  u += "   for j = 0, j < k, 2 : set acc -= 1;\n";
  u += "   acc);;\n";
  u += "\n";
  u += "fun curve" + n + "(x) =\n";
  u += "  let x *. 2.0 +. 1.5 -> y in\n";
  u += "  if y >. 10.0 then sqrt y else y -. itof " + n + ";;\n";
  u += "\n";
  u += "fun word" + n + "(c) =\n";
  u += "  cases c:\n";
  u += "    case 0: \"zero\";\n";
  u += "    case 1: \"one\"; break\n";
  u += "    case limit" + n + ": \"limit\"; break\n";
  u += "    default: \"many\";\n";
  u += "  endcases;;\n";
  u += "\n";
  u += "fun words" + n + "(l) = strcatn listmap @word" + n + " l;;\n";
  u += "\n";
  u += "fun pair" + n + "(a, b) = [a b [a + b a * b] \"pair\"];;\n";
  u += "\n";
  u += "fun unpair" + n + "(t) = let t -> [a b [c d] _] in a + b + c - d;;\n";
  u += "\n";
  u += "fun swap" + n + "(t) =\n";
  u += "  let t -> [a b] in\n";
  u += "  (mutate t <- [b a];\n";
  u += "   t);;\n";
  u += "\n";
  u += "fun text" + n + "(k) =\n";
  u += "  strcatn \"unit \" :: (itoa k) :: \" of \" :: (word" + n + " k) :: nil;;\n";
  u += "\n";
  u += "fun total" + n + "() =\n";
  u += "  (unpair" + n + " (pair" + n + " 3 4)) + (area" + n + " Square" + n + " 5) +\n";
  u += "  (exec @area" + n + " with [Rect" + n + " [2 3]]) + (sum" + n + " primes" + n + ") +\n";
  u += "  (distance" + n + " point" + n + " 1 2) + (loop" + p + " 3);;\n";
  u += "\n";
  u += "fun describe" + n + "(s) =\n";
  u += "  let area" + n + " s -> a in\n";
  u += "  {\n";
  u += "    set limit" + n + " = max limit" + n + " a;\n";
  u += "    if !a == 0 && limit" + n + " > 1 || a < 0 then\n";
  u += "      label" + n + " point" + n + " a (-a) a\n";
  u += "    else\n";
  u += "      strcat (text" + p + " a) (ftoa curve" + n + " itof a);\n";
  u += "  };;\n";
  u += "\n";
  return u;
}

std::string package(int units) {
  std::string text;
  for (int i = 0; i < units; i++) text += unit(i);
  return text;
}

int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Best time of ROUNDS runs, in milliseconds; each run starts from the base environment on top of the
// stack, with the garbage of the previous run collected untimed.
double best(const std::function<int()>& work, int32_t basePP) {
  double fastest = 1e30;
  for (int i = 0; i < ROUNDS; i++) {
    MMsetPP(&m, basePP);
    MMgc(&m);
    auto start = std::chrono::steady_clock::now();
    int k = work();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (k != 0) return -1;
    if (took.count() < fastest) fastest = took.count();
  }
  return fastest;
}

// The peer: every token of the text, read through the same analyser as both passes.
int tokens(const std::string& text) {
  Manlyz a;
  if (VRK_MopenpackS(&a, text.c_str())) return -1;
  int k;
  while ((k = Mreadtok(&a)) == 0) {
  }
  return k == -2 ? 0 : k;
}

// The first pass alone, with a context as the loader builds it: the environment, then NIL slots.
int check(const std::string& text, std::string* message) {
  Manlyz a;
  if (VRK_MopenpackS(&a, text.c_str())) return -1;
  if (MMpush(&m, MMget(&m, 0))) return -1;
  int32_t context = MMgetPP(&m) + 1;
  for (int32_t i = 0; i < -PKGNAM - 2; i++)
    if (MMpush(&m, NIL)) return -1;
  int k = TCtypecheck(&m, &a, context);
  if (message) *message = a.message;
  return k;
}

int load(const std::string& text) {
  if (MMpush(&m, MMget(&m, 0))) return -1;
  return VRK_PKloaderS(&m, text.c_str(), "bench.pkg");
}

// Checks and loads the text once untimed; a failed load is repeated with the log on standard error,
// so that a slip of the generator shows its message.
bool loadsCleanly(const std::string& text, int32_t basePP) {
  MMsetPP(&m, basePP);
  std::string message;
  int k = check(text, &message);
  if (k != 0) {
    fprintf(stderr, "the generated package does not check (%d): %s\n", k, message.c_str());
    return false;
  }
  MMsetPP(&m, basePP);
  if (load(text) == 0) return true;
  MMsetPP(&m, basePP);
  flog = stderr;
  flaglog = 1;
  k = load(text);
  flaglog = 0;
  flog = nullptr;
  fprintf(stderr, "the generated package does not load (%d)\n", k);
  return false;
}

void row(const char* name, int lineCount, double ms, double peerMs) {
  printf("%-16s %8d %10.2f %12.0f %10.2f\n", name, lineCount, ms, lineCount / (ms / 1000), ms / peerMs);
}

}  // namespace

int main(int argc, char** argv) {
  int largest = argc > 1 ? atoi(argv[1]) : 64;
  if (largest < 4) largest = 4;
  if (MMinimachine(&m, TAPE_WORDS)) return 1;
  for (int i = 0; i < 10; i++) MMpush(&m, NIL);
  m.globalsBase = m.pp;
  if (MMpush(&m, NIL) || PKhardpak2(&m, "Zelm", ZELM_BASE_ROWS, base)) return 1;
  int32_t basePP = MMgetPP(&m);

  printf("%-16s %8s %10s %12s %10s\n", "pass", "lines", "ms", "lines/s", "vs tokens");
  for (int units : {largest / 4, largest / 2, largest}) {
    std::string text = package(units);
    int count = lines(text);
    if (!loadsCleanly(text, basePP)) return 1;
    double lexing = best([&] { return tokens(text); }, basePP);
    double checking = best([&] { return check(text, nullptr); }, basePP);
    double loading = best([&] { return load(text); }, basePP);
    if (lexing <= 0 || checking < 0 || loading < 0) return 1;
    row("tokens", count, lexing, lexing);
    row("TCtypecheck", count, checking, lexing);
    row("VRK_PKloaderS", count, loading, lexing);
  }
  MMfreemachine(&m);
  return 0;
}
