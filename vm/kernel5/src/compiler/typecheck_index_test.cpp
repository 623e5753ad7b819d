// The first pass on long packages, whose names it finds through its index: every case must check
// as it does at the head of a short package, where the lists are walked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/typecheck_fixture.h"
#include "log.h"

namespace {

class IndexedNames : public CheckerTest {
 protected:
  // `n` variables ahead of the text, on the same line so that nothing else moves.
  static std::string filler(int n) {
    std::string text;
    for (int i = 0; i < n; i++) text += "var filler" + std::to_string(i) + " = " + std::to_string(i) + ";; ";
    return text;
  }

  struct Outcome {
    int code;
    std::string result;
    std::vector<std::string> log;
  };

  Outcome run(const std::string& text, const char* name) {
    LogCapture capture;
    int code = 0;
    std::string result = outcome(text, name, &code);
    std::vector<std::string> log;
    // Collections come at other times in a longer package.
    for (const std::string& line : capture.messages())
      if (line.rfind("var filler", 0) != 0 && line.rfind("\npp : ", 0) != 0 && line.rfind("debut GC", 0) != 0 &&
          line.rfind("GC end", 0) != 0)
        log.push_back(line);
    return {code, result, log};
  }
};

// Fillers of 40 records build the index; of 150 they make it grow on the way.
const int FILLERS[] = {40, 150};

TEST_F(IndexedNames, LongPackagesCheckAsShortOnes) {
  const Row rows[] = {
      {"typedef Foo = Foo2 I | Bar;; fun f(x) = match x with (Foo2 n -> n) | (Bar -> 0);;", "f", "fun [Foo] I", 0},
      // The package's own declaration hides the native of the same name from then on.
      {"fun early() = itoa 3;; fun itoa(x) = x + 1;; fun late() = [(early) (itoa 3)];;", "late", "fun [] [S I]", 0},
      {"fun g(l) = itoa hd l;;", "g", "fun [[I r1]] S", 0},
      // Locals hide globals only while they are bound.
      {"var x = 1;; fun f() = [(let \"s\" -> x in x) x];;", "f", "fun [] [S I]", 0},
      {"var x = 1;; fun f(p) = let p -> [x _] in x;; fun g() = [(f [\"s\" 2]) x];;", "g", "fun [] [S I]", 0},
      {"var x = \"s\";; fun f(x) = itoa x;;", "f", "fun [I] S", 0},
      {"struct Pt = [px : I, py : S] MkPt;; fun f(p) = [p.py p.px];;", "f", "fun [Pt] [S I]", 0},
      // A type named before its declaration is completed by it.
      {"proto f = fun [Later] I;; typedef Later = L;; fun f(x) = 0;; fun g() = f L;;", "g", "fun [] I", 0},
      {"typeof n = I;; fun f() = n + 1;; var n = 2;;", "f", "fun [] I", 0},
      {"fun f() = later 1;; fun later(x) = x;;", "f", "'later' unknown\n", -6},
      {"var k = 1;; var k = 2;;", "k", ">>> ERROR - check(00): 'k' redefinition error <<<", -2},
      {"typedef A = X | X;;", "X", "23) 'X' already defined error", -2},
      // A constructor is no type: naming it as one makes a weak type, which its name refuses.
      {"typedef A = X;; proto p = fun [X] I;;", "p", ">>> ERROR - proto: Invalid or missing type <<<", -1},
      {"typedef T = A;; typedef T = B;;", "T", "20) type 'T' already defined", -2},
      {"typedef T = A;; var A = 1;;", "A", ">>> ERROR - check(00): 'A' redefinition error <<<", -2},
  };
  for (const Row& r : rows) {
    Outcome shortOne = run(r.text, r.name);
    EXPECT_EQ(shortOne.result, r.expected) << r.text;
    EXPECT_EQ(shortOne.code, r.code) << r.text;
    for (int n : FILLERS) {
      Outcome longOne = run(filler(n) + r.text, r.name);
      EXPECT_EQ(longOne.result, shortOne.result) << n << " " << r.text;
      EXPECT_EQ(longOne.code, shortOne.code) << n << " " << r.text;
      EXPECT_EQ(longOne.log, shortOne.log) << n << " " << r.text;
    }
  }
}

// More weak types in one declaration than the index has room for until the next declaration.
TEST_F(IndexedNames, ManyWeakTypesAtOnce) {
  std::string types;
  for (int i = 0; i < 60; i++) types += " W" + std::to_string(i);
  for (int n : FILLERS) {
    std::string text = filler(n) + "proto p = fun [[" + types + "]] I;; typedef W37 = C37;; fun v() = C37;;";
    EXPECT_EQ(outcome(text, "v"), "fun [] W37") << n;
    EXPECT_EQ(outcome(text + " typedef W37 = D;;", "v"), "20) type 'W37' already defined") << n;
  }
}

// A function's value counts the records it sees, fillers and its own included.
TEST_F(IndexedNames, FunctionsCountTheWholeList) {
  for (int n : FILLERS) {
    ASSERT_EQ(check(filler(n) + "fun a() = 1;; typedef T = X;; proto c = fun [] I;; var v = 0;; fun c() = 3;;"), 0);
    EXPECT_EQ(valueOf("a"), ITOO(n + 1));
    EXPECT_EQ(valueOf("c"), ITOO(n + 5));
  }
}

// Names of earlier packages: hidden by the package, a value by a type of the same name, completed
// by it, and gone once a test undoes the completion, so that a later package declares them again.
TEST_F(IndexedNames, EarlierPackagesThroughALongPackage) {
  ASSERT_EQ(check(filler(40) + "typeof w = Widget;; fun f() = 1;; fun Mk() = 2;;"), 0);
  keepChecked();
  EXPECT_EQ(outcome(filler(40) + "fun f() = \"s\";; fun g() = f;;", "g"), "fun [] S");
  EXPECT_EQ(outcome(filler(40) + "fun g() = f;;", "g"), "fun [] I");
  EXPECT_EQ(outcome(filler(40) + "fun g() = Mk;;", "g"), "fun [] I");
  EXPECT_EQ(outcome(filler(40) + "typedef Mk = A;; typeof t = Mk;; fun g() = Mk;;", "g"), "bad term");
  ASSERT_EQ(check(filler(40) + "typedef Widget = W1;;", true), 0);
  EXPECT_EQ(uncheck(), 0);
  EXPECT_EQ(Msearchtypinpak(&m, environment(), "Widget"), -1);
  EXPECT_EQ(outcome(filler(40) + "typedef Widget = W2;; fun v() = W2;;", "v"), "fun [] Widget");
}

}  // namespace
