// Tests of the "BigNum" package: its table and registration, each native driven on a machine,
// NIL handling walked over the table, and the cutting of strings into numbers and back.
#include "base/bignum_natives.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bignum.h"
#include "base/native_test_support.h"
#include "environments.h"
#include "packages.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/interpreter.h"
#include "vm/interpreter_records.h"

namespace {

// ADD_FAILURE records the failure without leaving the function, so an unknown name still returns a
// null pointer to the caller.
NativeFunction native(const char* name) {
  for (const NativeDefinition& row : bignum) {
    if (strcmp(row.name, name) == 0) return reinterpret_cast<NativeFunction>(row.value);
  }
  ADD_FAILURE() << "no row " << name;
  return nullptr;
}

// The kind column doubles as the argument count for natives; the type row holds a negative marker
// there.
int32_t arityOf(const char* name) {
  for (const NativeDefinition& row : bignum) {
    if (strcmp(row.name, name) == 0) return static_cast<int32_t>(row.kind);
  }
  return -1;
}

// The argument types of a "fun [...] r" text; a bracketed argument counts as "list".
std::vector<std::string> argumentTypes(const std::string& type) {
  // Only words at bracket depth 1 are collected. For "fun [[BigN r1] I] S" the second bracket adds
  // "list", its contents are passed over at depth 2, "I" is added when the next character closes
  // the list, and the outer bracket ends the scan.
  std::vector<std::string> args;
  std::string word;
  int depth = 0;
  for (size_t i = type.find('['); i < type.size(); i++) {
    char c = type[i];
    if (c == '[' && ++depth == 2) args.push_back("list");
    if (c == ']' && --depth == 0) break;
    if (depth == 1 && c != '[' && c != ']' && c != ' ') word += c;
    if (depth == 1 && (c == ' ' || type[i + 1] == ']') && !word.empty()) {
      args.push_back(word);
      word.clear();
    }
  }
  return args;
}

// Natives replace their arguments by one result, so each run leaves a value on the stack that the
// test must drop. The stack grows downward, hence m.pp++ drops the top.
class BigNumNativesTest : public NativeTest {
 protected:
  // Runs the native on the topmost values and answers its result.
  int32_t run(const char* name) { return call(native(name), arityOf(name)); }

