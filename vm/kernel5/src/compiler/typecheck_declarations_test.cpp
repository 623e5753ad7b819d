// The first pass over declarations: the records each declaration enters, the log lines, the
// meeting of a definition with its prototype, earlier packages, includes and the test mode.
#include <gtest/gtest.h>

#include <string>

#include "compiler/typecheck_fixture.h"
#include "log.h"
#include "record_sizes.h"
#include "settings.h"

namespace {

// Runs the declaration checker on short package texts and compares what it leaves behind: result
// codes, package records and log lines. A test checks a text through the fixture, then reads type,
// kind and value back by name. Where a declaration depends on an earlier package, keepChecked
// turns the checked package into part of the environment and a second check runs against it. Types
// and messages are compared as exact text, so spacing in the expected strings matters. One further
// fixture repeats the work with enlarged records, and the last test checks a long generated
// package.
class Declarations : public CheckerTest {};

TEST_F(Declarations, MessagesAndTypes) {
  // A row holds a text, a name in it, the expected string and the result. With result 0 the string
  // is the type of the name; with -2 it is the message. In the row for g with prototype "fun [u0]
  // u0", the body x + 1 forces x to I, so unifying turns the stored instance into "fun [I] I".
  // That no longer equals the stored text, and check(03) reports both. The same body shape with
  // f(x) = x passes against "fun [I] I", because there the definition is the more general side.
  const Row rows[] = {
      {"fun f() = 1;;", "f", "fun [] I", 0},
      {"typeof n = I;; var n = 0;;", "n", "I", 0},
      {"proto f = fun [u0] u0;; fun f(x) = x;;", "f", "fun [u0] u0", 0},
      {"proto f = fun [I] I;; fun f(x) = x;;", "f", "fun [I] I", 0},
      {"var v = -3;;", "v", "I", 0},
      {"var v = -.1.5;;", "v", "F", 0},
      {"var w = [1 \"a\" [2.5 'c]];;", "w", "[I S [F I]]", 0},
      {"var l = 1 :: 2 :: nil;;", "l", "[I r1]", 0},
      {"var l = (1 :: nil);;", "l", "[I r1]", 0},
      {"var t = [];;", "t", "[]", 0},
      {"typedef Color = Red | Green;; var c = 1;;", "Green", "fun [] Color", 0},
      {"typedef T = A [I S] | B;;", "A", "fun [[I S]] T", 0},
      {"defcomvar V = I S;;", "V", "fun[S[ I S]] Comm", 0},
      {"fun f(x) = x;; fun g() = f 1;;", "g", "fun [] I", 0},

      {"typeof n = I;; var n = 1.5;;", "n", ">>> ERROR - Type mismatch (detail):\nFound:    I\nExpected: F\n<<<\n", -2},
      {"typeof n = u0;;", "n", "14) invalid type", -2},
      {"typeof n I;;", "n", "13) = expected, found I", -2},
      {"typeof n = I", "n", "15) ;; expected", -2},
      {"typeof n = I;; typeof n = I;;", "n", ">>> ERROR - check(01): 'n' prototype's redefinition error <<<", -2},
      {"proto g = fun [u0] u0;; fun g(x) = x + 1;;", "g",
       ">>> ERROR - check(03): 'g':\nFound: Proto    fun [u0] u0\nExpected: Proto fun [I] I\n<<<\n", -2},
      {"proto g = fun [u0 u1] u0;; fun g(x, y) = if 1 then x else y;;", "g",
       ">>> ERROR - check(03): 'g':\nFound: Proto    fun [u0 u1] u0\nExpected: Proto fun [u0 u0] u0\n<<<\n", -2},
      {"proto h = fun [I] I;; var h = 0;;", "h", ">>> ERROR - check(02): 'h' redefinition error <<<", -2},
      {"proto h = fun [I] I;; fun h(a, b) = 0;;", "h", ">>> ERROR - check(02): 'h' redefinition error <<<", -2},
      {"fun k() = 1;; fun k() = 2;;", "k", ">>> ERROR - check(00): 'k' redefinition error <<<", -2},
      {"var k = 1;; var k = 2;;", "k", ">>> ERROR - check(00): 'k' redefinition error <<<", -2},
      {"proto p x;;", "p", ">>> ERROR - proto: '=' expected, found 'x' <<<", -2},
      {"proto p = fun [u0];;", "p", ">>> ERROR - proto: Invalid or missing type <<<", -2},
      {"proto p = I I;;", "p", ">>> ERROR - proto: ';;' expected <<<", -2},
      {"proto p = I;;", "p", ">>> ERROR - proto: Function type expected <<<", -2},
      {"fun f() = nil;;", "f", ">>> ERROR - check(04): Invalid type <<<", -2},
      {"var v = nil;;", "v", ">>> ERROR - check(04): Invalid type <<<", -2},
      {"fun f(a, a) = a;;", "f", "", -2},
      {"fun f x = 1;;", "f", "7) (arguments) expected", -2},
      {"fun f(1) = 1;;", "f", "5) variable expected", -2},
      {"fun f(a b) = 1;;", "f", "6) , or ) expected", -2},
      {"fun f() 1;;", "f", "8) = expected, found 1", -2},
      {"fun f() = 1", "f", "9) ;; expected", -2},
      {"var v 1;;", "v", "10) = expected, found 1", -2},
      {"var v = 1 + 2;;", "v", "12) ;; expected", -2},
      {"var v = x;;", "v", "term expected", -2},
      {"var v = (1;;", "v", ") expected", -2},
      {"typedef Color = Red;; typedef Color = Blue;;", "Color", "20) type 'Color' already defined", -2},
      {"typedef I = A;;", "A", "20) type 'I' already defined", -2},
      {"typedef T = A | A;;", "A", "23) 'A' already defined error", -2},
      {"typedef T = A [u0];;", "A", "25) invalid type", -2},
      {"typedef T = A I I;;", "A", "26) ;; or | expected", -2},
      {"typedef T A;;", "T", "27) = or ;; expected", -2},
      {"typedef t = A;;", "t", "52) Bad name of type", -2},
      {"struct Sx = [] C;;", "Sx", "33) : expected", -2},
      {"struct s = [x : I] C;;", "s", "58) Bad name of type", -2},
      {"struct Sx [x : I] C;;", "Sx", "29) = expected", -2},
      {"struct Sx = x : I] C;;", "Sx", "30) [ expected", -2},
      {"struct Sx = [x : I, x : I] C;;", "Sx", "32) 'x' already defined error", -2},
      {"struct Sx = [x : u0] C;;", "Sx", "34) invalid type", -2},
      {"struct Sx = [x : I; y : I] C;;", "Sx", "35) ] or , expected", -2},
      {"struct Sx = [x : I] 1;;", "Sx", "36) name of constructor expected", -2},
      {"struct Sx = [x : I] x;;", "Sx", "37) 'x' already defined error", -2},
      {"struct Sx = [x : I] C", "Sx", "38) ;; expected", -2},
      {"struct Pt = [x : I] C;; struct Pt = [y : I] D;;", "Pt", "28) type 'Pt' already defined", -2},
      {"defcom Ping = ping I X;;", "Ping", "43) I or S or ;; expected", -2},
      {"defcom Ping = ping I", "Ping", "42) I or S or ;; expected", -2},
      {"defcom Ping = 1 I;;", "Ping", "41) name of command expected", -2},
      {"defcom Ping ping I;;", "Ping", "40) = expected, found ping", -2},
      {"defcom Ping = ping;; defcom Ping = pong;;", "Ping", "39) 'Ping' already defined error", -2},
      {"defcom 1 = ping;;", "Ping", "54) Bad name of com constructor", -2},
      {"defcomvar V = X;;", "V", "47) I or S or ;; expected", -2},
      {"defcomvar V = I", "V", "46) I or S or ;; expected", -2},
      {"defcomvar V I;;", "V", "45) = expected, found I", -2},
      {"defcomvar V = ;; defcomvar V = ;;", "V", "44) 'V' already defined error", -2},
      {"defcomvar \"v\" = I;;", "V", "56) Bad name of com constructor", -2},
      {"include \"lib.pkg\"", "f", "48) ;; expected, found ", -2},
      {"foo x;;", "foo", "62) unknown foo", -2},
      {"typeof", "n", "49) name of variable expected", -2},
      {"proto", "n", "50) name of function expected", -2},
      {"typedef", "n", "51) name of type expected", -2},
      {"defcom", "n", "53) name of constructor expected", -2},
      {"defcomvar", "n", "55) name of constructor expected", -2},
      {"struct", "n", "57) name of type expected", -2},
      {"var", "n", "59) name of variable expected", -2},
      {"fun", "n", "60) name of function expected", -2},
      {"include", "n", "61) filename of package expected", -2},
      {"typedef T", "T", "21) = or ;; expected", -2},
      {"typedef T = ", "T", "22) name of constructor expected", -2},
      {"typedef T = A", "T", "24) missing element\n", -2},
      {"var v = ", "v", "11) missing element", -2},
  };
  expectOutcomes(rows);
}

// Bytes between or after complete declarations must still form tokens: a stray byte, an unclosed
// string and an unclosed block comment each turn an otherwise valid package into a failure. A line
// comment may end with the text itself, without a newline.
TEST_F(Declarations, LexicalErrorBetweenDeclarationsFails) {
  LogCapture log(0xFFFFFFFFu);
  // The space after \x80 ends the hex escape. Without it the "f" of "fun" would be read as another
  // hex digit.
  EXPECT_EQ(check("fun f() = 1;;\n\x80 fun g() = 2;;"), -2);
  EXPECT_EQ(check("fun f() = 1;; \"open"), -2);
  EXPECT_EQ(check("fun f() = 1;; /* open"), -2);
  EXPECT_EQ(check("fun f() = 1;; // the end"), 0);
}

// The positions are the fixed numbers passed to TCfail and merrlog, not places in the current
// sources, so moving code must not change them. For example "fun f(" fails on the first read in
// TCgetloc and gives 153, while "fun f(a" has a parameter already and gives 168. The "var" rows
// that fail inside a value report from TCreadvt, which reads the values of variables, rather than
// from TCreadp.
TEST_F(Declarations, FailuresLogTheirPosition) {
  const std::pair<const char*, const char*> rows[] = {
      {"foo x;;", "line 976 in compiler/typcheck\n"},
      {"fun k() = 1;; fun k() = 2;;", "line 46 in compiler/typcheck\n"},
      {"typeof n = I;; typeof n = I;;", "line 61 in compiler/typcheck\n"},
      {"proto h = fun [I] I;; var h = 0;;", "line 67 in compiler/typcheck\n"},
      {"proto g = fun [u0] u0;; fun g(x) = x + 1;;", "line 101 in compiler/typcheck\n"},
      {"fun f(a, a) = a;;", "line 162 in compiler/typcheck\n"},
      {"fun f(", "line 153 in compiler/typcheck\n"},
      {"fun f(a", "line 168 in compiler/typcheck\n"},
      {"typeof n = u0;;", "line 270 in compiler/typmisc\n"},
      {"var v = -", "line 78 in compiler/typmagv\n"},
      {"var v = - 1.5;;", "line 81 in compiler/typmagv\n"},
      {"var v = -. 1;;", "line 91 in compiler/typmagv\n"},
      {"var v = [1", "line 41 in compiler/typmagv\n"},
      {"var v = 1 ::", "line 157 in compiler/typmagv\n"},
      {"struct Sx = [x : I] 1;;", "line 599 in compiler/typcheck\n"},
  };
  for (const auto& r : rows) {
    // A new capture for each row keeps a position logged by one row from satisfying the next.
    LogCapture log(0xFFFFFFFFu);
    EXPECT_NE(check(r.first), 0) << r.first;
    EXPECT_TRUE(log.contains(r.second)) << r.first << "\n" << log.text();
  }
}

// A typedef numbers its constructors from 0 in the order written, here Red 0, Green 1 and Blue 2.
// A constructor without an argument has the type of a function of no parameters. The type's own
// record carries no type text and has the value NIL, which is how a complete type differs from a
// weak one.
TEST_F(Declarations, TypedefEntersConstructorsThenTheType) {
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(check("typedef Color = Red | Green | Blue;;"), 0);
  const char* names[] = {"Red", "Green", "Blue"};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(kindOf(names[i]), KIND_CONSTANT_CONSTRUCTOR);
    EXPECT_EQ(valueOf(names[i]), ITOO(i));
    EXPECT_EQ(typeOf(names[i]), "fun [] Color");
  }
  EXPECT_EQ(kindOf("Color"), KIND_TYPE);
  EXPECT_EQ(valueOf("Color"), NIL);
  EXPECT_EQ(typeOf("Color"), "(nil)");
  // Newest first: the type was entered after its constructors.
  EXPECT_EQ(text(MMfetch(&m, OTOP(m.tapeEnd[context() + CTX_PACKAGE_VARS]), VAR_NAME)), "Color");
  EXPECT_TRUE(log.contains("Red : fun [] Color\n"));
  EXPECT_TRUE(log.contains("new type : Color\n"));
}

