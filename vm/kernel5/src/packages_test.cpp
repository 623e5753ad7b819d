// Tests of native registration: the records a table becomes, its failures, developer mode, and a
// registered native called through the interpreter.
#include "packages.h"

#include <string>
#include <vector>

#include "compiler/types.h"

#include "environments.h"
#include "machine.h"
#include "native_index.h"
#include "objects.h"
#include "record_sizes.h"
#include "settings.h"
#include "string_values.h"
#include "testsupport/developer_mode.h"
#include "testsupport/machine_fixture.h"
#include "timers.h"
#include "variables.h"
#include "vm/interpreter.h"
#include "vm/interpreter_records.h"

namespace {

// Takes two arguments and leaves one result: the second is popped and the sum overwrites the first
// in its slot. With 5 and -7 pushed in that order it leaves -2. The words are tagged, so both are
// untagged before adding and the sum is tagged again.
int addTwo(Mmachine* m) {
  int32_t b = MMpull(m);
  int32_t a = MMget(m, 0);
  MMset(m, 0, ITOO(OTOI(a) + OTOI(b)));
  return 0;
}

int answer(Mmachine* m) { return MMpush(m, ITOO(42)); }

// Each row takes a different path through the value and type handling. "_add", "_answer" and "_id"
// have a function pointer, so they use up three native indices in this order. "_missing" has a
// function kind but value 0, so it becomes a variable holding NIL. Constant values are words
// already tagged: the 2 of "ONE" is ITOO(1).
const NativeDefinition kTable[] = {
    {"Thing", NATIVE_TYPE, nullptr, 0},
    {"_add", 2, "fun [I I] I", NATIVE_FUNCTION(addTwo)},
    {"_missing", 2, "fun [S I] S", 0},
    {"ONE", NATIVE_CONSTANT, "I", 2},
    {"_answer", 0, "fun [] I", NATIVE_FUNCTION(answer)},
    {"_nothing", NATIVE_NIL_NAME, "tab S", 0},
    {"_id", 1, "fun [u5] u5", NATIVE_FUNCTION(answer)},
};
constexpr int32_t kRows = sizeof kTable / sizeof kTable[0];

// Holds one environment on the machine stack and reads everything back through its slot. A
// successful registration replaces the environment in place, so the slot number stays right while
// its content changes. That is why env() fetches the slot at every call, and why a test can
// compare m.pp with envSlot_ to show that nothing was left on the stack.
class PackagesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(MMpush(&m, NIL), 0);  // the environment: an empty chain
    envSlot_ = m.pp;
  }
  void setDeveloper(int on) { developer_.set(on); }
  int32_t env() const { return m.tapeEnd[envSlot_]; }
  int32_t package() const { return field(env(), ENV_PACKAGE); }
  // Searches the whole environment, so with several packages the newest variable of that name is
  // found. A missing name fails the test but does not stop it, and NIL is handed on to the caller.
  int32_t var(const char* name) const {
    int32_t b = Msearchinpak(&m, env(), name);
    EXPECT_GE(b, 0) << name;
    return b < 0 ? NIL : PTOO(b);
  }
  // A row without a type text stores NIL as its type, which gives no string here. It is spelled
  // "NIL" so that the expectation tables can hold it as ordinary text.
  std::string typeOf(const char* name) const {
    const char* t = Mbarestr(&m, field(var(name), VAR_TYPE));
    return t ? t : "NIL";
  }

  int32_t envSlot_ = 0;
  DeveloperMode developer_;
};