  // Numbers are made with the package's own reader, so a fault in BigFromDec shows up in most
  // tests here. The assertion only leaves this helper, not the calling test.
  void pushDec(const std::string& text) {
    pushStr(text);
    run("BigFromDec");
    ASSERT_NE(top(), NIL) << text;
  }
  // The decimal text of the number on top, which is dropped.
  std::string popDec() {
    // NIL becomes a visible text, so a table of cases can expect a failure in the same column as a
    // number.
    if (top() == NIL) {
      m.pp++;
      return "<nil>";
    }
    run("BigToDec");
    std::string s = str(top());
    m.pp++;
    return s;
  }
  std::string popStr() {
    std::string s = top() == NIL ? "<nil>" : str(top());
    m.pp++;
    return s;
  }
  // name(args...) with decimal arguments, as a decimal text.
  std::string decimal(const char* name, const std::vector<std::string>& args) {
    // Pushing in order puts the first argument deepest, which is where the natives look for it.
    for (const std::string& a : args) pushDec(a);
    run(name);
    return popDec();
  }
  // Returns a copy of the block's raw bytes rather than a pointer, so it can be compared after
  // later natives have allocated. On a little-endian machine the first byte is the lowest.
  std::string bytesOf(int32_t bigValue) const {
    return std::string(reinterpret_cast<const char*>(MMstart(&m, OTOP(bigValue))), CR_BYTES);
  }
};

TEST(BigNumTable, RowsInOrder) {
  const char* names[BIGNUM_ROWS] = {
      "BigN",         "BigFromString", "BigToString",  "BigFromAsc",      "BigToAsc",          "BigRand",
      "BigPrimal",    "BigAdd",        "BigSub",       "BigXor",          "BigMod",            "BigMuln",
      "BigExpn",      "BigInvn",       "BigDiv",       "BigMul",          "BigPgcd",           "BigCmp",
      "BigToStringn", "BigListToString", "BigListFromString", "BigNul",   "BigFromInt",        "BigToInt",
      "BigNeg",       "BigFromDec",    "BigToDec",     "BigTime"};
  const int arities[BIGNUM_ROWS] = {-3, 1, 1, 1, 1, 0, 1, 2, 2, 2, 2, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1, 1, 1, 1, 1, 0};
  for (int i = 0; i < BIGNUM_ROWS; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(bignum[i].name, names[i]);
    EXPECT_EQ(bignum[i].kind, arities[i]);
    // Only the type row may lack a function, so a native whose pointer was left out fails here.
    EXPECT_EQ(bignum[i].value == 0, i == 0);
  }
  EXPECT_EQ(bignum[0].type, nullptr);
  EXPECT_STREQ(bignum[20].type, "fun [S I] [BigN r1]");
}

TEST_F(BigNumNativesTest, RegisteredPackageRunsThroughTheInterpreter) {
  pushNil();
  int32_t envSlot = slot();
  ASSERT_EQ(ZELMloadBN(&m), 0);
  // Registration must put the new environment in the slot of the NIL it was given, leaving the
  // stack depth unchanged.
  ASSERT_EQ(m.pp, envSlot);
  int32_t env = at(envSlot);
  EXPECT_TRUE(Mnameis(&m, field(field(env, ENV_PACKAGE), PAK_NAME), "BigNum"));
  EXPECT_EQ(Mnbvar(&m, field(field(env, ENV_PACKAGE), PAK_VARS)), BIGNUM_ROWS);
  int32_t var = Msearchinpak(&m, env, "BigListToString");
  ASSERT_GE(var, 0);
  EXPECT_STREQ(Mbarestr(&m, MMfetch(&m, var, VAR_TYPE)), "fun [[BigN r1] I] S");

  pushDec("40");
  pushDec("2");
  // The function value goes on top of its arguments, and the interpreter then calls it as a script
  // would. This checks the registered arity and pointer together, which direct calls through the
  // table bypass.
  ASSERT_EQ(MMpush(&m, MMfetch(&m, Msearchinpak(&m, at(envSlot), "BigAdd"), VAR_VALUE)), 0);
  ASSERT_EQ(Minterpreter(&m), 1);
  EXPECT_EQ(popDec(), "42");
  EXPECT_EQ(m.pp, envSlot);
}

TEST_F(BigNumNativesTest, ArithmeticAndModularNatives) {
  // The limits matter most here: 2^127 - 1 plus 1 wraps to -2^127, and negating -2^127 gives it
  // back. A negative multiple of the modulus reduces to the modulus, so -98 mod 7 is 7. Division
  // by zero gives NIL, while an inverse modulo zero never enters its loop and returns the starting
  // coefficient 1.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"BigAdd", {"170141183460469231731687303715884105727", "1"}, "-170141183460469231731687303715884105728"},
      {"BigSub", {"5", "12"}, "-7"},
      {"BigMul", {"-3", "5"}, "-15"},
      {"BigDiv", {"-100", "7"}, "-14"},
      {"BigDiv", {"100", "0"}, "<nil>"},
      {"BigXor", {"12", "10"}, "6"},
      {"BigNeg", {"-170141183460469231731687303715884105728"}, "-170141183460469231731687303715884105728"},
      {"BigMod", {"-98", "7"}, "7"},
      {"BigMod", {"12345678901234567890", "1000003"}, "974966"},
      {"BigMuln", {"123456789123456789", "987654321987654321", "1000000007"}, "327846861"},
      {"BigExpn", {"2", "100", "1000000007"}, "976371285"},
      {"BigExpn", {"7", "0", "13"}, "1"},
      {"BigInvn", {"-3", "7"}, "5"},
      {"BigInvn", {"3", "0"}, "1"},
      {"BigPgcd", {"12", "18"}, "6"},
      {"BigPgcd", {"0", "9"}, "9"},
  };
  for (const Case& c : cases) EXPECT_EQ(decimal(c.name, c.args), c.expected) << c.name << " " << c.args[0];
}

TEST_F(BigNumNativesTest, IntegersComparisonsAndPrimes) {
  pushInt(-1);
  run("BigFromInt");
  int32_t s = slot();
  // A second reference is pushed because popDec consumes its number, and the first is still needed
  // for the trip back to an integer.
  pushWord(at(s));
  EXPECT_EQ(popDec(), "4294967295");
  run("BigToInt");
  EXPECT_EQ(OTOI(top()), -1);
  m.pp++;

  pushDec("5");
  pushDec("5");
  EXPECT_EQ(OTOI(run("BigCmp")), 0);
  m.pp++;
  pushDec("-5");
  pushDec("5");
  EXPECT_EQ(OTOI(run("BigCmp")), -1);
  m.pp++;

  // These sizes have a single possible answer even though the search is random: two bits force 3,
  // and of the three-bit primes 7 is refused because 7 - 1 is divisible by 3. Sizes outside 1 to
  // 127 give NIL.
  const struct {
    int bits;
    const char* expected;
  } primes[] = {{1, "1"}, {2, "3"}, {3, "5"}, {0, "<nil>"}, {128, "<nil>"}, {-4, "<nil>"}};
  for (const auto& p : primes) {
    pushInt(p.bits);
    run("BigPrimal");
    EXPECT_EQ(popDec(), p.expected) << p.bits;
  }
  pushInt(61);
  run("BigPrimal");
  run("BigToDec");
  unsigned long long prime = std::stoull(popStr());
  // A 61-bit number fits in unsigned long long, and its forced top bit is bit 60, so shifting by
  // 60 must leave exactly 1.
  EXPECT_EQ(prime >> 60, 1u);
  for (unsigned long long d = 3; d < 2000; d += 2) EXPECT_NE(prime % d, 0u) << d;

  // Zero is the first argument, so BigCmp could answer 1 only if the random number were below
  // zero.
  pushDec("0");
  run("BigRand");
  run("BigCmp");
  EXPECT_NE(OTOI(top()), 1) << "a random number is never negative";
  m.pp++;
}

