// Tests of the file natives: file objects over real files, _CopyFile, and the texts of references.
#include "base/file_natives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "objects.h"
#include "partitions.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
    OBJinit();
    ZELMregisterFile();
  }

  // Calls a native with the arguments pushed first to last; answers its result, popped.
  int32_t call(int (*native)(Mmachine*), std::initializer_list<int32_t> args, int expected = 0) {
    int32_t pp = m.pp;
    // The words were read before the pushes: no collection may move their blocks meanwhile.
    m.noGC++;
    for (int32_t w : args) MMpush(&m, w);
    m.noGC--;
    EXPECT_EQ(native(&m), expected);
    EXPECT_EQ(m.pp, pp - 1);
    int32_t result = MMpull(&m);
    m.pp = pp;
    return result;
  }
  // A string value kept in a global slot, so that it survives the collections of later calls.
  int32_t text(const std::string& s, int slot = 7) {
    pushString(s);
    MMsetglobal(&m, slot, MMpull(&m));
    return MMgetglobal(&m, slot);
  }
  std::string textOf(int32_t value) { return ISREF(value) ? stringAt(OTOP(value)) : "<not a string>"; }
  // Opens a file and keeps the File value in global 8.
  int32_t open(const std::string& path) {
    int32_t file = call(FILEOpen, {ITOO(1), text(path)});
    MMsetglobal(&m, 8, file);
    return file;
  }
  int32_t file() { return MMgetglobal(&m, 8); }
  std::string read(int32_t count) { return textOf(call(FILERead, {file(), count})); }
  // _CopyFile of two names (null for NIL), both made before the call reads either.
  int32_t copy(const char* source, const char* destination) {
    MMsetglobal(&m, 7, source ? text(source, 7) : NIL);
    MMsetglobal(&m, 9, destination ? text(destination, 9) : NIL);
    return call(ZELMCopyFile, {MMgetglobal(&m, 7), MMgetglobal(&m, 9)});
  }
  int32_t copy(const std::string& source, const std::string& destination) {
    return copy(source.c_str(), destination.c_str());
  }

  TempFolder folder;
};

TEST_F(FileNativesTest, OpeningAMissingFileGivesNilAndNoObject) {
  EXPECT_EQ(open(folder.at("missing.txt")), NIL);
  EXPECT_EQ(OBJcountT(&m, OBJ_TYPFILE_ZELM), 0);
  EXPECT_EQ(call(FILEOpen, {NIL, text(folder.at("missing.txt"))}), NIL);
  EXPECT_EQ(call(FILEOpen, {ITOO(1), NIL}), NIL);
}

TEST_F(FileNativesTest, ReadTellSeekAndSizeWalkTheFile) {
  folder.write("data.bin", std::string("abcdefghij", 10));
  LogCapture log(16);
  ASSERT_TRUE(ISREF(open(folder.at("data.bin"))));
  EXPECT_EQ(OBJcountT(&m, OBJ_TYPFILE_ZELM), 1);
  EXPECT_EQ(log.messages().back().rfind("\nOpening the file " + folder.at("data.bin") + " : ", 0), 0u);

  EXPECT_EQ(read(ITOO(3)), "abc");
  EXPECT_EQ(call(FILETell, {file()}), ITOO(3));
  EXPECT_EQ(call(FILESize, {file()}), ITOO(10));
  EXPECT_EQ(call(FILETell, {file()}), ITOO(3));
  EXPECT_EQ(read(ITOO(100)), "defghij");
  EXPECT_EQ(read(ITOO(5)), "");
  EXPECT_EQ(read(ITOO(0)), "");
  EXPECT_EQ(call(FILERead, {file(), NIL}), NIL);
  EXPECT_EQ(call(FILERead, {file(), ITOO(-2)}), NIL);

  struct Case {
    int32_t offset, origin, result, position;
  } cases[] = {
      {ITOO(2), ITOO(0), ITOO(0), 2},   {ITOO(3), ITOO(1), ITOO(0), 5},  {ITOO(-4), ITOO(2), ITOO(0), 6},
      {ITOO(-1), NIL, ITOO(0), 9},      {NIL, ITOO(-7), ITOO(0), 9},     {ITOO(-1), ITOO(0), ITOO(-1), 9},
      {ITOO(20), ITOO(0), ITOO(0), 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(FILESeek, {file(), c.offset, c.origin}), c.result) << OTOI(c.offset) << " " << OTOI(c.origin);
    EXPECT_EQ(call(FILETell, {file()}), ITOO(c.position)) << OTOI(c.offset) << " " << OTOI(c.origin);
  }
  EXPECT_EQ(read(ITOO(4)), "");
}

TEST_F(FileNativesTest, CloseDeletesTheObjectAndLeavesAClosedValue) {
  folder.write("data.bin", "xyz");
  ASSERT_TRUE(ISREF(open(folder.at("data.bin"))));
  EXPECT_EQ(call(FILEClose, {file()}), ITOO(0));
  EXPECT_EQ(OBJcountT(&m, OBJ_TYPFILE_ZELM), 0);
  EXPECT_EQ(call(FILETell, {file()}), NIL);
  EXPECT_EQ(call(FILESize, {file()}), NIL);
  EXPECT_EQ(call(FILERead, {file(), ITOO(1)}), NIL);
  EXPECT_EQ(call(FILESeek, {file(), ITOO(0), ITOO(0)}), NIL);
  EXPECT_EQ(call(FILEClose, {file()}), NIL);
  for (int (*native)(Mmachine*) : {FILEClose, FILETell, FILESize}) EXPECT_EQ(call(native, {NIL}), NIL);
}