// List is used inside its own first constructor, before its record is complete. It is therefore
// entered as weak, Cons is typed against it, and the end of the typedef completes it. Completing a
// weak type logs "no more weak" in place of "new type".
TEST_F(Declarations, RecursiveTypedefIsWeakUntilComplete) {
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(check("typedef List = Cons [I List] | Nil;;"), 0);
  const auto lines = log.messages();
  // A line that was not logged gives lines.size(), so the first assertion proves the weak line is
  // present before its order is compared.
  auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
  ASSERT_LT(at("weak type : List\n"), static_cast<long>(lines.size()));
  EXPECT_LT(at("weak type : List\n"), at("Cons : fun [[I List]] List\n"));
  EXPECT_LT(at("Cons : fun [[I List]] List\n"), at("no more weak : List\n"));
  EXPECT_FALSE(log.contains("new type : List\n"));
  EXPECT_EQ(kindOf("Cons"), KIND_CONSTRUCTOR);
  EXPECT_EQ(valueOf("Cons"), ITOO(0));
  EXPECT_EQ(valueOf("Nil"), ITOO(1));
  // The value is NIL again, as for a type that was never weak.
  EXPECT_EQ(valueOf("List"), NIL);
}

// A type name that nothing defines is accepted in "typeof" and entered as weak, marked by the
// value 0. It still takes part in unification: "==" has the signature "fun [u0 u0] I", so
// comparing x with w binds u0 to Window and gives f the type "fun [Window] I".
TEST_F(Declarations, WeakTypeStaysUsableAsAnOpaqueName) {
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(check("typeof w = Window;; fun f(x) = x == w;;"), 0);
  EXPECT_TRUE(log.contains("weak type : Window\n"));
  EXPECT_EQ(valueOf("Window"), ITOO(0));
  EXPECT_EQ(typeOf("f"), "fun [Window] I");
}

