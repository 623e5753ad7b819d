// What the dialogs compute before a chooser opens: filter items, start folders, the home folder's
// placeholders, and the rows of "DLG.pkg".
#include "dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Checks the parts of the dialogs that need no window: parsing filters, choosing start folders,
// finding the home folder and the package table. The cases are tables of input and expected
// output, run through the real functions. Filters hold NULs inside the text, so this helper builds
// them from a literal and an explicit size. The home folder test changes HOME for the whole
// process and puts it back at the end.
std::string bytes(const char* text, size_t size) { return std::string(text, size); }

TEST(DialogFilterTest, ItemsOfTheFilterPairs) {
  struct Case {
    std::string filter;
    Items items;
  };
  // The rows pin down where parsing stops. With A, B and C, B's pattern is empty, which ends the
  // list, so C is never reached. A final pattern without its NUL still counts, as in "Cut", but a
  // description without a pattern gives nothing.
  const Case cases[] = {
      {bytes("Img\0*.png;*.jpg\0", 17), {{"Img", "png,jpg"}}},
      // The default filter and the folder dialog's give no item.
      {bytes("All Files (*.*)\0*.*\0\0", 21), {}},
      {"*.*", {}},
      {bytes("Mixed\0*.*;*.png\0", 16), {{"Mixed", ",png"}}},
      {bytes("A\0*.a\0B\0\0C\0*.c\0", 16), {{"A", "a"}}},
      {bytes("A\0*.a\0B\0*.b;\0\0", 15), {{"A", "a"}, {"B", "b"}}},
      // A description in Latin-1 reaches the chooser in UTF-8; patterns stay as they are.
      {bytes("Caf\xe9\0*.txt\0", 11), {{"Caf\xc3\xa9", "txt"}}},
      {bytes("Img", 4), {}},
      {"", {}},
      {bytes("\0Img\0*.png\0", 11), {}},
      {bytes("Cut\0*.png", 9), {{"Cut", "png"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(filterItems(c.filter), c.items) << c.filter;
}

// Guards against a length limit on patterns: all 100000 characters must come through in a single
// item.
TEST(DialogFilterTest, AHugeFilterOfOnePairIsOneItem) {
  std::string filter = "Big" + std::string(1, '\0') + std::string(100000, 'x') + std::string(1, '\0');
  Items items = filterItems(filter);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].second.size(), 100000u);
}

TEST(DialogDirectoryTest, StartFolders) {
  struct Case {
    const char* argument;
    const char* directory;
  };
  // Joining is plain concatenation, so "/abs" keeps both slashes and gives "/part//abs". "1:\x"
  // isn't a drive, as it doesn't start with a letter.
  const Case cases[] = {
      {"rel", "/part/rel"},        {"/abs", "/part//abs"}, {"/", "/part/"},
      {"", "/part/"},              {"%pictures%/x", "%pictures%/x"}, {"C:\\x", "C:\\x"},
      {"C:", "/part/C:"},          {"1:\\x", "/part/1:\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(initialDirectory("/part/", c.argument), c.directory) << c.argument;
}

TEST(DialogDirectoryTest, TheHomeFolderLosesOneTrailingSeparator) {
  const char* saved = getenv("HOME");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  std::string keep = saved ? saved : "";
  struct Case {
    const char* home;
    const char* word;
    const char* path;
  };
  const Case cases[] = {
      {"/home/u", "%documents%", "/home/u/Documents"},
      {"/home/u/", "%pictures%", "/home/u/Pictures"},
      {"/home/u\\", "%downloads%", "/home/u/Downloads"},
      {"/home/u//", "%documents%", "/home/u//Documents"},
      {"/home/u", "%music%", ""},
  };
  // GetSystemPath() reads HOME on each call, so every row sees its own value.
  // ReplacePlaceholdersWithSystemPaths() would keep the paths from its first call.
  for (const Case& c : cases) {
    setenv("HOME", c.home, 1);
    EXPECT_EQ(Dialog::GetSystemPath(c.word), c.path) << c.home << " " << c.word;
  }
  if (saved) {
    setenv("HOME", keep.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

// Fixes names, order and count, so adding, removing or moving a row in base_dlg means changing
// this list too. Rows 4 and 5 are the two constants, stored in the tagged form that ITOO gives.
TEST(DialogPackageTest, TheRowsStandInTheirOrder) {
  const char* names[] = {"OpenBox", "OpenBoxMulti", "SaveBox", "MessageBox", "DLGSAVE_OVERWRITEPROMPT",
                         "DLGSAVE_HIDEREADONLY", "_DLGOpenFile", "_DLGOpenFileMulti", "_DLGSaveFile",
                         "_DLGSaveFileEx", "_DLGOpenDir", "_DLGMessageBox", "_DLGClose", "_DLGrflopen",
                         "_DLGrflopenMulti", "_DLGrflsave", "_DLGrflopenDir", "_DLGrflmessage"};
  ASSERT_EQ(base_dlg_count, 18);
  for (int i = 0; i < base_dlg_count; i++) EXPECT_STREQ(base_dlg[i].name, names[i]) << i;
  EXPECT_EQ(base_dlg[4].value, ITOO(2));
  EXPECT_EQ(base_dlg[5].value, ITOO(4));
}

}  // namespace
