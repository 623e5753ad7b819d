// The BMP reader on files written here (8-bit files with a larger header, 16- and 24-bit files
// into 8 bits) and the writers' failures: no folder, and a file size limit that stops the write.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bitmap.h"
#include "bitmap_fixture.h"
#include "bitmap_natives.h"
#include "string_values.h"

namespace {

// A folder of the test's own, removed with its files at the end.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/zelm_bmp_XXXXXX";
    const char* dir = mkdtemp(pattern);
    path = dir ? dir : "";
  }
  ~TempDir() {
    if (!path.empty()) {
      EXPECT_EQ(system(("rm -rf '" + path + "'").c_str()), 0);
    }
  }
};

void put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) s.push_back(char(v >> (8 * i)));
}

// A BMP file: a header of `infoSize` bytes, then the palette and the rows as given.
std::string bmpFile(int32_t width, int32_t height, int bits, uint32_t infoSize, const std::string& palette,
                    const std::string& rows) {
  std::string f = "BM";
  uint32_t offset = 14 + infoSize + uint32_t(palette.size());
  put(f, offset + uint32_t(rows.size()), 4);
  put(f, 0, 4);
  put(f, offset, 4);
  put(f, infoSize, 4);
  put(f, uint32_t(width), 4);
  put(f, uint32_t(height), 4);
  put(f, 1, 2);
  put(f, uint32_t(bits), 2);
  put(f, 0, 4);
  put(f, 0, 4);
  put(f, 0, 4);
  put(f, 0, 4);
  put(f, uint32_t(palette.size() / 4), 4);
  put(f, 0, 4);
  f.resize(14 + infoSize, '\0');
  return f + palette + rows;
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Loaded {
  int32_t record[lib2d::BITMAP_RECORD_WORDS] = {};
  lib2d::BitmapFields f;
  ~Loaded() {
    free(lib2d::readBitmapPointer(record, lib2d::BMREC_PIXELS));
    free(lib2d::readBitmapPointer(record, lib2d::BMREC_PALETTE));
  }
};

class BmpFilesTest : public BitmapTest {
 protected:
  // _SAVEbitmap of the global b24 to a host path, called as the interpreter calls it.
  int32_t saveB24(const std::string& path) {
    if (evaluate("b24") != 1 || ww->MMpush(m, result()) || Mpushstrbloc(m, path.c_str())) return -2;
    if (GRSaveBitmap(m) != 0) return -2;
    return ww->MMpull(m);
  }
};

TEST_F(BitmapTest, APaletteIsReadAfterTheFilesOwnHeaderAndUnlistedEntriesAreBlack) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::string& dir = temp.path;
  // Two colours after a 108-byte header; pixels 0 and 1.
  std::string palette = std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
  writeFile(dir + "/p.bmp", bmpFile(2, 1, 8, 108, palette, std::string("\0\1\0\0", 4)));
  Loaded l;
  LoadBMP((dir + "/p.bmp").c_str(), l.record, 8);
  l.f = lib2d::readBitmapFields(l.record);
  ASSERT_NE(l.f.pixels, nullptr);
  EXPECT_EQ(l.f.pixels[1], 1);
  const uint8_t second[4] = {0x60, 0x50, 0x40, 0};
  EXPECT_EQ(memcmp(l.f.palette + 4, second, 4), 0);
  const uint8_t black[4] = {0, 0, 0, 0};
  EXPECT_EQ(memcmp(l.f.palette + 4 * 2, black, 4), 0);
  EXPECT_EQ(l.record[lib2d::BMREC_PALETTE_SIZE], 256);
}

TEST_F(BitmapTest, ColourFilesLoadedAsEightBitsUseTheGreyRampBothWays) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::string& dir = temp.path;
  // 24 bits: a grey of 100 and pure red; 16 bits: white (5-5-5, red high).
  writeFile(dir + "/c.bmp", bmpFile(2, 1, 24, 40, "", std::string("\x64\x64\x64\0\0\xff\0\0", 8)));
  writeFile(dir + "/s.bmp", bmpFile(1, 1, 16, 40, "", std::string("\xff\x7f\0\0", 4)));
  Loaded c, s;
  LoadBMP((dir + "/c.bmp").c_str(), c.record, 8);
  LoadBMP((dir + "/s.bmp").c_str(), s.record, 8);
  c.f = lib2d::readBitmapFields(c.record);
  s.f = lib2d::readBitmapFields(s.record);
  ASSERT_NE(c.f.pixels, nullptr);
  ASSERT_NE(s.f.pixels, nullptr);
  EXPECT_EQ(c.f.pixels[0], 100);
  EXPECT_EQ(c.f.pixels[1], 85);  // (255, 0, 0) is nearest to grey 85
  EXPECT_EQ(s.f.pixels[0], 248);
  EXPECT_EQ(c.f.palette[4 * 85], 85);
}

TEST_F(BmpFilesTest, ASaveIntoAMissingFolderFailsAndCreatesNothing) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::string& dir = temp.path;
  run("set b24 = _FILLbitmap _CRbitmap chn 3 3 0; 0");
  EXPECT_EQ(saveB24(dir + "/none/x.bmp"), NIL);
  EXPECT_TRUE(logged("_SAVEbitmap : unable to create file " + dir + "/none/x.bmp"));
  EXPECT_NE(access((dir + "/none").c_str(), F_OK), 0);
}

TEST_F(BmpFilesTest, AWriteStoppedByTheFileSizeLimitLeavesThePreviousFile) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::string& dir = temp.path;
  std::string path = dir + "/keep.bmp";
  writeFile(path, "previous");
  run("set b24 = _FILLbitmap _CRbitmap chn 64 64 0x123456; 0");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child may write 4 KiB; the bitmap needs 12 KiB.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool refused = saveB24(path) == NIL;
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(path), "previous");
  // Nothing but the previous file is left in the folder.
  FILE* list = popen(("ls -A " + dir).c_str(), "r");
  char names[256] = {};
  size_t n = fread(names, 1, sizeof names - 1, list);
  pclose(list);
  EXPECT_EQ(std::string(names, n), "keep.bmp\n");
}

}  // namespace