// Each field becomes a function from the struct to the field's type, and its value is its index, 0
// for x and 1 for y. The constructor takes one tuple of all fields in that order.
TEST_F(Declarations, StructEntersFieldsConstructorAndType) {
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(check("struct Pt = [x : I, y : F] MkP;;"), 0);
  EXPECT_EQ(typeOf("x"), "fun [Pt] I");
  EXPECT_EQ(valueOf("x"), ITOO(0));
  EXPECT_EQ(kindOf("x"), KIND_FIELD);
  EXPECT_EQ(typeOf("y"), "fun [Pt] F");
  EXPECT_EQ(valueOf("y"), ITOO(1));
  EXPECT_EQ(typeOf("MkP"), "fun[[I F ]] Pt");
  EXPECT_EQ(kindOf("MkP"), KIND_RECORD_CONSTRUCTOR);
  EXPECT_EQ(valueOf("MkP"), NIL);
  EXPECT_EQ(kindOf("Pt"), KIND_TYPE);
  EXPECT_TRUE(log.contains("x : fun [Pt] I\n"));
  EXPECT_TRUE(log.contains("MkP : fun[[I F ]] Pt\n"));
  EXPECT_TRUE(log.contains("new type : Pt\n"));
}

// A "defcom" keeps its command name and argument letters as its value, "ping I S". A "defcomvar"
// has no fixed name, so its value is the letters alone, with their leading space, and its type
// takes an extra S before the argument tuple.
TEST_F(Declarations, CommandsStoreTheirSignature) {
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(check("defcom Ping = ping I S;; defcomvar Any = S I;;"), 0);
  EXPECT_EQ(typeOf("Ping"), "fun[[ I S]] Comm");
  EXPECT_EQ(text(valueOf("Ping")), "ping I S");
  EXPECT_EQ(kindOf("Ping"), KIND_COMMAND);
  EXPECT_EQ(typeOf("Any"), "fun[S[ S I]] Comm");
  EXPECT_EQ(text(valueOf("Any")), " S I");
  EXPECT_EQ(kindOf("Any"), KIND_RUNTIME_COMMAND);
  EXPECT_TRUE(log.contains("Any : fun[S[ S I]] Comm ( S I)\n"));
}