TEST_F(PackagesTest, ATableBecomesOnePackageInFrontOfTheEnvironment) {
  ASSERT_EQ(PKhardpak2(&m, "test.pkg", kRows, kTable), 0);
  EXPECT_EQ(m.pp, envSlot_);
  EXPECT_EQ(field(env(), ENV_NEXT), NIL);
  EXPECT_TRUE(Mnameis(&m, field(package(), PAK_NAME), "test.pkg"));
  EXPECT_EQ(field(package(), PAK_FLAGS), ITOO(0));
  int32_t vars = field(package(), PAK_VARS);
  EXPECT_EQ(Mnbvar(&m, vars), kRows);
  // Newest first: the first row is the last record of the list.
  EXPECT_TRUE(Mnameis(&m, field(vars, VAR_NAME), "_id"));
  // Rows are put in front of the list one by one, so row i sits at position kRows - 1 - i. With
  // seven rows, "Thing" (row 0) is at position 6.
  EXPECT_TRUE(Mnameis(&m, field(Mnthvar(&m, vars, kRows - 1), VAR_NAME), "Thing"));

  // The types are the normalised ones, not the table's texts: variables are renumbered from 0, so
  // "fun [u5] u5" reads back as "fun [u0] u0".
  struct Expect {
    const char* name;
    int32_t kind;
    const char* type;
  } rows[] = {{"Thing", -3, "NIL"},       {"_add", 2, "fun [I I] I"}, {"_missing", 2, "fun [S I] S"},
              {"ONE", -1, "I"},           {"_answer", 0, "fun [] I"}, {"_nothing", -5, "tab S"},
              {"_id", 1, "fun [u0] u0"}};
  for (const auto& r : rows) {
    EXPECT_EQ(field(var(r.name), VAR_KIND), ITOO(r.kind)) << r.name;
    EXPECT_EQ(typeOf(r.name), r.type) << r.name;
  }
  EXPECT_EQ(field(var("Thing"), VAR_VALUE), NIL);
  EXPECT_EQ(field(var("_missing"), VAR_VALUE), NIL);
  EXPECT_EQ(field(var("_nothing"), VAR_VALUE), NIL);
  // The constant word is stored as it stands in the table, without tagging it a second time: the
  // row's 2 is the word for 1.
  EXPECT_EQ(field(var("ONE"), VAR_VALUE), ITOO(1));
}

TEST_F(PackagesTest, ANativeGetsAFunctionRecordWithItsPointerAndIndex) {
  // Taken before registering, so that the index checks below are relative and hold however many
  // natives are registered already.
  int32_t first = PKnativeCount();
  ASSERT_EQ(PKhardpak2(&m, "test.pkg", kRows, kTable), 0);
  EXPECT_EQ(PKnativeCount(), first + 3);
  int32_t f = field(var("_add"), VAR_VALUE);
  ASSERT_EQ(MMsize(&m, OTOP(f)), SIZEPROG);
  EXPECT_EQ(field(f, FUN_ARGS), ITOO(2));
  EXPECT_EQ(field(f, FUN_LOCALS), NIL);
  EXPECT_EQ(MMreadPointer(&m, OTOP(field(f, FUN_CODE))), reinterpret_cast<void*>(addTwo));
  // For a native this field carries its index in the native table, tagged. "_missing" stands
  // between "_add" and "_answer" in no index, because a row without a pointer makes no function
  // record; so "_answer" is first + 1.
  EXPECT_EQ(field(f, FUN_GLOBALS), ITOO(first));
  EXPECT_EQ(field(f, FUN_BOUND), NIL);
  EXPECT_EQ(field(field(var("_answer"), VAR_VALUE), FUN_GLOBALS), ITOO(first + 1));
  EXPECT_EQ(PKnativeAt(first + 2), reinterpret_cast<NativeFunction>(answer));

  // Arguments go on in order, then the function on top. The call consumes all three and leaves one
  // result, so after that result is pulled the environment is on top again.
  ASSERT_EQ(MMpush(&m, ITOO(5)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(-7)), 0);
  ASSERT_EQ(MMpush(&m, field(var("_add"), VAR_VALUE)), 0);
  ASSERT_EQ(Minterpreter(&m), 1);
  EXPECT_EQ(MMpull(&m), ITOO(-2));
  EXPECT_EQ(m.pp, envSlot_);
}

TEST_F(PackagesTest, ARepeatedNameRegistersNothing) {
  const NativeDefinition twice[] = {
      {"a", NATIVE_CONSTANT, "I", 2}, {"b", NATIVE_CONSTANT, "I", 4}, {"a", NATIVE_CONSTANT, "I", 6}};
  // "a" and "b" are already in the list when the third row is refused. The registration then puts
  // the stack pointer back to where it was on entry, so the two good rows vanish with the list and
  // the environment is still the empty chain.
  EXPECT_EQ(PKhardpak2(&m, "twice.pkg", 3, twice), -2);
  EXPECT_EQ(m.pp, envSlot_);
  EXPECT_EQ(env(), NIL);
}

