// Byte sequences of the code writer, the overflow rule, the tail-call rewrite and saved code blocks.
#include "vm/bytecode_stream.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "testsupport/machine_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the writer by filling small streams and comparing their bytes, offsets, error state and
// log output with literal values. Most cases are table rows run on a fresh stream each, so an
// overflow or a leftover byte cannot carry over to the next row. The tests of saved blocks also
// need a machine, because `save` allocates in its heap. Expected opcodes are written as numbers,
// so renumbering the opcode list makes these tests fail.
Bytes contents(const BytecodeStream& s) { return Bytes(s.buffer, s.buffer + s.length); }

// The figure is the default capacity, 0x20000, even when the stream that overflowed holds only 8
// bytes.
const std::string kOverflow =
    "(!) The temporary bytecode pool is not sufficiently       large (131072 bytes, by default)\n";

struct WriterCase {
  const char* what;
  std::function<int(BytecodeStream&)> write;
  // 0 when written, -2 when a limit is exceeded; no row overflows its stream.
  int result;
  Bytes bytes;
};

}  // namespace

// The rows sit on both sides of each switch of form: 2 and 3 for integers, 7 and 8 for locals, 255
// and 256 for tuples. The unknown accessor kind returns 0 although it writes nothing.
TEST(BytecodeWriters, ShortAndLongForms) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const WriterCase cases[] = {
      {"pushint 0", [](BytecodeStream& s) { return s.writePushint(0); }, 0, {77}},
      {"pushint 2", [](BytecodeStream& s) { return s.writePushint(2); }, 0, {79}},
      {"pushint 3", [](BytecodeStream& s) { return s.writePushint(3); }, 0, {76, 3, 0, 0, 0}},
      {"pushint -1", [](BytecodeStream& s) { return s.writePushint(-1); }, 0, {76, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"pushfloat 0", [](BytecodeStream& s) { return s.writePushfloat(0.0f); }, 0, {105}},
      {"pushfloat -0", [](BytecodeStream& s) { return s.writePushfloat(-0.0f); }, 0, {105}},
      {"pushfloat 1", [](BytecodeStream& s) { return s.writePushfloat(1.0f); }, 0, {106}},
      {"pushfloat 0.5", [](BytecodeStream& s) { return s.writePushfloat(0.5f); }, 0, {104, 0, 0, 0, 0x3F}},
      {"pushfloat nan", [nan](BytecodeStream& s) { return s.writePushfloat(nan); }, 0, {104, 0, 0, 0xC0, 0x7F}},
      {"tuple 0", [](BytecodeStream& s) { return s.writeNewtuple(0); }, 0, {55, 0}},
      {"tuple 1", [](BytecodeStream& s) { return s.writeNewtuple(1); }, 0, {56}},
      {"tuple 2", [](BytecodeStream& s) { return s.writeNewtuple(2); }, 0, {57}},
      {"tuple 255", [](BytecodeStream& s) { return s.writeNewtuple(255); }, 0, {55, 0xFF}},
      {"tuple 256", [](BytecodeStream& s) { return s.writeNewtuple(256); }, -2, {}},
      {"read local 7", [](BytecodeStream& s) { return s.writeAccessor(ACC_LOCAL, true, 7); }, 0, {22}},
      {"read local 8", [](BytecodeStream& s) { return s.writeAccessor(ACC_LOCAL, true, 8); }, 0, {14, 8}},
      {"write local 0", [](BytecodeStream& s) { return s.writeAccessor(ACC_LOCAL, false, 0); }, 0, {24}},
      {"write local 255", [](BytecodeStream& s) { return s.writeAccessor(ACC_LOCAL, false, 255); }, 0, {23, 0xFF}},
      {"local 256", [](BytecodeStream& s) { return s.writeAccessor(ACC_LOCAL, true, 256); }, -2, {}},
      {"read global 7", [](BytecodeStream& s) { return s.writeAccessor(ACC_GLOBAL, true, 7); }, 0, {40}},
      {"write global 300", [](BytecodeStream& s) { return s.writeAccessor(ACC_GLOBAL, false, 300); }, 0, {41, 0x2C, 1}},
      {"read global 300", [](BytecodeStream& s) { return s.writeAccessor(ACC_GLOBAL, true, 300); }, 0, {32, 0x2C, 1}},
      {"global 65535", [](BytecodeStream& s) { return s.writeAccessor(ACC_GLOBAL, true, 65535); }, 0, {32, 0xFF, 0xFF}},
      {"global 65536", [](BytecodeStream& s) { return s.writeAccessor(ACC_GLOBAL, true, 65536); }, -2, {}},
      {"read field 3", [](BytecodeStream& s) { return s.writeAccessor(ACC_FIELD, true, 3); }, 0, {62}},
      {"write field 9", [](BytecodeStream& s) { return s.writeAccessor(ACC_FIELD, false, 9); }, 0, {67, 9}},
      {"field 256", [](BytecodeStream& s) { return s.writeAccessor(ACC_FIELD, false, 256); }, -2, {}},
      {"read element", [](BytecodeStream& s) { return s.writeAccessor(ACC_ELEMENT, true, 1000); }, 0, {52}},
      {"write element", [](BytecodeStream& s) { return s.writeAccessor(ACC_ELEMENT, false, 0); }, 0, {53}},
      {"unknown kind", [](BytecodeStream& s) { return s.writeAccessor(static_cast<Accessor>(4), true, 0); }, 0, {}},
      {"string abc", [](BytecodeStream& s) { return s.writeOp(OP_PUSHSTR, "abc"); }, 0, {13, 3, 0, 0, 0, 'a', 'b', 'c'}},
      {"assert line", [](BytecodeStream& s) { return s.writeOp(OP_ASSERT, 300); }, 0, {123, 0x2C, 1, 0, 0}},
  };
  for (const WriterCase& c : cases) {
    BytecodeStream s(64);
    LogCapture log;
    EXPECT_EQ(c.write(s), c.result) << c.what;
    EXPECT_EQ(contents(s), c.bytes) << c.what;
    // An exceeded limit shows in the result alone; the stream's error state is kept for overflows.
    EXPECT_EQ(s.error, 0) << c.what;
    // A refused operand logs twice: the message with the limit, then the line that `merrlog` adds.
    EXPECT_EQ(log.messages().size(), c.result == -2 ? 2u : 0u) << c.what;
  }
}

