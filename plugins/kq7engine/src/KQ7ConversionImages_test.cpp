// Images saved by extension: the extension chosen, every writer through both forms read back by
// ImageMagick with the right format, size and first pixel, and the paths that write nothing.
#include "KQ7ConversionTools.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "callback_table.h"
#include "plugin_kernel.h"
#include "testsupport/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
using KQ7::ConversionTools;

// "FORMAT WIDTHxHEIGHT first-pixel" as ImageMagick reads the file.
std::string identify(const fs::path& file) {
  // The quotes keep the shell from touching the format's braces and percent signs; 2>&1 brings
  // ImageMagick's own error text into the string, so a failed comparison shows it.
  const std::string command =
      "/usr/bin/identify -format '%m %wx%h %[pixel:p{0,0}]' '" + file.string() + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "popen failed";
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  return out;
}

// ImageMagick names stb's BMP files BMP3 or BMP by their header version.
bool readAs(const std::string& read, const std::string& format, const std::string& size) {
  // A prefix match accepts both "BMP 5x3 ..." and "BMP3 5x3 ...". The spaces around the size stop
  // 5x3 from matching inside 15x3 or 5x30.
  return read.rfind(format, 0) == 0 && read.find(" " + size + " ") != std::string::npos;
}

// Gives each test a new directory and a machine in the global ww, which the image writer needs
// before it logs a failure; the previous ww is put back afterwards.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCinitCBm(&wcb);
    saved = ww;
    ww = &wcb;
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char name[] = "/tmp/kq7images.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    ww = saved;
    fs::remove_all(dir);
  }
  CBmachine* saved = nullptr;
  fs::path dir;
  LogCapture log;
};

TEST(ImageExtension, ValidExtensions) {
  // Matching is case-sensitive and knows no aliases: "PNG" and "jpeg" are unknown and fall back to
  // png, while only an empty extension gives jpg.
  const std::pair<const char*, const char*> rows[] = {{"png", "png"}, {"PNG", "png"}, {"", "jpg"},  {"jpeg", "png"},
                                                      {"bmp", "bmp"}, {"tga", "tga"}, {"jpg", "jpg"}, {"hdr", "hdr"},
                                                      {"exr", "png"}};
  for (const auto& r : rows) EXPECT_EQ(ConversionTools::GetValidImageExtension(r.first), r.second) << r.first;
}

struct Format {
  const char* extension;
  const char* magick;
};
// The extension to save with, and the start of the format name ImageMagick reports for it.
const Format FORMATS[] = {{"png", "PNG"}, {"bmp", "BMP"}, {"tga", "TGA"}, {"jpg", "JPEG"}, {"hdr", "HDR"}};

TEST_F(ImageTest, SaveImageWritesEveryFormat) {
  const int width = 5, height = 3;
  std::vector<unsigned char> bytes(width * height * 3, 0);
  std::vector<float> floats(width * height * 3, 0.0f);
  // Only the first pixel's red channel is set, in both buffers, so a swapped channel order or row
  // order shows up in that pixel.
  bytes[0] = 255;
  floats[0] = 1.0f;
  for (const Format& f : FORMATS) {
    const fs::path file = dir / (std::string("saved.") + f.extension);
    const bool hdr = std::string(f.extension) == "hdr";
    // The hdr writer takes floats, the others bytes; the cast gives both branches of the
    // conditional one pointer type.
    ASSERT_TRUE(ConversionTools::SaveImage(file.string(), width, height, 3, hdr ? static_cast<const void*>(floats.data())
                                                                               : bytes.data(), 90))
        << f.extension;
    const std::string read = identify(file);
    EXPECT_TRUE(readAs(read, f.magick, "5x3")) << read;
    // ImageMagick leaves TGA rows in file order (its orientation tag says which), JPEG blurs colours.
    if (std::string(f.extension) == "png" || std::string(f.extension) == "bmp") {
      // The closing bracket is left out so that a colour with an alpha value after it matches as
      // well.
      EXPECT_NE(read.find("(255,0,0"), std::string::npos) << read;
    }
  }
  // One entry for each format: no temporary file may stay behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);
}