TEST_F(PackagesTest, ARowWhoseTypeDoesNotReadIsLoggedAndLeftOut) {
  const NativeDefinition rows[] = {{"good1", NATIVE_CONSTANT, "I", 2},
                                   {"bad", 1, "fun [I", NATIVE_FUNCTION(answer)},
                                   {"good2", 0, "fun [] I", NATIVE_FUNCTION(answer)}};
  LogCapture log;
  int32_t first = PKnativeCount();
  // This -2 is the type reader's code for the unclosed "fun [I", not the code for a repeated name,
  // although the numbers are equal. Here the package is registered all the same, which the checks
  // on the environment below tell apart.
  EXPECT_EQ(PKhardpak2(&m, "broken.pkg", 3, rows), -2);
  EXPECT_TRUE(log.contains("Package 'broken.pkg' : native 'bad' left out, its type 'fun [I' does not read\n"))
      << log.text();
  EXPECT_EQ(m.pp, envSlot_);
  EXPECT_EQ(Msearchinpak(&m, env(), "bad"), -1);
  EXPECT_EQ(Mnbvar(&m, field(package(), PAK_VARS)), 2);
  // The bad row is dropped before its function record is made, so it takes no index and "good2"
  // gets the first one.
  EXPECT_EQ(field(field(var("good2"), VAR_VALUE), FUN_GLOBALS), ITOO(first));
}

// A type text registered again is not read again, but everything reading it leaves is the same:
// the variable's own copy of the normalised text, the printer's text, and the renaming base of type
// variables moved by as much. The texts are found in no other table.
TEST_F(PackagesTest, ATypeTextRegisteredAgainGivesWhatReadingItGave) {
  const NativeDefinition rows[] = {{"_pick", 3, "fun [u9 [u4 r1] tab u9] fun [u4] u9", NATIVE_FUNCTION(answer)},
                                   {"_plain", 2, "fun [[S I I] [I r1]] tab S", NATIVE_FUNCTION(answer)}};
  struct Seen {
    std::string type;
    std::string printed;
    int32_t moved;
    int32_t max;
    int32_t block;
  };
  auto registerAs = [&](const char* package) {
    std::vector<Seen> seen;
    // One row per call, because TPres, TPmax and TPfresh are globals that the next type text
    // overwrites; they have to be sampled after each text.
    for (const NativeDefinition& row : rows) {
      int32_t fresh = TPfresh;
      EXPECT_EQ(PKhardpak2(&m, package, 1, &row), 0);
      int32_t block = OTOP(field(var(row.name), VAR_TYPE));
      // TPfresh is kept to 16 bits, so the difference is masked as well and stays right when the
      // counter wraps between the two readings.
      seen.push_back({typeOf(row.name), TPres, (TPfresh - fresh) & 0xFFFF, TPmax, block});
    }
    return seen;
  };
  // The order matters: the first call reads the texts and remembers them, the second finds them
  // remembered.
  std::vector<Seen> read = registerAs("first.pkg");
  std::vector<Seen> again = registerAs("second.pkg");
  EXPECT_EQ(read[0].type, "fun [u0 [u1 r1] tab u0] fun [u1] u0");
  // The base moves by the highest variable number plus one. The first text names u9, so it moves
  // by 10; the second names no u variable and moves by 0.
  EXPECT_EQ(read[0].moved, 10);
  EXPECT_EQ(read[1].moved, 0);
  for (size_t i = 0; i < 2; i++) {
    EXPECT_EQ(again[i].type, read[i].type) << i;
    EXPECT_EQ(again[i].printed, read[i].printed) << i;
    EXPECT_EQ(again[i].moved, read[i].moved) << i;
    EXPECT_EQ(again[i].max, read[i].max) << i;
    // The remembered text is pushed as a new string each time, so the two variables must not share
    // one block.
    EXPECT_NE(again[i].block, read[i].block) << i;
  }
}

