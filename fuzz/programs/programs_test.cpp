// Tests of the program generator and runner: every input of the checked-in corpus generates a
// package that compiles and runs alike with and without a collection on every allocation, and the
// runner's budget, printers, commands and failures behave as the fuzz target relies on.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "programs/program_generator.h"
#include "programs/program_runner.h"

namespace {

std::vector<std::string> corpus() {
  std::vector<std::string> files;
  if (DIR* d = opendir(ZELM_PROGRAMS_CORPUS)) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') files.push_back(std::string(ZELM_PROGRAMS_CORPUS) + "/" + e->d_name);
    }
    closedir(d);
  }
  return files;
}

std::string generated(const std::string& bytes, bool* checks) {
  programs::Choices choices(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  *checks = choices.chance(50);
  return programs::generateProgram(choices);
}

TEST(Programs, TheCorpusGeneratesProgramsThatRunAlikeWhenCollectingOnEveryAllocation) {
  std::vector<std::string> files = corpus();
  ASSERT_FALSE(files.empty());
  int completed = 0;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool checks = false;
    std::string text = generated(bytes, &checks);
    programs::Outcome plain;
    EXPECT_EQ(programs::checkProgram(text, checks, &plain), "") << file << ":\n" << text;
    completed += plain.result == 1;
  }
  // Most programs end normally: a generator that made only failing runs would test little.
  EXPECT_GT(completed * 2, static_cast<int>(files.size()));
}

TEST(Programs, SpentBytesGiveTheSmallestProgram) {
  programs::Choices none(nullptr, 0);
  std::string text = programs::generateProgram(none);
  programs::Outcome plain;
  EXPECT_EQ(programs::checkProgram(text, false, &plain), "") << text;
  EXPECT_EQ(plain.result, 1);
  EXPECT_EQ(plain.printed, "0\n");
}

struct Case {
  const char* main;      // the body of main
  int result;            // the run's
  bool stopped;          // by the budget
  const char* printed;
};

TEST(Programs, TheRunnerReportsPrintsFailuresAndSpentBudgets) {
  const Case cases[] = {
      {"out 1; outs \"two\"; outf 2.5; out nil; 0", 1, false, "1\ntwo\n2.5\nnil\n"},
      {"out 1; out 1 / 0; out 2; 0", -4, false, "1\n"},
      {"out 1; exec @Num with [3]; out 2; 0", -10, false, "1\n"},
      {"let mkBox [1 \"b\" @inc1] -> b in exec @bw with [b]; 0", -10, false, ""},
      {"out 1; while 1 do 0; 0", -2, true, "1\n"},
      {"out deep0 30000; 0", 1, false, "30000\n"},
      // What tupleSet put where a table or a record was expected has no fields, and a function's
      // words are not rewritten.
      {"let 0 -> i in let cast (mktab 1 0) 5 -> a in (out sizetab a; out a.i; set a.i = 3; out a.i); 0", 1, false,
       "nil\nnil\nnil\n"},
      {"let 0 -> i in let cast (mktab 1 0) @inc1 -> a in (set a.i = 3; out a.i; out sizetab a); "
       "out exec @inc1 with [1]; 0",
       1, false, "nil\n5\n2\n"},
      {"let cast (mkBox [0 \"\" @inc1]) @inc1 -> b in (set b.bw = 9; out b.bw; outs b.bs); "
       "out exec rewrite @inc1 with [4]; 0",
       1, false, "nil\nnil\n5\n"},
      // A command ends alone: its code is what send answers.
      {"out send Cnote [5 \"x \\\"y\"]; out send Capply [3]; out send Cfail [0]; out 2; 0", 1, false,
       "5\nx \"y\n0\n0\n-4\n2\n"},
  };
  const std::string declarations =
      "typedef Shape = Dot | Num I;;\nstruct Box = [bw : I, bs : S, bf : fun [I] I] mkBox;;\n"
      "fun inc1(x) = x + 1;;\nfun deep0(n) = if n <= 0 then 0 else 1 + deep0 n - 1;;\n"
      "fun cast(x, y) = let [x] -> t in (tupleSet t 0 y; let t -> [z] in z);;\n"
      "fun rewrite(f) = tupleSet f 2 \"abcd\"; f;;\n"
      "defcom Cnote = note I S;;\ndefcom Capply = apply I;;\ndefcom Cfail = fail I;;\n"
      "fun __note(n, s) = out n; outs s; n;;\nfun __apply(f) = exec f with [1];;\nfun __fail(n) = 1 / n;;\n";
  for (const Case& c : cases) {
    programs::RunOptions options;
    options.slices = 4;
    programs::Outcome o = programs::runProgram(declarations + "fun main() = " + c.main + ";;\n", options);
    ASSERT_EQ(o.loaded, 0) << c.main << "\n" << o.log;
    EXPECT_EQ(o.result, c.result) << c.main;
    EXPECT_EQ(o.stopped, c.stopped) << c.main;
    EXPECT_EQ(o.printed, c.printed) << c.main;
  }
}

// Collecting on every allocation stops after its count of collections, and the run goes on.
TEST(Programs, CollectionsOnEveryAllocationAreBounded) {
  const std::string text =
      "fun main() = let 0 -> i in let nil -> l in (while i < 300 do (set l = i :: l; set i = i + 1); "
      "out sizelist l);;\n";
  programs::RunOptions options;
  options.collectEveryAllocation = true;
  options.collections = 50;
  programs::Outcome o = programs::runProgram(text, options);
  ASSERT_EQ(o.loaded, 0) << o.log;
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.collections, 50);
  EXPECT_EQ(o.printed, "300\n");
}

TEST(Programs, APackageThatDoesNotCompileIsReported) {
  std::string problem = programs::checkProgram("fun main() = out \"text\";;\n", false);
  EXPECT_EQ(problem.rfind("the program does not compile", 0), 0u) << problem;
}

}  // namespace
