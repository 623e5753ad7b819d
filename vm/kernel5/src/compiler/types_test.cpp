// Type texts read into graphs and printed back in normal form, their errors, weak types, and
// unification of (cyclic) graphs with its partial undo and mismatch message.
#include "compiler/types.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/source_reader.h"
#include "compiler/type_nodes.h"
#include "string_values.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"

namespace {

// Exercises the type reader, printer and unifier on a real machine, mostly by reading texts into
// graphs on the machine stack and comparing what is printed back. The stack is the shared state:
// the last graph read is at MMget 0 and the one before at 1, and tests pull or reset what they no
// longer need. Failures are checked by return code, by the position logged, and for unification by
// the message left in the Manlyz. Graphs that no text can express are built by hand with node.
class Types : public MachineTest {
 protected:
  // Reads a type text; the graph is left on top of the stack.
  int read(const std::string& text) {
    EXPECT_EQ(Mpushstring(&m, text.c_str()), 0);
    return TPtypgraph(&m);
  }
  std::string print(int32_t node) {
    EXPECT_EQ(TPprintGraph(&m, node), 0);
    // TPres is one shared buffer that the next print overwrites; the conversion to std::string
    // takes a copy.
    return TPres;
  }
  std::string normalise(const std::string& text) {
    if (read(text) != 0) return "(unreadable)";
    std::string out = print(MMget(&m, 0));
    MMpull(&m);
    return out;
  }
  // A node {NIL, name, the n words on top}, replacing them.
  int32_t node(const char* name, int32_t n) {
    // With the name pushed last, the n words lie at 1 to n, the first pushed being deepest. For n
    // = 2, child 0 comes from MMget 2 and child 1 from MMget 1.
    Mpushstring(&m, name);
    int32_t b = MMmalloc(&m, 2 + n, TYPETAB);
    MMstore(&m, b, 0, NIL);
    MMstore(&m, b, 1, MMget(&m, 0));
    for (int32_t i = 0; i < n; i++) MMstore(&m, b, 2 + i, MMget(&m, n - i));
    // The stack grows towards lower positions, so adding n + 1 drops the name and the n words at
    // once.
    m.pp += n + 1;
    MMpush(&m, PTOO(b));
    return PTOO(b);
  }
  std::unique_ptr<Manlyz> a = std::make_unique<Manlyz>();
};

// Variables are renumbered in order of first appearance, so "u5 u3" becomes "u0 u1". rN counts
// enclosing types outwards from 1: in "[I [S r2]]" it means the outer tuple. Reading stops after
// one complete type, which is why "extra" vanishes.
TEST_F(Types, PrintsInNormalForm) {
  const std::pair<const char*, const char*> rows[] = {
      {"fun [I I] I", "fun [I I] I"},
      {"fun [u5 u3] u5", "fun [u0 u1] u0"},
      {"fun [u0 [u0 r1]] [u0 r1]", "fun [u0 [u0 r1]] [u0 r1]"},
      {"[S r1]", "[S r1]"},
      {"[I [S r2]]", "[I [S r2]]"},
      {"tab [S I]", "tab [S I]"},
      {"[]", "[]"},
      {"fun [fun u0 u1 u0] u1", "fun [fun u0 u1 u0] u1"},
      {"fun [fun [u0] u1 u0] fun [] u1", "fun [fun [u0] u1 u0] fun [] u1"},
      {"fun [u0] fun [u1] u0", "fun [u0] fun [u1] u0"},
      {"fun [F] F extra", "fun [F] F"},
      {"fun [ua Chn] tab ua", "fun [u0 Chn] tab u0"},
  };
  for (const auto& r : rows) EXPECT_EQ(normalise(r.first), r.second) << r.first;
}

// The number is the position expected in the log, 0 meaning that the text is accepted. 214 is for
// a variable that no function argument introduces, 259 for a tuple left open, and 152 for a
// back-reference reaching past its enclosing types.
TEST_F(Types, ReadErrorsLogTheirPosition) {
  const std::pair<std::string, int> rows[] = {
      {"", 197},          {"tab", 197},       {"fun [I]", 197},  {"ux", 208},      {"u", 208},
      {"u0", 214},        {"[u0 I]", 214},    {"tab u0", 214},   {"fun [] u0", 214}, {"rz", 224},
      {"fun", 235},       {"[I", 259},        {"fun [u0", 259},  {"x", 270},       {"fun [1] I", 270},
      {"[r2]", 152},      {"r1", 0},
  };
  for (const auto& r : rows) {
    LogCapture log(0);
    int32_t pp = MMgetPP(&m);
    int k = read(r.first);
    if (r.second == 0) {
      // A lone back-reference has no enclosing type: read as a leaf it is never resolved.
      EXPECT_EQ(k, 0) << r.first;
      m.pp = pp;
      continue;
    }
    EXPECT_EQ(k, -2) << r.first;
    // One word below the position before read, because read pushed the text and a failure leaves
    // it there; the pull at the end of the loop removes it.
    EXPECT_EQ(MMgetPP(&m), pp - 1) << r.first << ": the text stays";
    EXPECT_EQ(log.messages().back(), "line " + std::to_string(r.second) + " in compiler/typmisc\n") << r.first;
    MMpull(&m);
  }
}

TEST_F(Types, TextLengthLimit) {
  // 4092 blanks and two brackets make 4094 characters, the longest text accepted; one more gives
  // -3.
  std::string fits = "[" + std::string(4092, ' ') + "]";
  EXPECT_EQ(normalise(fits), "[]");
  std::string longer = "[" + std::string(4093, ' ') + "]";
  EXPECT_EQ(read(longer), -3);
}

TEST_F(Types, PackageTypesAreNestedWithinBounds) {
  for (int i = 0; i < 4; i++) ASSERT_EQ(MMpush(&m, NIL), 0);
  // The position before the four pushes, from which the context slots are addressed.
  int32_t context = MMgetPP(&m) + 4;
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  ASSERT_EQ(VRK_MopenpackS(a.get(), deep.c_str()), 0);
  LogCapture log(0);
  int32_t pp = MMgetPP(&m);
  EXPECT_EQ(TPtypgraphanlz(&m, a.get(), context), -2);
  EXPECT_EQ(MMgetPP(&m), pp);
  // Exactly two messages: the depth error is logged once, not again for the levels being left.
  std::vector<std::string> expected = {"(!) Type nested deeper than 1024 levels\n", "line 270 in compiler/typmisc\n"};
  EXPECT_EQ(log.messages(), expected);
}

TEST_F(Types, EveryReadHasFreshVariables) {
  ASSERT_EQ(read("fun [u0 u1] u0"), 0);
  ASSERT_EQ(read("fun [u0 u1] u0"), 0);
  // Child 0 of the function is its argument tuple, whose child 0 is the first argument.
  int32_t first = TPchild(&m, TPchild(&m, MMget(&m, 1), 0), 0);
  int32_t second = TPchild(&m, TPchild(&m, MMget(&m, 0), 0), 0);
  EXPECT_STRNE(TPnodeName(&m, first), TPnodeName(&m, second));
  EXPECT_EQ(print(MMget(&m, 1)), "fun [u0 u1] u0");
  EXPECT_EQ(print(MMget(&m, 0)), "fun [u0 u1] u0");
  // One text's occurrences of a variable are one node.
  EXPECT_EQ(TPrepresentative(&m, first), TPchild(&m, MMget(&m, 1), 1));
}

TEST_F(Types, PrintedTextIsBounded) {
  std::string wide = "[";
  // 300 names of nine characters with their blank give about 2700, short enough to be read but far
  // over the 1023 that can be printed.
  for (int i = 0; i < 300; i++) wide += "Abcdefgh ";
  wide += "]";
  LogCapture log(0);
  ASSERT_EQ(read(wide), 0);
  int32_t graph = MMget(&m, 0);
  EXPECT_EQ(TPsolvenode(&m), -1);
  EXPECT_EQ(MMget(&m, 0), graph);
  EXPECT_EQ(log.messages().back(), "(!) Type text longer than 1023 characters\n");
  EXPECT_LT(std::strlen(TPres), static_cast<size_t>(TYPE_TEXT_SIZE));
}

TEST_F(Types, SolvenodeReplacesTheGraphByItsText) {
  ASSERT_EQ(read("fun [u7 [u7 r1]] [u7 r1]"), 0);
  ASSERT_EQ(TPsolvenode(&m), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(MMstart(&m, OTOP(MMget(&m, 0)))), "fun [u0 [u0 r1]] [u0 r1]");
  // TPcheckfun takes the text now on top and must give the same text back, so normal form is
  // stable.
  ASSERT_EQ(TPcheckfun(&m), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(MMstart(&m, OTOP(MMget(&m, 0)))), "fun [u0 [u0 r1]] [u0 r1]");
}

TEST_F(Types, RecursiveListsUnifyAndTerminate) {
  ASSERT_EQ(read("fun [u0 [u0 r1]] [u0 r1]"), 0);
  ASSERT_EQ(read("[I r1]"), 0);
  int32_t cons = MMget(&m, 1);
  EXPECT_EQ(TPunif(&m, a.get(), MMget(&m, 0), TPchild(&m, cons, 1)), 0);
  EXPECT_EQ(print(cons), "fun [I [I r1]] [I r1]");
  ASSERT_EQ(read("[I r1]"), 0);
  // Both graphs are cyclic. The tuples are linked before their children are visited, so the r1
  // children meet as one representative and the walk ends.
  EXPECT_EQ(TPunif(&m, a.get(), MMget(&m, 0), MMget(&m, 1)), 0);
  EXPECT_EQ(TPunif(&m, a.get(), MMget(&m, 0), MMget(&m, 0)), 0);
}

TEST_F(Types, DifferentNamesFailAt457WithBothGraphs) {
  LogCapture log(0);
  ASSERT_EQ(read("[I r1]"), 0);
  ASSERT_EQ(read("[S r1]"), 0);
  EXPECT_EQ(TPunif(&m, a.get(), MMget(&m, 1), MMget(&m, 0)), -2);
  EXPECT_EQ(log.messages().back(), "line 457 in compiler/typmisc\n");
  // The two texts differ only because the link between the outer tuples was undone before
  // printing; otherwise both lines would show the same graph.
  EXPECT_STREQ(a->message, ">>> ERROR - Type mismatch (detail):\nFound:    [I r1]\nExpected: [S r1]\n<<<\n");
}

TEST_F(Types, TupleSizesFailAt474) {
  LogCapture log(0);
  ASSERT_EQ(read("[I I]"), 0);
  ASSERT_EQ(read("[I I I]"), 0);
  EXPECT_EQ(TPunif(&m, a.get(), MMget(&m, 1), MMget(&m, 0)), -2);
  EXPECT_EQ(log.messages().back(), "line 474 in compiler/typmisc\n");
  EXPECT_STREQ(a->message, ">>> ERROR - Type mismatch (detail):\nFound:    [I I]\nExpected: [I I I]\n<<<\n");
  EXPECT_EQ(MMfetch(&m, OTOP(MMget(&m, 0)), TYPE_LINK), NIL);
  EXPECT_EQ(MMfetch(&m, OTOP(MMget(&m, 1)), TYPE_LINK), NIL);
}

TEST_F(Types, VariableUnifiesWithATupleHoldingIt) {
  ASSERT_EQ(read("fun [u0] [I u0]"), 0);
  int32_t f = MMget(&m, 0);
  int32_t variable = TPchild(&m, TPchild(&m, f, 0), 0);
  // There is no occurs check: u0 is linked to the tuple that contains it, and the resulting cycle
  // prints as a back-reference.
  EXPECT_EQ(TPunif2(&m, a.get(), variable, TPchild(&m, f, 1)), 0);
  EXPECT_EQ(print(TPchild(&m, f, 1)), "[I r1]");
}

TEST_F(Types, FailureUndoesOnlyTheFailingLevelsLinks) {
  LogCapture log(0);
  // found [[v] S], expected [[I] I]: the inner pair and v succeed before S meets I.
  ASSERT_EQ(TPnil(&m), 0);
  node("#tup", 1);
  node("#S", 0);
  int32_t found = node("#tup", 2);
  node("#I", 0);
  node("#tup", 1);
  node("#I", 0);
  int32_t expected = node("#tup", 2);
  found = MMget(&m, 1);
  expected = MMget(&m, 0);
  EXPECT_EQ(TPunif(&m, a.get(), found, expected), -2);
  EXPECT_EQ(MMfetch(&m, OTOP(found), TYPE_LINK), NIL);
  EXPECT_EQ(MMfetch(&m, OTOP(expected), TYPE_LINK), NIL);
  int32_t innerFound = TPchild(&m, found, 0);
  int32_t innerExpected = TPchild(&m, expected, 0);
  // The inner tuples had already unified, so their link and that of v survive. This is why the
  // message shows "[[I] S]" for a graph built with v.
  EXPECT_EQ(MMfetch(&m, OTOP(innerExpected), TYPE_LINK), innerFound);
  EXPECT_NE(MMfetch(&m, OTOP(TPchild(&m, innerFound, 0)), TYPE_LINK), NIL);
  EXPECT_STREQ(a->message, ">>> ERROR - Type mismatch (detail):\nFound:    [[I] S]\nExpected: [[I] I]\n<<<\n");
}

TEST_F(Types, ApplicationGivesTheResultOrTheMismatch) {
  ASSERT_EQ(read("fun [I I] I"), 0);
  ASSERT_EQ(read("fun [u0 u0] [u0 I]"), 0);
  EXPECT_EQ(TPnbarg(&m, MMget(&m, 0)), 2);
  MMpull(&m);
  ASSERT_EQ(read("[I I]"), 0);
  int32_t pp = MMgetPP(&m);
  ASSERT_EQ(TPunionfun(&m, a.get()), 0);
  // The argument tuple is popped and the result replaces the function in its slot, so the stack is
  // one word shorter.
  EXPECT_EQ(MMgetPP(&m), pp + 1);
  EXPECT_EQ(print(MMget(&m, 0)), "I");
  MMpull(&m);
  LogCapture log(0);
  ASSERT_EQ(read("fun [I I] I"), 0);
  ASSERT_EQ(read("[I S]"), 0);
  EXPECT_EQ(TPunionfun(&m, a.get()), -2);
  // The message compares the argument tuples, not the whole function type.
  EXPECT_STREQ(a->message, ">>> ERROR - Type mismatch (detail):\nFound:    [I S]\nExpected: [I I]\n<<<\n");
}

TEST_F(Types, ArgumentCounts) {
  // 0 is a function with an empty argument tuple; -1 is no function, or one whose argument is not
  // a tuple.
  const std::pair<const char*, int> rows[] = {{"fun [I I] I", 2}, {"fun [] I", 0}, {"[I]", -1}, {"fun I I", -1}};
  for (const auto& r : rows) {
    ASSERT_EQ(read(r.first), 0) << r.first;
    EXPECT_EQ(TPnbarg(&m, MMget(&m, 0)), r.second) << r.first;
    MMpull(&m);
  }
}

TEST_F(Types, NilAndLabels) {
  int32_t fresh = TPfresh;
  ASSERT_EQ(TPnil(&m), 0);
  ASSERT_EQ(TPnil(&m), 0);
  EXPECT_STRNE(TPnodeName(&m, MMget(&m, 0)), TPnodeName(&m, MMget(&m, 1)));
  // Each TPnil uses up one number, and the mask follows the wrap of TPfresh at 65536.
  EXPECT_EQ(TPfresh, (fresh + 2) & 0xFFFF);
  EXPECT_EQ(print(MMget(&m, 0)), "u0");
  ASSERT_EQ(MMpush(&m, NIL), 0);
  int32_t slot = MMgetPP(&m);
  int32_t x = TPaddlabel(&m, slot, "lx");
  ASSERT_NE(x, NIL);
  ASSERT_NE(TPaddlabel(&m, slot, "ly"), NIL);
  EXPECT_EQ(TPsearchtype(&m, m.tapeEnd[slot], "lx"), TPsearchtype(&m, m.tapeEnd[slot], "lx"));
  EXPECT_STREQ(TPnodeName(&m, TPsearchtype(&m, m.tapeEnd[slot], "lx")), "lx");
  // Removes the newest label, so ly goes and lx stays. The list is read from its slot again each
  // time, as adding and deleting change its head.
  TPdelnlabel(&m, slot, 1);
  EXPECT_EQ(TPsearchtype(&m, m.tapeEnd[slot], "ly"), NIL);
  EXPECT_NE(TPsearchtype(&m, m.tapeEnd[slot], "lx"), NIL);
}

TEST_F(Types, PackageTypesEnterWeakTypesOnce) {
  // Checking context: environment, package list, second-pass slot, labels.
  for (int i = 0; i < 4; i++) ASSERT_EQ(MMpush(&m, NIL), 0);
  int32_t context = MMgetPP(&m) + 4;
  // One stream holds four types, and each call below continues where the last one stopped.
  ASSERT_EQ(VRK_MopenpackS(a.get(), "[Foo Foo] tab Foo fun [u0] u0 u0"), 0);
  LogCapture log(0xFFFFFFFFu);
  ASSERT_EQ(TPtypgraphanlz(&m, a.get(), context), 0);
  EXPECT_EQ(print(MMget(&m, 0)), "[Foo Foo]");
  ASSERT_EQ(TPtypgraphanlzmono(&m, a.get(), context), 0);
  // The message holds " : " itself, which the capture's line splitter takes for a stamp.
  std::string text = log.text();
  EXPECT_NE(text.find(" : weak type : Foo\n"), std::string::npos);
  // First and last occurrence coincide, so Foo was entered once although two types name it three
  // times.
  EXPECT_EQ(text.find("weak type"), text.rfind("weak type"));
  int32_t record = Msearchvartyp(&m, m.tapeEnd[context + CTX_PACKAGE_VARS], "Foo");
  ASSERT_GE(record, 0);
  EXPECT_EQ(MMfetch(&m, record, 1), 0);
  EXPECT_EQ(MMfetch(&m, record, 4), NIL);
  ASSERT_EQ(TPtypgraphanlz(&m, a.get(), context), 0);
  EXPECT_EQ(print(MMget(&m, 0)), "fun [u0] u0");
  // The reader without type variables refuses u0 at 270, as it would any word that is no type, and
  // not at 214.
  EXPECT_EQ(TPtypgraphanlzmono(&m, a.get(), context), -2);
  text = log.text();
  const std::string last = " : line 270 in compiler/typmisc\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace
