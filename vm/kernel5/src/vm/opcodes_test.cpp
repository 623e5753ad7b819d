// Checks of the opcode list and the built-in operator table against the instruction set.
#include "vm/opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Opcodes, OperandKindsOfEveryOpcode) {
  const std::set<int> target{4, 5, 6}, byte{14, 23, 55, 58, 67, 80}, int16{32, 41}, int32{76, 123};
  for (int op = 0; op < OP_COUNT; op++) {
    int expected = OPK_NONE;
    if (target.count(op)) expected = OPK_TARGET;
    if (byte.count(op)) expected = OPK_BYTE;
    if (int16.count(op)) expected = OPK_INT16;
    if (int32.count(op)) expected = OPK_INT32;
    if (op == 13) expected = OPK_STRING;
    if (op == 104) expected = OPK_FLOAT;
    EXPECT_EQ(bytecode[op], expected) << "opcode " << op;
  }
  EXPECT_EQ(OPoperandKind(200), OPK_NONE);
}

TEST(Opcodes, NamesFollowTheNumbering) {
  struct Row {
    int op;
    const char* name;
  } rows[] = {{0, "nop"},       {8, "call"},      {9, "tailcall"}, {11, "ret"},     {15, "getloc0"},
              {22, "getloc7"},  {31, "setloc7"},  {40, "getglob7"}, {49, "setglob7"}, {59, "getfield0"},
              {75, "setfield7"}, {79, "pushint2"}, {92, "not"},      {103, "non"},    {106, "pushfloat1"},
              {119, "gef"},     {125, "remloc"},  {127, "incf"},   {137, "swap2"},  {144, "kEcho"}};
  for (const Row& row : rows) EXPECT_STREQ(OPname(static_cast<uint8_t>(row.op)), row.name);
  EXPECT_STREQ(OPname(145), "nop");
  EXPECT_STREQ(OPname(255), "nop");
  std::set<std::string> names(opcodeNames, opcodeNames + OP_COUNT);
  EXPECT_EQ(names.size(), static_cast<size_t>(OP_COUNT));
}

TEST(Opcodes, InstructionLengthStepsOverOperandsAndStopsAtTheEnd) {
  const uint8_t code[] = {OP_PUSHSTR, 2, 0, 0, 0, 'h', 'i', OP_GETGLOB, 1, 0, OP_PUSHINT, 1, 2, 3, 4, OP_RET};
  const uint32_t n = sizeof code;
  EXPECT_EQ(OPinstructionLength(code, 0, n), 7u);
  EXPECT_EQ(OPinstructionLength(code, 7, n), 3u);
  EXPECT_EQ(OPinstructionLength(code, 10, n), 5u);
  EXPECT_EQ(OPinstructionLength(code, 15, n), 1u);
  EXPECT_EQ(OPinstructionLength(code, 16, n), 0u);
  EXPECT_EQ(OPinstructionLength(code, 10, 14), 0u);  // operand cut off
  const uint8_t huge[] = {OP_PUSHSTR, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(OPinstructionLength(huge, 0, sizeof huge), 0u);
}

TEST(Specials, RowsInLookupOrder) {
  EXPECT_EQ(Mismagstd("sizetab"), 0);
  EXPECT_EQ(Mismagstd("mktab"), 1);
  EXPECT_EQ(Mismagstd("gef"), 35);
  EXPECT_EQ(Mismagstd("mknode"), 38);
  EXPECT_EQ(Mismagstd("mkfun8"), 46);
  EXPECT_EQ(Mismagstd("mkfun9"), -1);
  EXPECT_EQ(Mismagstd("Add"), -1);
  EXPECT_EQ(Mismagstd(nullptr), -1);

  struct Row {
    const char* name;
    int args;
    const char* type;
    int op;
  } rows[] = {{"sizetab", 1, "fun [tab u0] I", 51},
              {"mktab", 2, "fun [I u0] tab u0", 50},
              {"shr", 2, "fun [u0 u0] I", 94},
              {"orb", 2, "fun [I I] I", 102},
              {"non", 1, "fun [I] I", 103},
              {"ftoi", 1, "fun [F] I", 108},
              {"negf", 1, "fun [F] F", 113},
              {"break", 0, "fun [] I", 122},
              {"assert", 1, "fun [I] I", 123},
              {"mknode", 2, "fun [fun [u0 u1] u2 u1] fun [u0] u2", 12},
              {"mkfun1", 2, "fun [fun [u0] u1 u0] fun [] u1", 12},
              {"mkfun8", 2, "fun [fun [u0 u1 u2 u3 u4 u5 u6 u7] u8 u7] fun [u0 u1 u2 u3 u4 u5 u6] u8", 12}};
  for (const Row& row : rows) {
    int i = Mismagstd(row.name);
    ASSERT_GE(i, 0) << row.name;
    EXPECT_EQ(specials[i].args, row.args) << row.name;
    EXPECT_STREQ(specials[i].type, row.type) << row.name;
    EXPECT_EQ(specials[i].opcode, row.op) << row.name;
  }
  // Every row's name is also the opcode's own name, except the closure builders.
  for (const Special& s : specials)
    if (s.opcode != OP_MKFUN) {
      EXPECT_STREQ(OPname(s.opcode), s.name);
    }
  EXPECT_STREQ(specials[40].type, specials[38].type);  // mknode types as mkfun2
}
