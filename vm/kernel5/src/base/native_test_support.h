// Test fixtures for the natives of the "Zelm" package: builds arguments on a fresh machine, calls a
// native directly and reads its result back. Included by the base tests only.
#pragma once

#include <string>
#include <vector>

#include "natives.h"
#include "testsupport/machine_fixture.h"

// Errors (16) and warnings (4) pass; the collector's verbose lines (8) do not.
constexpr uint32_t ERROR_LOG_MASK = 16 | 4;

class NativeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
  }

  void pushInt(int32_t n) { ASSERT_EQ(MMpush(&m, ITOO(n)), 0); }
  void pushFloat(float x) { ASSERT_EQ(MMpush(&m, FTOO(x)), 0); }
  void pushNil() { ASSERT_EQ(MMpush(&m, NIL), 0); }
  void pushStr(const std::string& s) { ASSERT_GE(pushString(s), 0); }
  void pushWord(int32_t w) { ASSERT_EQ(MMpush(&m, w), 0); }

  // A list of the n topmost values, first pushed first.
  void makeList(int32_t n) {
    pushNil();
    for (int32_t i = 0; i < n; i++) pushTuple(2);
  }
  void pushIntList(const std::vector<int32_t>& v) {
    for (int32_t x : v) pushInt(x);
    makeList(static_cast<int32_t>(v.size()));
  }
  void pushStrList(const std::vector<std::string>& v) {
    for (const auto& s : v) pushStr(s);
    makeList(static_cast<int32_t>(v.size()));
  }

  // Calls the native, expects a 0 return and exactly one result in place of the arguments.
  int32_t call(NativeFunction f, int32_t nargs) {
    int32_t pp = m.pp;
    EXPECT_EQ(f(&m), 0);
    EXPECT_EQ(m.pp, pp + nargs - 1);
    return top();
  }

  std::string str(int32_t w) const {
    if (w == NIL || !ISREF(w)) return "<not a string>";
    return stringAt(OTOP(w));
  }
  std::vector<int32_t> words(int32_t list) const {
    std::vector<int32_t> out;
    for (; list != NIL; list = field(list, 1)) out.push_back(field(list, 0));
    return out;
  }
  std::vector<int32_t> ints(int32_t list) const {
    std::vector<int32_t> out;
    for (int32_t w : words(list)) out.push_back(OTOI(w));
    return out;
  }
  std::vector<std::string> strs(int32_t list) const {
    std::vector<std::string> out;
    for (int32_t w : words(list)) out.push_back(w == NIL ? "<nil>" : str(w));
    return out;
  }
  static uint32_t bits(int32_t w) { return static_cast<uint32_t>(w); }

  // The stack slot of the top word: values kept across calls are read back from their slot,
  // since any allocation may move the blocks they refer to.
  int32_t slot() const { return m.pp; }
  int32_t at(int32_t s) const { return m.tapeEnd[s]; }
};

// Fixture for natives that take one string and leave one: runs the native on `arg`, checks that
// exactly one result replaced it, and returns that result's text, or "NIL".
class StringNativeTest : public MachineTest {
 protected:
  std::string call(NativeFunction native, const std::string& arg, int expectedReturn = 0) {
    int32_t pp = MMgetPP(&m);
    EXPECT_GE(pushString(arg), 0);
    EXPECT_EQ(native(&m), expectedReturn);
    EXPECT_EQ(MMgetPP(&m), pp - 1) << "the native must leave exactly one result";
    int32_t result = MMpull(&m);
    return result == NIL ? "NIL" : stringAt(OTOP(result));
  }
};