TEST_F(PackagesTest, ParallelColumnsRegisterTheSameAsRows) {
  const char* names[] = {"k", "_add"};
  const intptr_t values[] = {ITOO(9), NATIVE_FUNCTION(addTwo)};
  const int32_t kinds[] = {-6, 2};
  const char* types[] = {"I", "fun [I I] I"};
  ASSERT_EQ(PKhardpak(&m, "cols.pkg", 2, names, values, kinds, types), 0);
  // Kind -6 is one of the constant kinds, so the word is stored unchanged, as for NATIVE_CONSTANT.
  EXPECT_EQ(field(var("k"), VAR_VALUE), ITOO(9));
  EXPECT_EQ(field(var("k"), VAR_KIND), ITOO(-6));
  EXPECT_EQ(typeOf("_add"), "fun [I I] I");
  EXPECT_TRUE(Mnameis(&m, field(field(package(), PAK_VARS), VAR_NAME), "_add"));
}

TEST_F(PackagesTest, PackagesChainNewestFirstAndShadowOlderNames) {
  const NativeDefinition one[] = {{"x", NATIVE_CONSTANT, "I", ITOO(1)}};
  const NativeDefinition two[] = {{"x", NATIVE_CONSTANT, "I", ITOO(2)}};
  ASSERT_EQ(PKhardpak2(&m, "one", 1, one), 0);
  ASSERT_EQ(PKhardpak2(&m, "two", 1, two), 0);
  // Both packages define "x"; the search meets "two" first because each new cell goes in front.
  // "one" stays in the chain behind it.
  EXPECT_EQ(field(var("x"), VAR_VALUE), ITOO(2));
  EXPECT_GE(Msearchpak(&m, env(), "one"), 0);
  EXPECT_EQ(m.pp, envSlot_);
}

TEST_F(PackagesTest, DeveloperModeLinksRecordsToTheirPackage) {
  // Must precede the registration: the building code compares the record sizes with the developer
  // fields while it makes each record, and fills those fields just when the sizes include them.
  setDeveloper(1);
  // The package gets the counter's value from before the increment, so it is read ahead of the
  // call.
  int32_t firstId = pakID;
  ASSERT_EQ(PKhardpak2(&m, "dev.pkg", kRows, kTable), 0);
  ASSERT_EQ(MMsize(&m, OTOP(package())), SIZEPAK);
  EXPECT_EQ(field(package(), PAK_ID), ITOO(firstId));
  EXPECT_EQ(field(package(), PAK_SPARE), NIL);
  for (int32_t v = field(package(), PAK_VARS); ISREF(v); v = field(v, VAR_NEXT)) {
    EXPECT_EQ(field(v, VAR_PACKAGE), package());
  }
  int32_t f = field(var("_add"), VAR_VALUE);
  ASSERT_EQ(MMsize(&m, OTOP(f)), SIZEPROG);
  EXPECT_EQ(field(f, FUN_VARIABLE), var("_add"));
  EXPECT_EQ(field(f, FUN_DEBUG), ITOO(0));
  EXPECT_EQ(field(f, FUN_DEBUG + 1), NIL);
  FunctionNames names = MMfunctionNames(&m, f);
  EXPECT_STREQ(names.package, "dev.pkg");
  EXPECT_STREQ(names.name, "_add");
}

TEST_F(PackagesTest, AnEmptyTableIsAnEmptyPackage) {
  // A null row pointer is accepted because the count is 0; with a positive count the same call is
  // refused.
  ASSERT_EQ(PKhardpak2(&m, "empty", 0, nullptr), 0);
  EXPECT_EQ(field(package(), PAK_VARS), NIL);
  EXPECT_EQ(m.pp, envSlot_);
}

TEST_F(PackagesTest, TheTimerPackageRegistersEveryRowOfItsTable) {
  OBJinit();
  ASSERT_EQ(ZELMloadTimer(&m), 0);
  EXPECT_TRUE(Mnameis(&m, field(package(), PAK_NAME), "timer.pkg"));
  // Rows with unreadable types are left out of the list, so an equal count also shows that every
  // type text of the timer table reads.
  EXPECT_EQ(Mnbvar(&m, field(package(), PAK_VARS)), TIMER_NATIVE_COUNT);
  EXPECT_EQ(field(var("Timer"), VAR_KIND), ITOO(-3));
  EXPECT_EQ(typeOf("_rfltimer"), "fun [Timer fun [Timer u0] u1 u0] Timer");
  int32_t f = field(var("_settimerperiod"), VAR_VALUE);
  EXPECT_EQ(MMreadPointer(&m, OTOP(field(f, FUN_CODE))), reinterpret_cast<void*>(TMMMsettimerperiod));
}

}  // namespace