TEST_F(Declarations, FunctionsAndVariablesLogTheirTypes) {
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(check("fun f(x) = x;; var v = 1.5;;"), 0);
  EXPECT_TRUE(log.contains("fun f : fun [u0] u0\n"));
  EXPECT_TRUE(log.contains("var v : F\n"));
  // The kind of a function is its number of parameters; TCendget treats a negative kind as a
  // variable.
  EXPECT_EQ(kindOf("f"), 1);
  EXPECT_EQ(kindOf("v"), KIND_VARIABLE);
  // TCgetvar always passes 0 as the record's value, so this marks v as defined and is not its
  // initial 1.5.
  EXPECT_EQ(valueOf("v"), ITOO(0));
}

// NIL as a value is what lets a later "var" or "fun" complete the record; any other value makes
// TCendget report check(00). The kind of p already holds the 2 parameters of its prototype, and a
// definition with another count fails against it.
TEST_F(Declarations, DeclaredNamesHaveNoValueUntilDefined) {
  ASSERT_EQ(check("typeof n = I;; proto p = fun [I S] I;;"), 0);
  EXPECT_EQ(valueOf("n"), NIL);
  EXPECT_EQ(kindOf("n"), KIND_VARIABLE);
  EXPECT_EQ(valueOf("p"), NIL);
  EXPECT_EQ(kindOf("p"), 2);
}