TEST_F(ImageTest, SaveOgreImageWritesEveryFormatInTheImagesColours) {
  // A8R8G8B8 keeps blue first in memory: the writers must still see a red first pixel.
  const int width = 6, height = 4;
  Ogre::Image image(Ogre::PF_A8R8G8B8, width, height);
  for (int y = 0; y < height; y++) {
    // Everything but the first pixel is blue, so exchanging red and blue would turn that pixel
    // blue and fail the check.
    for (int x = 0; x < width; x++) image.setColourAt(Ogre::ColourValue(0, 0, 1, 1), x, y, 0);
  }
  image.setColourAt(Ogre::ColourValue::Red, 0, 0, 0);
  for (const Format& f : FORMATS) {
    fs::path file = dir / (std::string("ogre.") + f.extension);
    ASSERT_TRUE(ConversionTools::SaveOgreImage(image, file)) << f.extension;
    const std::string read = identify(file);
    EXPECT_TRUE(readAs(read, f.magick, "6x4")) << read;
    if (std::string(f.extension) == "png" || std::string(f.extension) == "bmp") {
      EXPECT_NE(read.find("(255,0,0"), std::string::npos) << f.extension << ": " << read;
    }
  }
  // An RGB image gives an HDR file too.
  Ogre::Image rgb(Ogre::PF_BYTE_RGB, 2, 2);
  // Without alpha the conversion takes its three-channel float layout, where the image above took
  // the four-channel one.
  fs::path hdr = dir / "rgb.hdr";
  EXPECT_TRUE(ConversionTools::SaveOgreImage(rgb, hdr));
  EXPECT_EQ(identify(hdr).substr(0, 7), "HDR 2x2");
}

TEST_F(ImageTest, PathsThatWriteNothing) {
  std::vector<unsigned char> bytes(4 * 4 * 3, 7);
  Ogre::Image image(Ogre::PF_BYTE_RGB, 4, 4);
  const fs::path missing = dir / "missing" / "x.png";
  fs::path noExtension = dir / "plain";
  fs::path unknown = dir / "x.gif";
  // SaveOgreImage takes its path by non-const reference, so it needs variables that are not const.
  fs::path missingOgre = missing;
  // SaveImage takes what follows the last dot of the whole path. Here that dot is in the temporary
  // directory's name, so the "extension" is the rest of that name with /plain, which is unknown.
  EXPECT_FALSE(ConversionTools::SaveImage((dir / "plain").string(), 4, 4, 3, bytes.data(), 90));
  EXPECT_FALSE(ConversionTools::SaveImage((dir / "x.gif").string(), 4, 4, 3, bytes.data(), 90));
  // This extension is known, so the refusal comes from the bridge's writer, which is what leaves
  // the logged line checked below.
  EXPECT_FALSE(ConversionTools::SaveImage((dir / "x.png").string(), 4, 4, 3, nullptr, 90));
  EXPECT_FALSE(ConversionTools::SaveImage((dir / "x.png").string(), 0, 4, 3, bytes.data(), 90));
  EXPECT_FALSE(ConversionTools::SaveImage(missing.string(), 4, 4, 3, bytes.data(), 90));
  EXPECT_FALSE(ConversionTools::SaveOgreImage(image, noExtension));
  EXPECT_FALSE(ConversionTools::SaveOgreImage(image, unknown));
  EXPECT_FALSE(ConversionTools::SaveOgreImage(image, missingOgre));
  // A directory nobody may write into (a file stands where the directory would be, which stops
  // root too).
  { std::ofstream(dir / "file") << "x"; }
  EXPECT_FALSE(ConversionTools::SaveImage((dir / "file" / "x.png").string(), 4, 4, 3, bytes.data(), 90));
  // Only the file made above is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_NE(log.text().find("ConversionTools: cannot save image"), std::string::npos) << log.text();
}

TEST_F(ImageTest, AnUnwritableDirectoryLeavesNoFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  // Reading and entering stay allowed, creating files does not.
  chmod(locked.c_str(), 0500);
  std::vector<unsigned char> bytes(4 * 4 * 3, 7);
  EXPECT_FALSE(ConversionTools::SaveImage((locked / "x.bmp").string(), 4, 4, 3, bytes.data(), 90));
  // Write permission comes back so that TearDown could delete a file wrongly left inside.
  chmod(locked.c_str(), 0700);
  EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