TEST_F(BigNumNativesTest, TextsAndBytes) {
  // Each text is read by one native and written by another. Thirty-three hex digits are refused
  // even when the extra ones are zeros, a lone minus reads as 0, and 17 raw bytes are too many and
  // become zero, which writes as an empty string.
  const struct {
    const char* reader;
    std::string text;
    const char* writer;
    const char* expected;
  } cases[] = {
      {"BigFromAsc", "ffffffffffffffffffffffffffffffff", "BigToDec", "-1"},
      {"BigFromAsc", "FF10", "BigToAsc", "ff10"},
      {"BigFromAsc", "000000000000000000000000000000001", "BigToAsc", "<nil>"},
      {"BigFromAsc", "12g", "BigToAsc", "<nil>"},
      {"BigFromDec", "-", "BigToDec", "0"},
      {"BigFromDec", "", "BigToAsc", "0"},
      {"BigFromDec", "12-3", "BigToDec", "<nil>"},
      {"BigFromDec", "-1", "BigToAsc", "ffffffffffffffffffffffffffffffff"},
      {"BigFromString", "", "BigToString", ""},
      {"BigFromString", std::string("\x01\x02\x00", 3), "BigToAsc", "201"},
      {"BigFromString", "0123456789abcdefg", "BigToString", ""},
      {"BigFromString", "0123456789abcdef", "BigToString", "0123456789abcdef"},
  };
  for (const auto& c : cases) {
    pushStr(c.text);
    run(c.reader);
    // When the reader refuses the text, its NIL stays on the stack and popStr reports it as
    // "<nil>".
    if (top() != NIL) run(c.writer);
    EXPECT_EQ(popStr(), c.expected) << c.reader << " " << c.text;
  }
  // A NUL inside a text is a bad character, not its end.
  pushStr(std::string("12\0" "3", 4));
  // The literal is written in two pieces so that the digit 3 is not taken as part of the octal
  // escape before it.
  run("BigFromDec");
  EXPECT_EQ(top(), NIL);
  m.pp++;

  pushDec("66051");  // 0x010203
  int32_t s = slot();
  // The lowest byte comes first: two bytes keep 03 02 and lose 01, while a longer cut is filled
  // with zero bytes up to the requested length.
  const struct {
    int32_t k;
    std::string expected;
  } cuts[] = {{0, ""}, {2, "\x03\x02"}, {5, std::string("\x03\x02\x01\0\0", 5)}, {15, std::string("\x03\x02\x01") + std::string(12, '\0')}};
  for (const auto& c : cuts) {
    pushWord(at(s));
    pushInt(c.k);
    run("BigToStringn");
    EXPECT_EQ(popStr(), c.expected) << c.k;
  }
  // A number has 16 bytes, but the largest cut allowed is 15, so 16 is refused like a negative
  // length.
  for (int32_t k : {16, -1}) {
    pushWord(at(s));
    pushInt(k);
    EXPECT_EQ(run("BigToStringn"), NIL) << k;
    m.pp++;
  }
}

TEST_F(BigNumNativesTest, NoNativeChangesItsArguments) {
  pushDec("-3");
  int32_t s = slot();
  std::string before = bytesOf(at(s));
  // The names cover one, two and three arguments. The same block is passed for every argument, so
  // a native writing its result into any of them would change the bytes compared below.
  for (const char* name : {"BigNeg", "BigMul", "BigMod", "BigExpn"}) {
    for (int i = 0; i < arityOf(name); i++) pushWord(at(s));
    int32_t result = run(name);
    EXPECT_NE(OTOP(result), OTOP(at(s))) << name;
    m.pp++;
    EXPECT_EQ(bytesOf(at(s)), before) << name;
  }
}

// Every argument of every native, one at a time, replaced by NIL: the result is NIL.
TEST_F(BigNumNativesTest, AnyNilArgumentGivesNil) {
  for (const NativeDefinition& row : bignum) {
    // Skips the type row and the natives without arguments, which have nothing to replace by NIL.
    if (row.kind <= 0) continue;
    std::vector<std::string> args = argumentTypes(row.type);
    // Also ties the type text to the arity column: a row whose text lists a different number of
    // arguments fails here.
    ASSERT_EQ(static_cast<intptr_t>(args.size()), row.kind) << row.name;
    for (size_t nil = 0; nil < args.size(); nil++) {
      int32_t pp = m.pp;
      for (size_t i = 0; i < args.size(); i++) {
        if (i == nil) {
          pushNil();
        } else if (args[i] == "BigN") {
          // The other arguments must be valid, or the NIL result could come from them. "12" reads
          // as decimal and as hex, 2 is an accepted block size and bit count, and the list ends in
          // a count of 0 that drops nothing.
          pushDec("77");
        } else if (args[i] == "S") {
          pushStr("12");
        } else if (args[i] == "I") {
          pushInt(2);
        } else {
          pushDec("7");
          pushDec("0");
          makeList(2);
        }
      }
      EXPECT_EQ(call(reinterpret_cast<NativeFunction>(row.value), static_cast<int32_t>(row.kind)), NIL)
          << row.name << " argument " << nil;
      m.pp = pp;
    }
  }
}