// A function's value is the number of records its definition sees, its own included.
TEST_F(Declarations, FunctionsRecordTheirVisibleScope) {
  // The records are a, X, T, b, c and v. So a sees 1, b sees 4 because the typedef entered both X
  // and T, and c sees 6: its prototype was the fifth record, but the count is taken when the
  // definition completes it, after v. Completing adds no record of its own.
  ASSERT_EQ(check("fun a() = 1;; typedef T = X;; fun b() = 2;; proto c = fun [] I;; var v = 0;; fun c() = 3;;"), 0);
  EXPECT_EQ(valueOf("a"), ITOO(1));
  EXPECT_EQ(valueOf("b"), ITOO(4));
  EXPECT_EQ(valueOf("c"), ITOO(6));
}

// Three earlier names meet three rules in TCendget. f has a value, so the new f gets its own
// record; p is an undefined prototype, so its old record is completed; n is a variable, which is
// not completed across packages. The type of g shows which records later code finds, with S coming
// from the new f.
TEST_F(Declarations, LaterPackagesHideOrCompleteEarlierOnes) {
  ASSERT_EQ(check("fun f() = 1;; proto p = fun [I] I;; typeof n = I;;"), 0);
  keepChecked();
  ASSERT_EQ(check("fun f() = \"s\";; fun p(x) = x + 1;; var n = 2;; fun g() = [(f) (p 1) n];;"), 0);
  EXPECT_EQ(typeOf("f"), "fun [] S");
  // The prototype of the earlier package is completed there, no record is added here; a variable
  // declared by an earlier package is hidden by a new one.
  EXPECT_EQ(record("p"), -1);
  EXPECT_EQ(typeOf("n"), "I");
  EXPECT_EQ(typeOf("g"), "fun [] [S I I]");
  int32_t earlier = Msearchinpak(&m, environment(), "p");
  ASSERT_GE(earlier, 0);
  // The value counts the records of the package that defines p, not of the one that declared it.
  // Only the new f was there at that point, hence 1.
  EXPECT_EQ(MMfetch(&m, earlier, VAR_VALUE), ITOO(1));
}

