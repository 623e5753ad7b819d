// The importer's name filter: blanks, accents, bytes dropped, capitals kept, the counter appended.
#include "ALStringCleaner.h"

#include <gtest/gtest.h>

namespace {

TEST(ALStringCleaner, FiltersByTheSwitchesAndAppendsTheCounter) {
  struct Row {
    std::string name;
    bool identifier, lower, ascii, blanks;
    std::string cleaned;
  };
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
  EXPECT_EQ(ALStringCleaner::uids, 3);
  EXPECT_EQ(ALStringCleaner::getUID(), "3");
  ALStringCleaner::resetUID();
}

}  // namespace