TEST_F(BigNumNativesTest, StringsCutIntoNumbersAndBack) {
  // The text has 10 bytes. With k = 4 there are two full numbers, one holding 2 bytes and 2 of
  // padding, and the count block: 4 numbers with count byte 2. With k = 5 nothing is padded, so 2
  // + 1 = 3 numbers and count byte 0.
  const struct {
    int32_t k;
    size_t numbers;
    int countByte;
  } cases[] = {{4, 4, 2}, {5, 3, 0}, {3, 5, 2}, {15, 2, 5}, {1, 11, 0}};
  const std::string text = "0123456789";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    pushStr(text);
    pushInt(c.k);
    int32_t list = run("BigListFromString");
    int32_t s = slot();
    std::vector<int32_t> numbers = words(list);
    ASSERT_EQ(numbers.size(), c.numbers);
    EXPECT_EQ(static_cast<unsigned char>(bytesOf(numbers.back())[0]), c.countByte);
    // The loop stops before the count block, whose bytes above the first are random padding.
    for (size_t i = 0; i + 1 < numbers.size(); i++) {
      std::string bytes = bytesOf(numbers[i]);
      EXPECT_EQ(bytes.substr(c.k), std::string(CR_BYTES - c.k, '\0')) << "below 2^(8k)";
      size_t from = i * c.k;
      // A padded number reaches past the end of the text and is left out, since its tail is
      // random; the round trip below covers it.
      if (from + c.k <= text.size()) {
        EXPECT_EQ(bytes.substr(0, c.k), text.substr(from, c.k));
      }
    }
    // The list stays in its slot and is pushed again, so the final m.pp++ is what drops it.
    pushWord(at(s));
    pushInt(c.k);
    run("BigListToString");
    EXPECT_EQ(popStr(), text);
    m.pp++;
  }
  // Random strings of every length up to 40 bytes, every block size.
  srand(7);
  // The fixed seed makes a failure repeatable. Length 0 yields a list with only the count block,
  // and the strings may contain zero bytes, which must survive the trip.
  for (int length = 0; length <= 40; length++) {
    std::string s;
    for (int i = 0; i < length; i++) s += static_cast<char>(rand() & 0xff);
    for (int32_t k = BIGNUM_MIN_CHUNK; k <= BIGNUM_MAX_CHUNK; k++) {
      pushStr(s);
      pushInt(k);
      run("BigListFromString");
      // The list left by the first native already serves as the first argument, so only the block
      // size is pushed.
      pushInt(k);
      run("BigListToString");
      ASSERT_EQ(popStr(), s) << length << " " << k;
    }
  }
}

TEST_F(BigNumNativesTest, ListSizesAndCountsOutOfRange) {
  // Block sizes run from 1 to 15; these lie just below, just above and well below that range, and
  // both list natives must refuse them.
  for (int32_t k : {0, 16, -3}) {
    pushStr("abc");
    pushInt(k);
    EXPECT_EQ(run("BigListFromString"), NIL) << k;
    m.pp++;
    pushDec("1");
    makeList(1);
    pushInt(k);
    EXPECT_EQ(run("BigListToString"), NIL) << k;
    m.pp++;
  }
  // A count byte asking to drop more bytes than the list holds.
  pushDec("9");
  // One number of 4 bytes before a count of 200 gives 4 - 200, a negative length, which yields
  // NIL.
  pushDec("200");
  makeList(2);
  pushInt(4);
  EXPECT_EQ(run("BigListToString"), NIL);
  m.pp++;
  // A list of one number is only a count block: it holds 0 bytes and asks to drop 4.
  pushDec("4");
  makeList(1);
  pushInt(4);
  EXPECT_EQ(run("BigListToString"), NIL);
  m.pp++;
  // A list holding something other than numbers.
  pushDec("9");
  // The integer sits between two valid numbers, so the walk over the whole list has to find it
  // before a string is built.
  pushInt(3);
  pushDec("0");
  makeList(3);
  pushInt(4);
  EXPECT_EQ(run("BigListToString"), NIL);
  m.pp++;
}

}  // namespace