// In test mode completeRecord still unifies the definition with its prototype but skips storing
// the value, so p stays undefined. The earlier Widget is completed during the check, and the
// search that finds it before uncheck fails afterwards.
TEST_F(Declarations, TestModeLeavesValuesAndEarlierTypesAlone) {
  ASSERT_EQ(check("typeof w = Widget;; proto p = fun [I] I;;"), 0);
  keepChecked();
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(check("typedef Widget = W1;; fun p(x) = x;;", true), 0);
  EXPECT_TRUE(log.contains("no more weak : Widget\n"));
  int32_t widget = Msearchtypinpak(&m, environment(), "Widget");
  ASSERT_GE(widget, 0);
  EXPECT_EQ(MMfetch(&m, widget, VAR_VALUE), NIL);
  EXPECT_EQ(MMfetch(&m, Msearchinpak(&m, environment(), "p"), VAR_VALUE), NIL);
  EXPECT_EQ(uncheck(), 0);
  EXPECT_EQ(Msearchtypinpak(&m, environment(), "Widget"), -1);
}

// The loader receives only the machine and the context, so the test hands it the slot, and gets
// the file name back, through these two variables.
int32_t includedSlot = 0;
std::string includedName;

// Stands for the package loader: the included environment is the one kept in stack slot `includedSlot`.
int fakeInclude(Mmachine* m, int32_t context) {
  // TCgetinclude pushed the file name, with its quotes removed, just before the call. The loader
  // can leave it there, because TCgetinclude resets the stack pointer afterwards.
  int32_t top = OTOP(MMget(m, 0));
  includedName.assign(MMstartstr(m, top), static_cast<size_t>(MMsizestr(m, top)));
  // TCgetinclude turns any nonzero result into MERR_SYNTAX.
  if (includedName == "missing") return -2;
  m->tapeEnd[context + CTX_ENVIRONMENT] = m->tapeEnd[includedSlot];
  return 0;
}