// Pins the exact texts and line numbers, which are constants in the writer and do not follow its
// source lines. The field index -1 turns into 4294967295 when made unsigned, so it fails the same
// comparison as an index that is too large.
TEST(BytecodeWriters, LimitMessagesNameTheLimitAndTheLine) {
  struct Case {
    std::function<int(BytecodeStream&)> write;
    std::vector<std::string> messages;
  } cases[] = {
      {[](BytecodeStream& s) { return s.writeNewtuple(256); },
       {"(!) Structures or tuples may not contain more than 256 fields\n", "line 489 in compiler/coder\n"}},
      {[](BytecodeStream& s) { return s.writeAccessor(ACC_LOCAL, false, 300); },
       {"(!) Function uses more than 256 local variables\n", "line 504 in compiler/coder\n"}},
      {[](BytecodeStream& s) { return s.writeAccessor(ACC_GLOBAL, true, 65536); },
       {"(!) Function references more than 65536 global variables\n", "line 517 in compiler/coder\n"}},
      {[](BytecodeStream& s) { return s.writeAccessor(ACC_FIELD, true, -1); },
       {"(!) Structures or tuples may not contain more than 256 fields\n", "line 530 in compiler/coder\n"}},
  };
  for (const Case& c : cases) {
    BytecodeStream s(16);
    LogCapture log;
    EXPECT_EQ(c.write(s), -2);
    EXPECT_EQ(log.messages(), c.messages);
    // The limit is tested before the opcode is written, so no half instruction is left behind.
    EXPECT_EQ(s.length, 0u);
  }
}

// The offsets add up from the sizes: 1, 2 and 4 bytes put the first string at 7, its count and
// three letters take 7 more, and the empty string at 14 is a count alone, ending at 18.
TEST(BytecodeStream, RawWritesReturnTheirOffset) {
  BytecodeStream s(32);
  EXPECT_EQ(s.writeByte(1), 0u);
  EXPECT_EQ(s.writeInt16(0x0302), 1u);
  EXPECT_EQ(s.writeInt32(0x07060504), 3u);
  // The start of the 32-bit write, not its end at 7.
  EXPECT_EQ(s.last, 3u);
  EXPECT_EQ(s.writeString("abc"), 7u);
  EXPECT_EQ(s.writeString(""), 14u);
  EXPECT_EQ(contents(s), (Bytes{1, 2, 3, 4, 5, 6, 7, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0}));
  s.align();
  EXPECT_EQ(s.length, 18u);
}

