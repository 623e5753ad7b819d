// Types the first pass infers for function bodies: operator levels, calls by juxtaposition, names,
// selectors, special forms and patterns, with the messages of the constructs that fail.
#include <gtest/gtest.h>

#include <string>

#include "compiler/typecheck_fixture.h"
#include "plugin_loader.h"

namespace {

// Feeds small package texts to the checker and compares what comes back: the type text stored for
// one name when the check succeeds, the analyser's message when it fails, and the return code.
// Tables hold the cases and a loop runs each table. The fixture's check() builds a new analyser
// and resets the machine stack for each text, so a row does not depend on the rows before it.
// Position tests also capture the log, because the place of a failure is written there and not
// into the message. The last tests generate texts too long to write by hand, to reach the size
// limits and the nesting bound.
const char MISMATCH_I_S[] = ">>> ERROR - Type mismatch (detail):\nFound:    [I S]\nExpected: [I I]\n<<<\n";

// Adds nothing to the fixture but its own test group. Its SetUp supplies the environment the texts
// rely on: without it tl, hd, itoa and pi would be unknown names.
class Expressions : public CheckerTest {};

// A plugin that started without registering its packages (the engine without a display) is told
// from one not started, whose line the report names.
TEST_F(Expressions, ANameOfAPluginThatDidNotStartSaysSo) {
  // The CheckerTest code never touches this set, so the entry added here has to be taken out again
  // by the test itself.
  loadedPlugins.insert("kq7engine");
  int code = 0;
  // The check fails, so outcome() returns the message and the name "f" is not looked up. The text
  // is compared whole, including its final newline.
  EXPECT_EQ(outcome("fun f() = KQ7SceneDelete nil;;", "f", &code),
            "KQ7SceneDelete belongs to package KQ7Scene.pkg of plugin kq7engine, which did not start (the lines "
            "of its start say why)\n");
  // This is the code a plain unknown name gives too, as the 'zz' rows below show, so only the
  // message tells the two cases apart.
  EXPECT_EQ(code, -6);
  // EXPECT_ checks do not leave the test when they fail, so this line still runs. An ASSERT_ above
  // it could skip it and leave the plugin marked as loaded.
  loadedPlugins.erase("kq7engine");
}

TEST_F(Expressions, TypesOfBodies) {
  // A text may hold several declarations, so each row names the one whose type is compared. When
  // the code is not 0 the name goes unused and the third column is the message. The codes are -2
  // for syntax errors and type mismatches, and -6 for unknown names and for @ on something that is
  // not a function.
  const Row rows[] = {
      {"fun f() = 1 - 2 - 3;;", "f", "fun [] I", 0},
      {"fun f() = 2 * 3 + 4;;", "f", "fun [] I", 0},
      {"fun f() = !0 == 1;;", "f", "fun [] I", 0},
      // «!x == 1.0» is «!(x == 1.0)»: with «(!x) == 1.0» an integer would meet a float.
      {"fun f(x) = !x == 1.0;;", "f", "fun [F] I", 0},
      {"fun f(a, b) = a + b;; fun g(a) = f a (-1);;", "g", "fun [I] I", 0},
      {"fun f(a, b) = (a; b;);;", "f", "fun [u0 u1] u1", 0},
      {"fun f(a, b) = {a; b;};;", "f", "fun [u0 u1] u1", 0},
      {"fun f(c, x, y) = if c then x; y;;", "f", "fun [I u0 u1] u1", 0},
      {"fun f(c, x) = if c then x else 1.5;;", "f", "fun [I F] F", 0},
      {"fun f(x) = x == nil;;", "f", "fun [u0] I", 0},
      {"fun f(l) = let l -> [h t] in h;;", "f", "fun [[u0 u1]] u0", 0},
      {"fun f(p) = let p -> [a _] in a;;", "f", "fun [[u0 u1]] u0", 0},
      {"fun f(x) = (let 1 -> x in x); x;;", "f", "fun [u0] u0", 0},
      {"fun f(p) = let p -> [a b] in let a -> c in b;;", "f", "fun [[u0 u1]] u1", 0},
      {"fun len(l) = if l == nil then 0 else 1 + len tl l;;", "len", "fun [[u0 r1]] I", 0},
      {"fun f(t) = t.0;;", "f", "fun [tab u0] u0", 0},
      {"fun f(t) = t.0.1;;", "f", "fun [tab tab u0] u0", 0},
      {"fun f(t, i) = t.i.1;;", "f", "fun [tab u0 tab I] u0", 0},
      {"fun f(t, i) = t.(i).1;;", "f", "fun [tab tab u0 I] u0", 0},
      {"struct Pt = [x : I] MkP;; fun g(p) = p.x;;", "g", "fun [Pt] I", 0},
      {"struct Pt = [x : I, y : F] MkP;; fun f() = MkP [1 2.0];;", "f", "fun [] Pt", 0},
      {"struct Pt = [x : I] MkP;; fun g(x) = x.0;;", "g", "fun [tab u0] u0", 0},
      // A local hides the field of the same name: the selector is an index.
      {"struct Pt = [x : I] MkP;; fun g(p, x) = p.x;;", "g", "fun [tab u0 I] u0", 0},
      {"fun f(x) = set x += 1.5;;", "f", "fun [F] F", 0},
      {"fun f(t) = set t.2 += 1;;", "f", "fun [tab I] I", 0},
      {"struct Pt = [x : I] MkP;; fun f(p) = set p.x = 3;;", "f", "fun [Pt] I", 0},
      {"var v = 0;; fun f() = set v = 2;;", "f", "fun [] I", 0},
      {"fun f() = 1 :: 2 :: nil;;", "f", "fun [] [I r1]", 0},
      {"fun f() = ['a \"s\" 1.5 []];;", "f", "fun [] [I S F []]", 0},
      {"fun f(x) = ++x;;", "f", "fun [I] I", 0},
      {"fun f(x) = ++.x;;", "f", "fun [F] F", 0},
      {"fun f(x) = **. x;;", "f", "fun [F] F", 0},
      {"fun f(x) = - - x;;", "f", "fun [I] I", 0},
      {"fun f(x) = -. x;;", "f", "fun [F] F", 0},
      {"fun f(x) = ~x & 3 | x ^ 1 << 2 >> 1;;", "f", "fun [I] I", 0},
      {"fun f(x) = x *. 2.0 /. 1.0 -. 3.0;;", "f", "fun [F] F", 0},
      {"fun f(x, y) = x <=. y && x != y || !1;;", "f", "fun [F F] I", 0},
      {"fun f(x) = mktab 3 x;;", "f", "fun [u0] tab u0", 0},
      {"fun f(x) = itoa x;;", "f", "fun [I] S", 0},
      {"fun f() = pi;;", "f", "fun [] F", 0},
      {"fun f() = @itoa;;", "f", "fun [] fun [I] S", 0},
      {"fun f(a, b) = a + b;; fun g() = exec @f with [1 2];;", "g", "fun [] I", 0},
      {"fun f(x) = while x do 1.5;;", "f", "fun [I] F", 0},
      {"fun f(x) = do x while x;;", "f", "fun [I] I", 0},
      {"fun f(x) = for x = 0, x < 10, x + 1 : \"a\";;", "f", "fun [I] S", 0},
      {"fun f(t) = mutate t <- [_ 1];;", "f", "fun [[u0 I]] [u0 I]", 0},
      {"fun f(x) = cases x : case 1 : 1.5; break case 2 : 2.5; default : 0.5; endcases;;", "f", "fun [I] F", 0},
      {"fun f(x) = cases x : endcases;;", "f", ">>> ERROR - check(04): Invalid type <<<", -2},
      {"typedef Color = Red | Green | Blue;; fun f(c) = match c with (Red -> 1) | (_ -> 0);;", "f", "fun [Color] I", 0},
      {"typedef T = A I | B;; fun f(v) = match v with (A x -> x) | (B -> 0);;", "f", "fun [T] I", 0},
      {"defcom Ping = ping I S;; fun f() = Ping [1 \"a\"];;", "f", "fun [] Comm", 0},
      {"defcomvar V = I;; fun f() = V \"name\" [1];;", "f", "fun [] Comm", 0},
      {"proto p = fun [u0] u0;; fun f() = [(p 1) (p \"a\")];;", "f", "fun [] [I S]", 0},
      // Package-level names are polymorphic, locals are not.
      {"fun id(x) = x;; fun g() = [(id 1) (id \"a\") (hd 1 :: nil) (hd \"b\" :: nil)];;", "g", "fun [] [I S I S]", 0},
      {"fun g(f) = [(f 1) (f \"a\")];;", "g", ") expected", -2},
      {"fun g(f) = [(exec f with [1]) (exec f with [\"a\"])];;", "g",
       ">>> ERROR - Type mismatch (detail):\nFound:    [fun [I] u0 [S]]\nExpected: [fun [I] u0 [I]]\n<<<\n", -2},

      {"fun f(a, b) = a + b;; fun g(a) = f a -1;;", "g", "term expected", -2},
      {"fun f(a) = a; ;;", "f", "term expected", -2},
      {"fun f(c, x) = if c then x);;", "f", "TC > else expected", -2},
      {"fun f(c, x) = if c then x;;", "f", "TC > else expected", -2},
      {"typedef T = A I | B;; fun f(v) = match v with (A x -> x) | (_ -> 0) | (B -> 1);;", "f", "unreachable code", -2},
      {"typedef Color = Red | Blue;; fun f(c) = match c with (Red -> 1) | (_ -> 0) | (Blue -> 2);;", "f",
       "unreachable code", -2},
      {"fun f() = 1 + \"a\";;", "f", MISMATCH_I_S, -2},
      {"fun g(x) = (g 1) + (g 1.5);;", "g", ">>> ERROR - Type mismatch (detail):\nFound:    [F]\nExpected: [I]\n<<<\n", -2},
      {"fun f(x) = x < 1.0;;", "f", ">>> ERROR - Type mismatch (detail):\nFound:    [I F]\nExpected: [I I]\n<<<\n", -2},
      {"fun f(a, b) = a + b;; fun g() = exec f with [1 2];;", "g", "'with' unknown\n", -6},
      {"fun f() = zz;;", "f", "'zz' unknown\n", -6},
      // The names a pattern bound are gone after its form, also after patterns nested in its body.
      {"fun f(p) = (let p -> [a b] in let a -> c in b); a;;", "f", "'a' unknown\n", -6},
      {"typedef T = A I;; fun f(v) = (match v with (A x -> x)); x;;", "f", "'x' unknown\n", -6},
      {"fun f() = @zz;;", "f", "'zz' unknown\n", -6},
      {"typedef Color = Red;; fun f() = @Color;;", "f", "'Color' not a function\n", -6},
      {"var v = 1;; fun f() = @v;;", "f", "'v' not a function\n", -6},
      {"fun g() = 0;; fun f() = set g = 1;;", "f", "TC > Only a variable after set, all other object is forbidden here", -2},
      {"fun f() = set zz = 1;;", "f", "TC > Only a variable after set, all other object is forbidden here", -6},
      {"fun f() = set 1 = 1;;", "f", "TC > variable expected after 'set'", -2},
      {"fun f(x) = set x := 1;;", "f", "TC > bad operator. Only =, +=, -=, *=, /=, +=., -=., *=., /=. are supported", -2},
      {"struct Pt = [x : I] MkP;; fun f() = Pt;;", "f", "bad term", -2},
      {"struct Pt = [x : I] MkP;; fun f() = x;;", "f", "bad term", -2},
      {"fun f() = );;", "f", "term expected", -2},
      {"fun f() = (1;;", "f", ") expected", -2},
      {"fun f() = {1;;", "f", "} expected", -2},
      {"fun f(x) = if x 1 else 2;;", "f", "TC > then expected", -2},
      {"fun f(x) = while x 1;;", "f", "do expected", -2},
      {"fun f(x) = do x x;;", "f", "TC > do ... while : while expected", -2},
      {"fun f(x) = let x in x;;", "f", "-> expected", -2},
      {"fun f(x) = let x -> 1 in x;;", "f", "element expected", -2},
      {"fun f(x) = let x -> y y;;", "f", "in expected", -2},
      {"fun f(x) = match x (A -> 1);;", "f", "with expected", -2},
      {"fun f(x) = match x with A -> 1;;", "f", "( expected", -2},
      {"fun f(x) = match x with (x -> 1);;", "f", "constructor expected", -2},
      {"typedef T = A;; fun f(x) = match x with (A 1);;", "f", "-> expected", -2},
      {"typedef T = A;; fun f(x) = match x with (A -> 1;;", "f", ") expected", -2},
      {"fun f(x) = mutate x [1];;", "f", "<- expected", -2},
      {"fun f(x) = mutate x <- 1;;", "f", "[ expected", -2},
      {"fun f(x) = exec x [1];;", "f", "with expected", -2},
      {"fun f(x) = for x 0;;", "f", "TC > = expected after the variable name", -2},
      {"fun f(x) = for x = 0 x;;", "f", "TC > , expected after condition", -2},
      {"fun f(x) = for x = 0, x x;;", "f", "TC > , expected after condition", -2},
      {"fun f(x) = for x = 0, x, x x;;", "f", "TC > : expected after the the 'for' definition", -2},
      {"fun f(x) = cases x case;;", "f", "TC > : expected after cases", -2},
      {"fun f(x) = cases x : case 1 2;;", "f", "TC > : expected after case expression", -2},
      {"fun f(x) = cases x : case 1 : 2 endcases;;", "f", "TC > ; expected to the end of the case block", -2},
      {"fun f(x) = cases x : default 2;;", "f", "TC > : expected after default", -2},
      {"fun f(x) = cases x : default : 2 endcases;;", "f", "TC > ; expected to the end of the default block", -2},
      {"fun f(x) = cases x : case 1 : 2; x;;", "f", "TC > endcases expected to the cases end", -2},
      {"fun f(x) = itoa 1.5;;", "f", ">>> ERROR - Type mismatch (detail):\nFound:    [F]\nExpected: [I]\n<<<\n", -2},
  };
  // A wrong row prints its package text and the loop goes on, so one run shows each row that
  // broke. The array length is deduced, so a new row needs no count to be updated.
  expectOutcomes(rows);
}

// The end of the text inside a construct: the message and the compiler position of that construct.
TEST_F(Expressions, TextEndingInsideAConstruct) {
  // Ties a text cut off inside a construct to two separate outputs: the message kept in the
  // analyser and the position written to the log.
  struct End {
    // Has no closing ";;", so the reader runs out of text inside the last construct.
    const char* text;
    // Compared whole. It is empty where the failure sets no message, as after "if x then 1", where
    // TCreadif calls merrlog itself instead of TCfail.
    const char* message;
    // Searched for inside the log, so other lines may stand around it. For the special forms the
    // number is a literal argument in the checker's code: moving that code keeps the row valid,
    // changing the literal breaks it.
    const char* position;
  };
  // For example, "for x = 0," lets TCreadfor read the variable, the "=", the 0 and the comma; it
  // then finds no condition and fails with position 463.
  const End rows[] = {
      {"fun f() = [1", "missing element", "line 38 in compiler/typmag2\n"},
      {"fun f() = @", "", "line 57 in compiler/typmag2\n"},
      {"fun f() = -", "missing element", "line 173 in compiler/typmag2\n"},
      {"fun f() = 1 &", "expression expected", "line 210 in compiler/typmag2\n"},
      {"fun f() = 1 *", "expression expected", "line 247 in compiler/typmag2\n"},
      {"fun f() = 1 +", "expression expected", "line 289 in compiler/typmag2\n"},
      {"fun f() = 1 ==", "expression expected", "line 334 in compiler/typmag2\n"},
      {"fun f() = !", "missing element", "line 368 in compiler/typmag2\n"},
      {"fun f(x) = ++", "missing element", "line 396 in compiler/typmag2\n"},
      {"fun f(x) = ++.", "missing element", "line 404 in compiler/typmag2\n"},
      {"fun f() = 1 &&", "expression expected", "line 454 in compiler/typmag2\n"},
      {"fun f() = 1 ::", "expression expected", "line 487 in compiler/typmag2\n"},
      {"fun f() =", "", "line 506 in compiler/typmag2\n"},
      {"fun f() = 1;", "", "line 517 in compiler/typmag2\n"},
      {"fun f(t) = t.", "expression expected", "line 61 in compiler/typmagm\n"},
      {"fun f(x) = cases", "TC > missing cases expression", "line 290 in compiler/typmagm\n"},
      {"fun f(x) = cases x :", "TC > : missing case expression", "line 321 in compiler/typmagm\n"},
      {"fun f(x) = cases x : case", "TC > missing case expression", "line 212 in compiler/typmagm\n"},
      {"fun f(x) = cases x : case 1 :", "TC > missing case body", "line 228 in compiler/typmagm\n"},
      {"fun f(x) = cases x : case 1 : 2; break", "TC > other 'case', 'default' or 'endcases' expected",
       "line 245 in compiler/typmagm\n"},
      {"fun f(x) = cases x : default :", "TC > missing body after default:", "line 343 in compiler/typmagm\n"},
      {"fun f(x) = for", "TC > missing a variable name to initialize", "line 430 in compiler/typmagm\n"},
      {"fun f(x) = for x =", "TC > missing a variable value to initialize", "line 445 in compiler/typmagm\n"},
      {"fun f(x) = for x = 0,", "TC > missing the condition", "line 463 in compiler/typmagm\n"},
      {"fun f(x) = for x = 0, 1,", "TC > missing the update value", "line 481 in compiler/typmagm\n"},
      {"fun f(x) = for x = 0, 1, 2 :", "TC > missing statment", "line 499 in compiler/typmagm\n"},
      {"fun f(x) = do", "TC > do ... while : missing body", "line 533 in compiler/typmagm\n"},
      {"fun f(x) = do x while", "TC > do ... while : missing condition", "line 548 in compiler/typmagm\n"},
      {"fun f(x) = set", "TC > variable expected after 'set'", "line 580 in compiler/typmagm\n"},
      {"fun f(x) = set x",
       "TC > an operator is expected after the variable : =, +=, -=, *=, /=, +=., -=., *=., /=.",
       "line 595 in compiler/typmagm\n"},
      {"fun f(x) = set x =", "TC > missing expression after the operator", "line 608 in compiler/typmagm\n"},
      {"fun f(x) = if", "TC > missing condition", "line 635 in compiler/typmagm\n"},
      {"fun f(x) = if x then", "TC > missing True condition", "line 646 in compiler/typmagm\n"},
      {"fun f(x) = if x then 1", "", "line 662 in compiler/typmagm\n"},
      {"fun f(x) = if x then 1 else", "TC > missing False condition", "line 674 in compiler/typmagm\n"},
      {"fun f(x) = while", "missing expression", "line 702 in compiler/typmagm\n"},
      {"fun f(x) = while x do", "missing expression", "line 713 in compiler/typmagm\n"},
      {"fun f(x) = let x -> [a", "missing element", "line 740 in compiler/typmagm\n"},
      {"fun f(x) = let", "missing expression", "line 780 in compiler/typmagm\n"},
      {"fun f(x) = let x ->", "missing element", "line 792 in compiler/typmagm\n"},
      {"fun f(x) = let x -> y in", "missing expression", "line 805 in compiler/typmagm\n"},
      {"fun f(x) = match", "missing expression", "line 827 in compiler/typmagm\n"},
      {"fun f(x) = match x with (", "missing constructor", "line 848 in compiler/typmagm\n"},
      {"typedef T = A I;; fun f(x) = match x with (A", "missing element", "line 871 in compiler/typmagm\n"},
      {"fun f(x) = match x with (_ ->", "missing expression", "line 893 in compiler/typmagm\n"},
      {"fun f(x) = match x with (_ -> 1)", "; or ;; or | expected", "line 906 in compiler/typmagm\n"},
      {"fun f(x) = mutate", "missing expression", "line 941 in compiler/typmagm\n"},
      {"fun f(x) = mutate x <- [1", "] or element expected", "line 964 in compiler/typmagm\n"},
      {"fun f(x) = f", "expression expected", "line 996 in compiler/typmagm\n"},
      {"fun f(x) = itoa", "expression expected", "line 1042 in compiler/typmagm\n"},
      {"fun f(x) = exec", "missing function", "line 1078 in compiler/typmagm\n"},
      {"fun f(x) = exec x with", "missing arguments", "line 1089 in compiler/typmagm\n"},
  };
  for (const End& r : rows) {
    // Declared inside the loop so that each row has a capture of its own. With a shared one, a
    // position logged by an earlier row could satisfy a later row.
    LogCapture log(0xFFFFFFFFu);
    // Running out of text gives the syntax code in each of these rows, which is why End has no
    // field for the code.
    EXPECT_EQ(check(r.text), -2) << r.text;
    // The analyser was made anew for this row, so the message cannot be left over from the row
    // before.
    EXPECT_EQ(message(), r.message) << r.text;
    // The captured text is printed as well, since a missing position is easiest to explain by the
    // one that was logged instead.
    EXPECT_TRUE(log.contains(r.position)) << r.text << "\n" << log.text();
  }
}

// Covers failures at a wrong token or type rather than at the end of the text, which leave by
// other exits: "if c then x)" logs 669, while the same form cut off after its first branch logs
// 662.
TEST_F(Expressions, FailuresLogTheirPosition) {
  // The first of each pair is the package text, the second its position. There is no message here
  // because this test does not compare it.
  const std::pair<const char*, const char*> rows[] = {
      {"fun f() = );;", "line 155 in compiler/typmag2\n"},
      {"fun f(c, x) = if c then x);;", "line 669 in compiler/typmagm\n"},
      {"fun f() = (1;;", "line 135 in compiler/typmag2\n"},
      {"fun f() = {1;;", "line 145 in compiler/typmag2\n"},
      {"typedef T = A;; fun f(x) = match x with (_ -> 1) | (A -> 2);;", "line 912 in compiler/typmagm\n"},
      {"fun f() = 1 + \"a\";;", "line 457 in compiler/typmisc\n"},
  };
  for (const auto& r : rows) {
    LogCapture log(0xFFFFFFFFu);
    // Any nonzero code passes: this test is about the position, and the exact codes of such
    // failures are compared in TypesOfBodies.
    EXPECT_NE(check(r.first), 0) << r.first;
    EXPECT_TRUE(log.contains(r.second)) << r.first << "\n" << log.text();
  }
}

// casesWith(2) gives "fun f(x) = cases x : case 0 : 0; case 1 : 1; endcases;;". There is no
// default clause, so TCreadcases puts the type of nil in its place.
std::string casesWith(int clauses) {
  std::string text = "fun f(x) = cases x :";
  for (int i = 0; i < clauses; i++) text += " case " + std::to_string(i) + " : " + std::to_string(i) + ";";
  return text + " endcases;;";
}

// matchWith(2) gives a match with the branches (A -> 0) | (A -> 1). Naming the constructor A again
// is accepted, unlike a branch that follows "_".
std::string matchWith(int branches) {
  std::string text = "typedef T = A;; fun f(x) = match x with (A -> 0)";
  // Starts at 1 because the opening text already holds branch 0, so the argument is the exact
  // number of branches.
  for (int i = 1; i < branches; i++) text += " | (A -> " + std::to_string(i) + ")";
  return text + ";;";
}

// Tests each limit from both sides, the largest count that passes and the first that fails, so
// that a shift by one in either direction shows.
TEST_F(Expressions, SignatureBuffersAreBounded) {
  // The signature is "fun [I" (6 characters), " u0" for each clause (3) and " u0] u0" (7). With
  // 336 clauses that is 6 + 1008 + 7 = 1021, which fits 1024 bytes with its terminator; with 337
  // it is 1024, and the terminator no longer fits.
  EXPECT_EQ(check(casesWith(336)), 0);
  EXPECT_EQ(typeOf("f"), "fun [I] I");
  a_->message[0] = 0;
  // This is MERR_INDEX, returned as soon as the clause counter reaches 337.
  EXPECT_EQ(check(casesWith(337)), -9);
  // That return does not go through TCfail, so the caller gets a code with no text to show.
  EXPECT_EQ(message(), "");
  // The limit for match is half that for cases, 168 against 336, so neither count can stand for
  // the other.
  EXPECT_EQ(check(matchWith(168)), 0);
  EXPECT_EQ(typeOf("f"), "fun [T] I");
  EXPECT_EQ(check(matchWith(169)), -9);
}

// Nesting this deep would use up the call stack if the recursive reading had no bound. The check
// has to come back with an ordinary error code instead, whichever construct does the nesting.
TEST_F(Expressions, DeepNestingFailsWithoutExhaustingTheStack) {
  LogCapture log(0xFFFFFFFFu);
  const int depth = 200000;
  // The parentheses balance and enclose a valid term, so depth alone is the reason for the
  // failure.
  EXPECT_EQ(check("fun f() = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";;"), -2);
  // Asked before the next text is checked, so the line can only come from the parentheses. The two
  // cases after it compare only the code.
  EXPECT_TRUE(log.contains("(!) Expression nested too deeply\n"));
  // Prefix operators nest without any closing character, so a bound that counted only brackets
  // would miss them.
  EXPECT_EQ(check("fun f() = " + std::string(depth, '-') + "1;;"), -2);
  // Tuple patterns fail at a position of their own (740, against 38 for a tuple expression), so
  // they are read separately and need the bound as well.
  EXPECT_EQ(check("fun f(x) = let x -> " + std::string(depth, '[') + "a" + std::string(depth, ']') + " in 1;;"), -2);
  std::string list = "fun f() = ";
  // The opposite case: a long list is ordinary input, so the nesting bound must leave room for
  // 2000 uses of "::", although they group to the right.
  for (int i = 0; i < 2000; i++) list += "1 :: ";
  EXPECT_EQ(check(list + "nil;;"), 0);
  // The same type as for 1 :: 2 :: nil, because the tail of each cell folds into r1 and the type
  // does not grow with the list.
  EXPECT_EQ(typeOf("f"), "fun [] [I r1]");
}

}  // namespace
