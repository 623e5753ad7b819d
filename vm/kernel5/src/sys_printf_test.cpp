// Tests of the directive language of sprintf and printf.
#include "sys_printf.h"

#include <cmath>
#include <functional>

#include "log.h"
#include "sys_values.h"
#include "testsupport/machine_fixture.h"

namespace {

class PrintfTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
  }
  // Runs sprintf on the format and the values that `push` leaves (as a tuple when count > 0).
  std::string sprintf(const std::string& format, int count, const std::function<void()>& push) {
    pushString(format);
    if (count > 0) {
      push();
      pushTuple(count);
    } else {
      MMpush(&m, NIL);
    }
    int32_t depth = m.pp;
    EXPECT_EQ(SCsprintf(&m), 0);
    EXPECT_EQ(m.pp, depth + 1);
    std::string out;
    EXPECT_TRUE(SCreadString(&m, top(), out));
    m.pp++;
    return out;
  }
  std::string withInts(const std::string& format, std::vector<int32_t> ints) {
    return sprintf(format, static_cast<int>(ints.size()), [&] {
      for (int32_t i : ints) MMpush(&m, i == NIL ? NIL : ITOO(i));
    });
  }
  std::string withFloat(const std::string& format, float f) {
    return sprintf(format, 1, [&] { MMpush(&m, FTOO(f)); });
  }
};

TEST_F(PrintfTest, IntegerConversions) {
  struct Case {
    const char* format;
    std::vector<int32_t> values;
    const char* expected;
  } cases[] = {
      {"%d items", {3}, "3 items"},
      {"%d items", {NIL}, "%d items"},
      {"%x-%X", {255, 255}, "ff-FF"},
      {"%b", {5}, "101"},
      {"%b", {6}, "011"},
      {"%b", {1}, "1"},
      {"%b", {0}, "0"},
      {"%b", {-3}, "-1"},
      {"%b", {-4}, "0"},
      {"%o", {8}, "10"},
      {"%.3d", {7}, "007"},
      {"%i%c", {4, 'A'}, "4A"},
      {"%n", {150}, "1.500000e+02"},
      {"%.2N", {150}, "1.50E+02"},
      {"%%d", {9}, "%9"},
      {"100%", {}, "100%"},
      {"%q%d", {2}, "%q2"},
      {"%.2q", {1}, "2q"},
      {"%.q!", {1}, ".q!"},
      {"%.2", {1}, "%.2"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(withInts(c.format, c.values), c.expected) << c.format;
  }
}

TEST_F(PrintfTest, FloatConversions) {
  struct Case {
    const char* format;
    float value;
    const char* expected;
  } cases[] = {
      {"%.2f", 3.14159f, "3.14"},
      {"%f", 3.14159f, "3.14159"},
      {"%f", 1.5f, "1.5"},
      {"%F", 2.0f, "2"},
      {"%f", 12.25f, "12.25"},
      {"%e", 1.5f, "1.5e+00"},
      {"%E", 1.0f, "1E+00"},
      {"%.1e", 1.25f, "1.2e+00"},
      {"%g", 0.5f, "0.5"},
      {"%h", 1.5f, "1.7a120"},
      {"%H", 1.5f, "1.7A120"},
      {"%f", 0.0f, "0"},
      {"%.2f", NAN, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(withFloat(c.format, c.value), c.expected) << c.format;
}

TEST_F(PrintfTest, StringsAndOddFields) {
  EXPECT_EQ(sprintf("%.2s", 1, [&] { pushString("hello"); }), "he");
  EXPECT_EQ(sprintf("<%s>", 1, [&] { pushString(std::string("ab\0cd", 5)); }), "<ab>");
  // An integer where a string is expected is not read as a block.
  EXPECT_EQ(withInts("%s", {12}), "%s");
  // A value that is not a tuple is the only value.
  pushString("%d!");
  MMpush(&m, ITOO(42));
  ASSERT_EQ(SCsprintf(&m), 0);
  std::string out;
  ASSERT_TRUE(SCreadString(&m, top(), out));
  EXPECT_EQ(out, "42!");
}

TEST_F(PrintfTest, MissingAndSurplusValuesWarn) {
  LogCapture log;
  EXPECT_EQ(withInts("%d %d", {1}), "1 %d");
  EXPECT_TRUE(log.contains("WARNING ! Zelm_sprintf : size tuple is too short, converter is ignored !\n"));
  EXPECT_EQ(withInts("%d", {1, 2}), "1");
  EXPECT_TRUE(log.contains("WARNING ! Zelm_sprintf : size tuple is too large, element(s) are ignored !\n"));
}

TEST_F(PrintfTest, NilFormatAndNilTuple) {
  LogCapture log;
  MMpush(&m, NIL);
  MMpush(&m, NIL);
  ASSERT_EQ(SCsprintf(&m), 0);
  EXPECT_EQ(top(), NIL);
  EXPECT_TRUE(log.contains("ZELMsprintf error : format is nil\n"));
  m.pp++;
  EXPECT_EQ(sprintf("%d left", 0, [] {}), "%d left");
}

TEST_F(PrintfTest, PrintfWritesTheTextUnlessLevelIsMinusOne) {
  LogCapture log;
  pushString("v=%d\n");
  MMpush(&m, ITOO(7));
  pushTuple(1);
  MMpush(&m, ITOO(-1));
  ASSERT_EQ(SCprintf(&m), 0);
  std::string out;
  ASSERT_TRUE(SCreadString(&m, top(), out));
  EXPECT_EQ(out, "v=7\n");
  EXPECT_EQ(log.text().find("v=7"), std::string::npos);

  pushString("w=%d\n");
  MMpush(&m, ITOO(8));
  pushTuple(1);
  MMpush(&m, ITOO(0));
  ASSERT_EQ(SCprintf(&m), 0);
  // Written as it stands: no time stamp before it.
  EXPECT_NE(log.text().find("\nw=8\n"), std::string::npos);

  MMpush(&m, NIL);
  MMpush(&m, NIL);
  MMpush(&m, ITOO(0));
  ASSERT_EQ(SCprintf(&m), 0);
  EXPECT_EQ(top(), NIL);
  EXPECT_TRUE(log.contains("NIL\n"));
}

}  // namespace