// Lays out an if with two branches: the conditional jump at 1 has its target at 2, the first
// branch starts at 6, the jump over the second branch is at 7 with its target at 8, the second
// branch is at 12 and the return at 13.
TEST(BytecodeStream, ForwardJumpsAreBackPatched) {
  BytecodeStream s(64);
  s.writeOp(OP_GETLOC0);
  uint32_t toElse = s.writeJump(OP_JUMPIFNOT);
  EXPECT_EQ(toElse, 2u);
  s.writePushint(1);
  uint32_t toEnd = s.writeJump(OP_JUMP);
  // Patched after the jump that closes the first branch, so that the target is 12, just past that
  // jump.
  s.backPatch(toElse, static_cast<int32_t>(s.length));
  s.writePushint(2);
  s.backPatch(toEnd, static_cast<int32_t>(s.length));
  s.writeOp(OP_RET);
  EXPECT_EQ(contents(s), (Bytes{15, 6, 12, 0, 0, 0, 78, 4, 13, 0, 0, 0, 79, 11}));
  // 12 + 4 = 16 exceeds the 14 bytes written, though the buffer itself has room for 64.
  s.backPatch(12, 7);  // would pass the end: ignored
  EXPECT_EQ(s.length, 14u);
  EXPECT_EQ(s.buffer[12], 79);
}

TEST(BytecodeStream, DisabledStreamStoresNothing) {
  BytecodeStream s(32);
  s.writeByte(9);
  s.enabled = false;
  EXPECT_EQ(s.writeString("abc"), 0u);
  // The result is the error state, so a disabled stream answers 0 just as a successful write does.
  EXPECT_EQ(s.writePushint(1000), 0);
  EXPECT_EQ(s.writeJump(OP_JUMP), 0u);
  s.backPatch(0, 0x11111111);
  EXPECT_EQ(s.length, 1u);
  // Still the offset of the byte written before the stream was disabled.
  EXPECT_EQ(s.last, 0u);
  s.enabled = true;
  EXPECT_EQ(contents(s), Bytes{9});
}

TEST(BytecodeStream, OverflowFailsTheFunctionUntilReset) {
  BytecodeStream s(8);
  LogCapture log;
  for (int i = 0; i < 6; i++) s.writeByte(OP_NOP);
  EXPECT_EQ(s.writeInt32(5), 0u);  // 4 bytes with 2 left
  EXPECT_EQ(s.length, 6u);
  EXPECT_EQ(s.error, -1);
  // The opcode byte still fits, as 6 of 8 bytes are used, but its four operand bytes do not; the
  // result is -1 either way because the error persists.
  EXPECT_EQ(s.writePushint(100), -1);
  // Two writes failed, yet one report was made: the second found the error already set.
  EXPECT_EQ(log.messages(), std::vector<std::string>{kOverflow});

  s.reset();
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(s.length, 0u);
  // The same instruction that failed above now fits, which shows that the reset freed the space as
  // well as the error.
  EXPECT_EQ(s.writePushint(100), 0);
  EXPECT_EQ(s.writeOp(OP_RET), 0);
  EXPECT_EQ(s._check(), 0);
  EXPECT_EQ(contents(s), (Bytes{76, 100, 0, 0, 0, 11}));
}

// Covers both places where a string can fail: in its text, after the count was stored, and in the
// count itself.
TEST(BytecodeStream, StringThatDoesNotFitStoresNoBytes) {
  BytecodeStream s(10);
  LogCapture log;
  // The count takes 4 of the 10 bytes and the 8 letters do not fit in the remaining 6.
  EXPECT_EQ(s.writeString("abcdefgh"), 0u);
  EXPECT_EQ(s.error, -1);
  EXPECT_LE(s.length, 10u);
  BytecodeStream full(3);
  EXPECT_EQ(full.writeString("a"), 0u);
  EXPECT_EQ(full.length, 0u);
  // `_check` looks at the room, not at the error state, so it still answers 0 after the failed
  // string.
  EXPECT_EQ(full._check(), 0);
  full.writeByte(1);
  full.writeByte(2);
  full.writeByte(3);
  EXPECT_EQ(full._check(), -1);
}

