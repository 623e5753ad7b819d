// Tests of the channel command writers and of "mkscript" and "_isCommTooBig".
#include "base/comm_values.h"

#include <cstring>
#include <string>

#include "testsupport/machine_fixture.h"

namespace {

class CommTest : public MachineTest {
 protected:
  // A bare string: bytes and a NUL, no length word.
  void pushBare(const std::string& text) {
    int32_t b = MMmallocCLR(&m, static_cast<int32_t>(text.size() / 4 + 1), TYPEBUF);
    ASSERT_GE(b, 0);
    memcpy(MMstart(&m, b), text.data(), text.size());
    ASSERT_EQ(MMpush(&m, PTOO(b)), 0);
  }
  // The bytes of the command value on top: count field, text and NUL.
  std::string commandBytes() const {
    const char* p = reinterpret_cast<const char*>(MMstart(&m, OTOP(top())));
    int count = static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8;
    return std::string(p, static_cast<size_t>(count == 0 ? 2 : count + 2));
  }
  std::string text() const {
    std::string bytes = commandBytes();
    return bytes.substr(2, bytes.size() - 3);
  }
  // Runs a native of one argument on the value on top and returns its result word.
  int32_t callNative(int (*native)(Mmachine*)) {
    EXPECT_EQ(MMpush(&m, top()), 0);
    EXPECT_EQ(native(&m), 0);
    int32_t r = top();
    MMpull(&m);
    return r;
  }
  // Builds `name` with arguments on the stack: the arguments as a tuple, then the prototype.
  int command(const std::string& prototype, int32_t fields) {
    pushTuple(fields);
    pushBare(prototype);
    return MBcom(&m);
  }
};

TEST_F(CommTest, CommandWithoutArguments) {
  int32_t depth = m.pp;
  ASSERT_EQ(command("ping", 0), 0);
  EXPECT_EQ(m.pp, depth - 1);
  EXPECT_EQ(commandBytes(), std::string("\x05\x00ping\x00", 7));
  EXPECT_EQ(MMsize(&m, OTOP(top())), 2);
  int32_t script = callNative(MBmkscript);
  EXPECT_EQ(stringAt(OTOP(script)), "ping\n");
  EXPECT_EQ(callNative(isCommTooBig), ITOO(0));
}

TEST_F(CommTest, ArgumentsAreWrittenAsHexadecimalNilAndEscapedStrings) {
  ASSERT_EQ(MMpush(&m, ITOO(10)), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushString(std::string("a\"\n\0b", 5));
  ASSERT_EQ(command("cmd I I S", 3), 0);
  EXPECT_EQ(text(), "cmd a NIL \"a\\\"\\n\\zb\"");

  for (auto [value, expected] : {std::pair<int32_t, const char*>{-2, "n fffffffe"}, {255, "n ff"}, {0, "n 0"}}) {
    ASSERT_EQ(MMpush(&m, ITOO(value)), 0);
    ASSERT_EQ(command("n I", 1), 0);
    EXPECT_EQ(text(), expected);
  }
  pushString("a\\b");
  pushString("");
  ASSERT_EQ(command("s S S", 2), 0);
  EXPECT_EQ(text(), "s \"a\\\\b\" \"\"");
}

TEST_F(CommTest, TheLimitIs32764BytesOfText) {
  // "x" and a blank and two quotes around the string: 4 bytes beside the escaped string.
  std::string fits(32764 - 4 - 2, 'a');
  fits += std::string("\n", 1);  // escaped to two bytes
  pushString(fits);
  ASSERT_EQ(command("x S", 1), 0);
  EXPECT_EQ(commandBytes().size(), 32767u);
  EXPECT_EQ(commandBytes().substr(0, 2), std::string("\xfd\x7f", 2));  // 32765
  EXPECT_EQ(callNative(isCommTooBig), ITOO(0));
  m.pp++;

  pushString(fits + "a");
  ASSERT_EQ(command("x S", 1), 0);
  EXPECT_EQ(MMsize(&m, OTOP(top())), 1);
  EXPECT_EQ(callNative(isCommTooBig), ITOO(1));
  EXPECT_EQ(stringAt(OTOP(callNative(MBmkscript))), "");
}

TEST_F(CommTest, NilInputsGiveNil) {
  int32_t depth = m.pp;
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushBare("ping");
  EXPECT_EQ(MBcom(&m), 0);
  EXPECT_EQ(m.pp, depth - 1);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(callNative(MBmkscript), NIL);
  EXPECT_EQ(callNative(isCommTooBig), NIL);
}

TEST_F(CommTest, EmptyPrototypeGivesAnEmptyText) {
  ASSERT_EQ(command("", 0), 0);
  EXPECT_EQ(commandBytes(), std::string("\x01\x00\x00", 3));
}

TEST_F(CommTest, UnknownTypeLetterIsAnInternalError) {
  int32_t depth = m.pp;
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  LogCapture log(0);
  EXPECT_EQ(command("cmd F", 1), -2);
  EXPECT_EQ(m.error, -2);
  EXPECT_EQ(m.pp, depth - 1);
  EXPECT_EQ(top(), NIL);
  std::vector<std::string> lines = log.messages();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) EXPECT_EQ(line.rfind("line ", 0), 0u) << line;
}

class CommVarTest : public CommTest {
 protected:
  int commandNamed(const std::string& name, const std::string& letters, int32_t fields) {
    pushString(name);
    // The name lies deepest, below the arguments.
    for (int32_t i = 0; i < fields; i++) {
      int32_t w = MMget(&m, 0);
      MMset(&m, 0, MMget(&m, fields - i));
      MMset(&m, fields - i, w);
    }
    pushTuple(fields);
    pushBare(letters);
    return MBcomv(&m);
  }
};

TEST_F(CommVarTest, NameGivenAtRunTime) {
  int32_t depth = m.pp;
  ASSERT_EQ(MMpush(&m, ITOO(16)), 0);
  ASSERT_EQ(commandNamed("_go2", " I", 1), 0);
  EXPECT_EQ(m.pp, depth - 1);
  EXPECT_EQ(text(), "_go2 10");
}

TEST_F(CommVarTest, NamesThatAreNoIdentifierAreRefusedAsTooBig) {
  for (const std::string& name : {std::string("a b"), std::string("x\"y"), std::string("ok\n__evil 1"),
                                  std::string("9lives"), std::string(""), std::string(128, 'n')}) {
    ASSERT_EQ(commandNamed(name, "", 0), 0) << name;
    EXPECT_EQ(callNative(isCommTooBig), ITOO(1)) << name;
    m.pp++;
  }
  ASSERT_EQ(commandNamed(std::string(127, 'n'), "", 0), 0);
  EXPECT_EQ(callNative(isCommTooBig), ITOO(0));
}

TEST_F(CommVarTest, NilNameGivesNil) {
  int32_t depth = m.pp;
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushTuple(0);
  pushBare("");
  EXPECT_EQ(MBcomv(&m), 0);
  EXPECT_EQ(m.pp, depth - 1);
  EXPECT_EQ(top(), NIL);
}

TEST(CommSize, EscapedSizeCountsTheFourEscapedBytes) {
  EXPECT_EQ(NMBsizetext("a\"\n\0\\b", 6), 10);
  EXPECT_EQ(NMBsizetext("abc", 0), 0);
  EXPECT_EQ(NMBsizetext("abc", -3), -3);
}

}  // namespace