TEST_F(Declarations, IncludeMakesThePackageVisible) {
  ASSERT_EQ(check("fun inc(x) = x + 1;;"), 0);
  keepChecked("lib");
  m.tapeEnd[spare_] = environment();
  includedSlot = spare_;
  // The next package starts from the natives alone, as a fresh channel would.
  m.tapeEnd[environment_] = MMfetch(&m, OTOP(environment()), ENV_NEXT);
  TCsetIncludeLoader(fakeInclude);
  // Failing here first proves that the environment no longer holds inc, so the success below can
  // only come from the include.
  EXPECT_EQ(outcome("fun g() = inc 1;;", "g"), "'inc' unknown\n");
  EXPECT_EQ(outcome("include \"lib.pkg\";; fun g() = inc 1;;", "g"), "fun [] I");
  EXPECT_EQ(includedName, "lib.pkg");
  // Quotes around the name are optional; they are removed only where present.
  EXPECT_EQ(check("include missing;;"), -2);
  EXPECT_EQ(includedName, "missing");
  // The loader is a static of the checker and would stay set for later tests. With none set, even
  // a well-formed include fails.
  TCsetIncludeLoader(nullptr);
  EXPECT_EQ(check("include \"lib.pkg\";;"), -2);
}

}  // namespace

namespace {

// Developer mode enlarges the records and moves the declaration's slots down by one.
class DeveloperDeclarations : public CheckerTest {
 protected:
  // The sizes must be in place before the base class sets up, and they are restored only after it
  // has torn down, so that one fixture never works with two layouts. Restoring matters because the
  // flag and sizes are shared by all tests in the process.
  void SetUp() override {
    ZELM_DEVELOPER = 1;
    MMsetRecordSizes();
    CheckerTest::SetUp();
  }
  void TearDown() override {
    CheckerTest::TearDown();
    ZELM_DEVELOPER = 0;
    MMsetRecordSizes();
  }
};

TEST_F(DeveloperDeclarations, ChecksWithTheLargerContext) {
  ASSERT_EQ(PKGNAM, -6);
  int32_t firstId = varID;
  // The records are A, B, T, p and g, and each takes the next identifier. Defining p reuses its
  // prototype's record, so p sees 4 records and g is the fifth, with firstId + 4.
  ASSERT_EQ(check("typedef T = A | B I;; proto p = fun [I] I;; fun p(x) = x;; fun g(y) = match y with (A -> p 1) | "
                  "(B n -> g A);;"),
            0)
      << message();
  EXPECT_EQ(typeOf("g"), "fun [T] I");
  EXPECT_EQ(typeOf("p"), "fun [I] I");
  EXPECT_EQ(valueOf("p"), ITOO(4));
  EXPECT_EQ(MMfetch(&m, record("A"), VAR_ID), ITOO(firstId));
  EXPECT_EQ(MMfetch(&m, record("g"), VAR_ID), ITOO(firstId + 4));
}

// A package of a few thousand lines: every function calls the one before it. Collecting on every
// allocation makes each line cost a collection, so that run checks a shorter package.
TEST_F(Declarations, LargePackage) {
  const int functions = gcEveryAllocation() ? 60 : 1500;
  std::string text = "typedef Shape = Circle F | Square F | Dot;;\nstruct Pt = [px : F, py : F] MkPt;;\n";
  text += "fun f0(s, n) = match s with (Circle r -> r *. r) | (Square a -> a) | (_ -> itof n);;\n";
  for (int i = 1; i < functions; i++) {
    text += "fun f" + std::to_string(i) + "(s, n) =\n  let MkPt [1.0 2.0] -> p in if n > 0 then (f" + std::to_string(i - 1) +
            " s (n - 1)) +. p.px else p.py;;\n";
  }
  ASSERT_EQ(check(text), 0) << message();
  const std::string last = "f" + std::to_string(functions - 1);
  EXPECT_EQ(typeOf(last.c_str()), "fun [Shape I] F");
  // The typedef enters 3 constructors and its type, the struct 2 fields, a constructor and its
  // type, which makes 8 records before f0. With 1500 functions the last one sees 1508, with 60 it
  // sees 68.
  EXPECT_EQ(valueOf(last.c_str()), ITOO(8 + functions));
}

}  // namespace