// In these bytes 8 is a call, 9 a tail call, 4 a jump and 11 a return. In the second row the call
// at 0 is followed by a jump to 7, where the return stands, so only byte 0 changes and the jump
// stays. In the row of two calls the first is followed by a call, not a return, and is kept.
TEST(BytecodeStream, TailCallRewrite) {
  struct Case {
    const char* what;
    Bytes code;
    Bytes expected;
  } cases[] = {
      {"call ret", {8, 11}, {9, 11}},
      {"call jump L ... L: ret", {8, 4, 7, 0, 0, 0, 1, 11}, {9, 4, 7, 0, 0, 0, 1, 11}},
      {"through two jumps", {8, 4, 6, 0, 0, 0, 4, 12, 0, 0, 0, 1, 11}, {9, 4, 6, 0, 0, 0, 4, 12, 0, 0, 0, 1, 11}},
      {"backward jump", {1, 8, 4, 0, 0, 0, 0, 11}, {1, 8, 4, 0, 0, 0, 0, 11}},
      {"call then pop", {8, 1, 11}, {8, 1, 11}},
      {"call call ret", {8, 8, 11}, {8, 9, 11}},
      {"jump past the end", {8, 4, 50, 0, 0, 0, 11}, {8, 4, 50, 0, 0, 0, 11}},
      // Both branches of an if end the function: the else branch lies between the first call and
      // its jump's target and is rewritten too.
      {"both branches",
       {15, 6, 13, 0, 0, 0, 16, 8, 4, 15, 0, 0, 0, 17, 8, 11},
       {15, 6, 13, 0, 0, 0, 16, 9, 4, 15, 0, 0, 0, 17, 9, 11}},
      // Operand bytes that look like calls are stepped over.
      {"operands", {76, 8, 8, 8, 8, 80, 8, 13, 1, 0, 0, 0, 8, 11}, {76, 8, 8, 8, 8, 80, 8, 13, 1, 0, 0, 0, 8, 11}},
  };
  for (const Case& c : cases) {
    BytecodeStream s(64);
    // Raw bytes allow code that the instruction writers would not produce by themselves, such as a
    // target of 50 in 7 bytes.
    for (uint8_t b : c.code) s.writeByte(b);
    // In the last row the string's only text byte is 8 and stands right before the return; it
    // survives because the walk steps by whole instructions.
    s.optimise();
    EXPECT_EQ(contents(s), c.expected) << c.what;
  }
}

class BytecodeSave : public MachineTest {};

TEST_F(BytecodeSave, CodeBlocksHoldTheBytesInWholeWords) {
  struct Case {
    uint32_t length;
    // The length divided by four, rounded up: 5 bytes need 2 words and 8 bytes also need 2.
    int32_t words;
  } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}};
  for (const Case& c : cases) {
    BytecodeStream s(16);
    // No value is zero, so code bytes cannot be mistaken for the padding.
    for (uint32_t i = 0; i < c.length; i++) s.writeByte(static_cast<uint8_t>(0xA0 + i));
    LogCapture log;
    int32_t ref = s.save(&m);
    // Even an empty function yields a block and a valid reference, not a failure value.
    ASSERT_TRUE(ISREF(ref));
    int32_t block = OTOP(ref);
    EXPECT_EQ(MMtype(&m, block), TYPEBUF);
    EXPECT_EQ(MMsize(&m, block), c.words) << c.length;
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(MMstart(&m, block));
    EXPECT_EQ(Bytes(payload, payload + c.length), contents(s));
    // With 5 bytes in 2 words this checks payload bytes 5 to 7.
    for (int32_t i = static_cast<int32_t>(c.length); i < c.words * 4; i++) EXPECT_EQ(payload[i], 0);
  }
}

// The message has level 8, so a capture at level 0 stays empty while one at level 8 holds it.
TEST_F(BytecodeSave, SaveLogsTheRunningTotalAtVerboseLevel) {
  BytecodeStream s(16);
  s.writeOp(OP_RET);
  {
    LogCapture quiet(0);
    // This save adds to the running total even though its message is not captured.
    s.save(&m);
    EXPECT_TRUE(quiet.messages().empty());
  }
  LogCapture log(8);
  s.writePushint(5);
  ASSERT_TRUE(ISREF(s.save(&m)));
  // The collector logs at the same level when every allocation collects: look for the line alone.
  const std::string text = log.text();
  // One byte for the return and five for the long integer form make 6. The total is left out of
  // the search because it is shared by every stream in the process and depends on the saves made
  // before.
  size_t at = text.find(" : 6 bytes generated (for a total of ");
  ASSERT_NE(at, std::string::npos) << text;
  // The closing text has 7 characters before its newline, so this holds only if it ends the same
  // line, with nothing but the total in between.
  EXPECT_EQ(text.find(" bytes)\n", at), text.find('\n', at) - 7);
}

// Ties the shared stream to the figure that the overflow message prints.
TEST(BytecodeStream, ProcessStreamHasTheDefaultCapacity) {
  EXPECT_EQ(theCode.capacity, 0x20000u);
  EXPECT_TRUE(theCode.enabled);
}