TEST_F(FileNativesTest, ClosingTheChannelClosesItsFiles) {
  folder.write("data.bin", "xyz");
  ASSERT_TRUE(ISREF(open(folder.at("data.bin"))));
  OBJdelChn(&m, ITOO(1));
  EXPECT_EQ(OBJcountT(&m, OBJ_TYPFILE_ZELM), 0);
  EXPECT_EQ(MMreadPointer(&m, OTOP(file())), nullptr);
  EXPECT_EQ(call(FILETell, {file()}), NIL);
}

TEST_F(FileNativesTest, SizeBeyondTheIntegerRangeIsNil) {
  std::string path = folder.at("large.bin");
  { std::ofstream(path, std::ios::binary) << "x"; }
  std::filesystem::resize_file(path, 0x40000000);
  ASSERT_TRUE(ISREF(open(path)));
  EXPECT_EQ(call(FILESize, {file()}), NIL);
  EXPECT_EQ(call(FILESeek, {file(), ITOO(0), ITOO(2)}), ITOO(0));
  EXPECT_EQ(call(FILETell, {file()}), NIL);
  EXPECT_EQ(call(FILESeek, {file(), ITOO(-1), ITOO(2)}), ITOO(0));
  EXPECT_EQ(call(FILETell, {file()}), ITOO(0x3FFFFFFF));
  EXPECT_EQ(read(ITOO(8)), std::string(1, '\0'));
  EXPECT_EQ(call(FILEClose, {file()}), ITOO(0));
}

TEST_F(FileNativesTest, CopyCreatesMissingDirectoriesAndOverwrites) {
  folder.write("src.txt", "first");
  std::string target = folder.at("deep/er/copy.txt");
  EXPECT_EQ(copy(folder.at("src.txt"), target), ITOO(1));
  EXPECT_EQ(readAll(target), "first");
  folder.write("src.txt", "second, longer");
  EXPECT_EQ(copy(folder.at("src.txt"), target), ITOO(1));
  EXPECT_EQ(readAll(target), "second, longer");
  // A file onto itself stays whole.
  EXPECT_EQ(copy(target, target), ITOO(1));
  EXPECT_EQ(readAll(target), "second, longer");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.at("deep/er")), {}), 1);
}

TEST_F(FileNativesTest, AFailedCopyKeepsTheDestinationAndSaysWhy) {
  folder.write("dst.txt", "kept");
  LogCapture log(16);
  EXPECT_EQ(copy(folder.at("nothing.txt"), folder.at("dst.txt")), NIL);
  EXPECT_EQ(readAll(folder.at("dst.txt")), "kept");
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0].rfind("_CopyFile : error ", 0), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(FileNativesTest, CopyRefusesNilAndEmptyNames) {
  struct Case {
    const char* source;
    const char* destination;
    std::vector<std::string> messages;
  } cases[] = {
      {nullptr, nullptr, {"_CopyFile : source is NIL\n", "_CopyFile : destination is NIL\n"}},
      {nullptr, "b", {"_CopyFile : source is NIL\n"}},
      {"a", nullptr, {"_CopyFile : destination is NIL\n"}},
      {"", "b", {"_CopyFile : source is empty\n"}},
      {"a", ".", {"_CopyFile : destination is empty\n"}},
      {".", "", {"_CopyFile : source is empty\n", "_CopyFile : destination is empty\n"}},
  };
  for (const Case& c : cases) {
    LogCapture log(16);
    EXPECT_EQ(copy(c.source, c.destination), NIL);
    EXPECT_EQ(log.messages(), c.messages) << (c.source ? c.source : "NIL");
  }
}

TEST_F(FileNativesTest, FileNameIsTheLastComponent) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"dir/sub/file.pkg", "file.pkg"}, {"C:\\dir\\file.pkg", "file.pkg"}, {"a\\b/c", "c"},
      {"plain", "plain"},               {"dir/", ""},                      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(textOf(call(GetFileNameFromP, {text(c.path)})), c.name) << c.path;
  std::string longName(400, 'n');
  EXPECT_EQ(textOf(call(GetFileNameFromP, {text("d/" + longName)})), longName);
  EXPECT_EQ(call(GetFileNameFromP, {NIL}), NIL);
}

TEST_F(FileNativesTest, PathInsidePartitionMatchesRootsWithoutCase) {
  Packdir first{}, second{};
  strcpy(first.path, "/zelm/Cache/");
  strcpy(second.path, "/Zelm/Disk/");
  first.next = &second;
  Packdir* saved = Firstpack;
  Firstpack = &first;
  struct Case {
    std::string path;
    int32_t nil;
    const char* inside;
  } cases[] = {
      {"/zelm/cache/a.pkg", 0, "a.pkg"},
      {"/ZELM/disk/Sub\\File.PKG", 0, "Sub/File.PKG"},
      {"\\zelm\\disk\\x", 0, "x"},
      {"/zelm/Disk/", 0, ""},
      {"/zelm/other/a.pkg", NIL, nullptr},
      {"/zelm/Dis", NIL, nullptr},
      {"/zelm/disk/" + std::string(1012, 'a'), NIL, nullptr},
  };
  for (const Case& c : cases) {
    int32_t result = call(PtoZelm, {text(c.path)});
    if (c.inside) EXPECT_EQ(textOf(result), c.inside) << c.path;
    else EXPECT_EQ(result, NIL) << c.path;
  }
  EXPECT_EQ(textOf(call(PtoZelm, {text("/zelm/disk/" + std::string(1011, 'a'))})), std::string(1011, 'a'));
  EXPECT_EQ(call(PtoZelm, {NIL}), NIL);
  Firstpack = saved;
}

}  // namespace
