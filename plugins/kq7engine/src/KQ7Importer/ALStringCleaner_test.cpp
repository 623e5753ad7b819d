// The importer's name filter: blanks, accents, bytes dropped, capitals kept, the counter appended.
#include "ALStringCleaner.h"

#include <gtest/gtest.h>

namespace {

// Checks the name filter, the counter and the UTF-8 functions. The counter is static and outlives
// a test, so the tests that use it reset it before they start and again at the end; the UTF-8 test
// needs no reset.
TEST(ALStringCleaner, FiltersByTheSwitchesAndAppendsTheCounter) {
  struct Row {
    std::string name;
    bool identifier, lower, ascii, blanks;
    std::string cleaned;
  };
  // Row order matters: the rows with the identifier switch take 0, 1 and 2 in turn. In
  // "caf\xC3\xA9" the two UTF-8 bytes lie outside both accent ranges, so both are dropped and no
  // "e" appears.
  const Row rows[] = {
      {"", true, false, false, false, "0"},
      {"", true, false, false, false, "1"},
      {"a\tb\nc\vd\fe\rf g", false, false, false, true, "a_b_c_d_e_f_g"},
      {"a\tb\nc\vd\fe\rf g", false, false, true, false, "abcdefg"},
      {"My Node", false, true, true, true, "My_Node"},
      {"caf\xE9 \xE0\xE6\xE8\xEB", false, false, true, true, "cafe_aaee"},
      {"caf\xC3\xA9", false, false, true, false, "caf"},
      {"\xC0\xE7x-y.z_#!", false, false, true, false, "x-y.z_"},
      {"My Node", true, true, true, true, "My_Node2"},
  };
  ALStringCleaner::resetUID();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ALStringCleaner::cleanString(row.name, row.identifier, row.lower, row.ascii, row.blanks), row.cleaned);
  }
  // Three rows asked for an identifier; the others must leave the counter alone.
  EXPECT_EQ(ALStringCleaner::uids, 3);
  EXPECT_EQ(ALStringCleaner::getUID(), "3");
  ALStringCleaner::resetUID();
}

TEST(ALStringCleaner, CurentUIDPeeksAndGetFirstIDTakes) {
  ALStringCleaner::resetUID();
  EXPECT_EQ(ALStringCleaner::curentUID(), "0");
  EXPECT_EQ(ALStringCleaner::curentUID(), "0");
  EXPECT_EQ(ALStringCleaner::getUID(), "0");
  EXPECT_EQ(ALStringCleaner::curentUID(), "1");
  EXPECT_EQ(ALStringCleaner::getFirstID(), 1);
  EXPECT_EQ(ALStringCleaner::getFirstID(), 2);
  // getFirstID took 1 and 2 from the counter, so the name gets 3.
  EXPECT_EQ(ALStringCleaner::cleanString("n", true, true, true, true), "n3");
  ALStringCleaner::resetUID();
  EXPECT_EQ(ALStringCleaner::getFirstID(), 0);
  ALStringCleaner::resetUID();
}

TEST(ALStringCleaner, Latin1BecomesUtf8AndUtf8IsRecognised) {
  EXPECT_EQ(ALStringCleaner::to_utf8("plain/ascii.ply"), "plain/ascii.ply");
  EXPECT_EQ(ALStringCleaner::to_utf8("cub\xE9.ply"), "cub\xC3\xA9.ply");
  EXPECT_EQ(ALStringCleaner::to_utf8("\x80\xFF").size(), 4u);
  EXPECT_EQ(ALStringCleaner::to_utf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
  struct Row {
    std::string text;
    bool utf8;
  };
  // The refused rows hold a lone Latin-1 byte, a cut sequence, an overlong form, the surrogate
  // U+D800, the code 0x110000 and a continuation byte without a lead.
  const Row rows[] = {
      {"", true},
      {"cube.ply", true},
      {"cub\xC3\xA9.ply", true},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"cub\xE9.ply", false},
      {"\xC3", false},
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xA9", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ALStringCleaner::isUtf8(row.text), row.utf8);
  }
}

}  // namespace
