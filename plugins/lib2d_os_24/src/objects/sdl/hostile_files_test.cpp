// Image files and streams that declare more than they hold, made by the hostile files' generator:
// every loader and the codec answer NIL with one line at level 2 naming the native and the reason,
// before anything is allocated or decoded, and the machine goes on.
#include <cstdlib>
#include <string>
#include <vector>

#include "alpha_bitmap.h"
#include "bitmap.h"
#include "bitmap_fixture.h"
#include "bitmap_natives.h"
#include "image_files.h"
#include "image_limit.h"
#include "machine.h"
#include "process_probes.h"
#include "settings.h"
#include "sys_values.h"
#include "vm/interpreter.h"
#include "zelm_main.h"

namespace {

// Each test gets its own directory of generated files and a log capture. The helpers call a native
// directly, then expectRefusal checks the log and empties it for the next case.
class HostileFilesTest : public BitmapTest {
 protected:
  void SetUp() override {
    BitmapTest::SetUp();
    char pattern[] = "/tmp/zelm_hostile_XXXXXX";
    // mkdtemp writes the final name over the X's of the array, so pattern must be writable and is
    // copied to dir only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // "made" is printed only if the generator exits with success, and the exact comparison also
    // fails if it prints anything else.
    ASSERT_EQ(shellOutput(std::string("/usr/bin/python3 " ZELM_HOSTILE_FILES " '") + dir + "' && echo made"), "made\n");
  }
  void TearDown() override {
    // TearDown runs even after a SetUp that failed early. dir may then be empty, and the command
    // removes nothing.
    shellOutput("rm -rf '" + dir + "'");
    BitmapTest::TearDown();
  }

  // A loader called as the interpreter calls it (channel, then the file): its result.
  int32_t load(int (*native)(Mmachine*), const std::string& name) {
    EXPECT_EQ(evaluate("chn"), 1);
    int32_t channel = result();
    // The pushes must come in this order, channel below file name, and the chain stops at the
    // first failure. -2 marks a call that went wrong, apart from the NIL of a refusal.
    if (ww->MMpush(m, channel) || Mpushstrbloc(m, (dir + "/" + name).c_str()) || native(m) != 0) return -2;
    return ww->MMpull(m);
  }
  // _JDecomp of a file's bytes: the picture's length, or -1 for NIL.
  int64_t decompress(const std::string& name) {
    std::string bytes = fileBytes(dir + "/" + name);
    // The bytes are pushed with their length because a JPEG holds zero bytes, at which a plain C
    // string would end.
    if (Mpushstrblocn(m, bytes.data(), int32_t(bytes.size()))) return -2;
    for (int i = 0; i < 3; i++) ww->MMpush(m, ITOO(0));
    if (_JDecomp(m) != 0) return -2;
    int32_t answer = ww->MMpull(m);
    // NIL has to be tested first: only a real answer may be turned into a block pointer and
    // measured.
    return answer == NIL ? -1 : ww->MMsizestr(m, OTOP(answer));
  }
  // Exactly one line at level 2 starting with the native's refusal, holding the reason.
  void expectRefusal(const std::string& native, const std::string& reason, const std::string& what) {
    // Lines of other natives are ignored, and a second refusal by the same native fails the test
    // just as a missing one does.
    int lines = 0;
    for (const std::string& line : log->messages()) {
      if (line.rfind(native + " : refused, ", 0) != 0) continue;
      lines++;
      EXPECT_NE(line.find(reason), std::string::npos) << what << ": " << line;
    }
    EXPECT_EQ(lines, 1) << what << "\n" << log->text();
    // The machine goes on.
    EXPECT_EQ(m->error, 0) << what;
    EXPECT_EQ(evaluate("1 + 1"), 1) << what;
    // The next call counts from an empty log. A test therefore calls freshLog itself only once, at
    // its start.
    freshLog();
  }
  // Captures from level 2 on; the old capture goes first, so that its end does not stop the new one.
  void freshLog() {
    log.reset();
    log = std::make_unique<LogCapture>(2);
  }

  std::string dir;
};

const char* const ROWS_BEYOND = "declares rows beyond its end";
// The limit equals 8192 x 8192. An image of 18000 x 18000 has 324000000 pixels, nearly five times
// as many.
const char* const TOO_MANY_PIXELS = "passes imagemaxpixels (67108864)";

TEST_F(HostileFilesTest, BmpAndTgaFilesDeclaringMoreThanTheyHoldAreRefused) {
  freshLog();
  const struct {
    int (*native)(Mmachine*);
    const char* name;
    const char* file;
    const char* reason;
  } cases[] = {
      {GRLoadBitmap8, "_LDbitmap8", "wide_tall.bmp", "an image of 18000 x 18000 pixels"},
      {GRLoadBitmap, "_LDbitmap", "wide_tall.bmp", TOO_MANY_PIXELS},
      {GRLoadBitmap, "_LDbitmap", "bitmap_946mb.bmp", "an image of 18000 x 17520 pixels"},
      {GRLoadBitmap8, "_LDbitmap8", "rows_beyond.bmp", ROWS_BEYOND},
      {GRLoadBitmap, "_LDbitmap", "rows_short.bmp", ROWS_BEYOND},
      {_LDtga, "_LDtga", "rows_beyond.tga", ROWS_BEYOND},
      {_LDtga, "_LDtga", "huge_runs.tga", "an image of 65535 x 65535 pixels"},
      {_LDtga, "_LDtga", "cut_runs.tga", "the TGA file declares more pixels than its runs can hold"},
      {_LDalphaBitmap, "_LDalphaBitmap", "huge.png", "an image of 100000 x 100000 pixels"},
      {_LDalphaBitmap, "_LDalphaBitmap", "chunk_beyond.png", "declares a chunk beyond its end"},
      {_LDjpeg, "_LDjpeg", "declares_18000.jpg", TOO_MANY_PIXELS},
      {_LDjpeg, "_LDjpeg", "scans_3000.jpg", "a progressive JPEG of more than 1000 scans"},
  };
  // The name in each row must be the one the native writes at the start of its line, since
  // expectRefusal finds the line by it.
  for (const auto& c : cases) {
    EXPECT_EQ(load(c.native, c.file), NIL) << c.file;
    expectRefusal(c.name, c.reason, c.file);
  }
  // The checks must not turn away files that hold what they declare. f is overwritten by each
  // load, so the width of 16 at the end is that of scans_ok.jpg.
  lib2d::BitmapFields f;
  for (const char* file : {"rows_fit.bmp"}) {
    EXPECT_TRUE(lib2d::readLiveBitmap(m, load(GRLoadBitmap, file), f)) << file << log->text();
    EXPECT_TRUE(lib2d::readLiveBitmap(m, load(GRLoadBitmap8, file), f)) << file << log->text();
  }
  EXPECT_TRUE(lib2d::readLiveBitmap(m, load(_LDtga, "rows_fit.tga"), f)) << log->text();
  EXPECT_TRUE(lib2d::readLiveBitmap(m, load(_LDjpeg, "scans_ok.jpg"), f)) << log->text();
  EXPECT_EQ(f.width, 16);
}

TEST_F(HostileFilesTest, ACodecStreamOfAPictureTheHeapCannotHoldGivesNil) {
  freshLog();
  // Both limits are globals that later tests would inherit. Everything up to their restoring uses
  // EXPECT, not ASSERT, because an early return would leave them changed.
  int32_t savedTape = MAX_TAPE_SIZE;
  int64_t savedPixels = imageMaxPixels;
  // memorymax 64: 64 MiB of words.
  MAX_TAPE_SIZE = 64 * 262144;
  EXPECT_EQ(decompress("declares_18000.jpg"), -1);
  expectRefusal("_JDecomp", "an image of 18000 x 18000 pixels passes imagemaxpixels", "18000 x 18000");
  // 5000 x 5000 is 25000000 pixels, under the pixel limit, but at three bytes each the result
  // takes 75000000 bytes, more than the 67108864 of the whole memory.
  EXPECT_EQ(decompress("declares_5000.jpg"), -1);
  expectRefusal("_JDecomp", "a result of 75000000 bytes does not fit in the machine's memory", "5000 x 5000");
  // 400 << 20 is 419430400, above 324000000, so the same file now gets past the pixel check and
  // meets the memory check: 324000000 * 3 = 972000000.
  imageMaxPixels = 400 << 20;
  EXPECT_EQ(decompress("declares_18000.jpg"), -1);
  expectRefusal("_JDecomp", "a result of 972000000 bytes does not fit in the machine's memory", "under a higher limit");
  EXPECT_EQ(decompress("scans_3000.jpg"), -1);
  expectRefusal("_JDecomp", "a progressive JPEG of more than 1000 scans", "3,000 scans");
  // The good picture decodes under the same small memory: 48 bytes a row, or 16 pixels of three
  // bytes, times 16 rows makes 768.
  EXPECT_EQ(decompress("jpeg_ok.jpg"), 48 * 16) << log->text();
  imageMaxPixels = savedPixels;
  MAX_TAPE_SIZE = savedTape;
}

TEST_F(HostileFilesTest, AJpegDecodingStopsOnceTheProgramIsAskedToEnd) {
  freshLog();
  // The flag is raised before the decoding starts, and files that otherwise decode must now give
  // NIL. It is a global, so it goes down again before the decoder's answer is checked.
  ZelmQuit = 1;
  EXPECT_EQ(load(_LDjpeg, "scans_ok.jpg"), NIL);
  int64_t decoded = decompress("jpeg_ok.jpg");
  ZelmQuit = 0;
  EXPECT_EQ(decoded, -1);
  int lines = 0;
  for (const std::string& line : log->messages())
    if (line.find(" : refused, the machine is closing") != std::string::npos) lines++;
  // One line comes from _LDjpeg and one from _JDecomp.
  EXPECT_EQ(lines, 2) << log->text();
  EXPECT_EQ(decompress("jpeg_ok.jpg"), 48 * 16) << "decodes again once the flag is down";
}

TEST_F(HostileFilesTest, AnIconHeaderDeclaringMoreThanItsFileHoldsIsRefusedBeforeSdlReadsIt) {
  freshLog();
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {{"icon_tall.bmp", "an image of 1 x 2147483647 pixels"},
               {"icon_core_tall.bmp", "an image of 60000 x 60000 pixels"},
               {"icon_cut.bmp", ROWS_BEYOND}};
  for (const auto& c : cases) {
    EXPECT_FALSE(BMPheaderBelieved("_SETwindowIcon", (dir + "/" + c.file).c_str())) << c.file;
    expectRefusal("_SETwindowIcon", c.reason, c.file);
  }
  // ImageMagick's BMP files of every depth and both header sizes are believed.
  ASSERT_EQ(shellOutput("cd '" + dir + "' && convert -size 5x3 gradient:red-blue BMP3:im24.bmp && "
                        "convert -size 5x3 gradient:red-blue -alpha on -channel A -fx 0.5 BMP:im32.bmp && "
                        "convert -size 5x3 gradient:red-blue -type Palette BMP3:im8.bmp && "
                        "convert -size 5x3 gradient:red-blue -colors 16 BMP3:im4.bmp && "
                        "convert -size 5x3 gradient:red-blue -monochrome BMP3:im1.bmp && "
                        "convert -size 5x3 gradient:red-blue BMP2:imcore.bmp && echo made"),
            "made\n");
  // True only means that the header gives no reason to refuse. good.png and missing.bmp get it
  // too, and whether they load is left to SDL.
  for (const char* file : {"icon_good.bmp", "missing.bmp", "good.png", "im24.bmp", "im32.bmp", "im8.bmp", "im4.bmp",
                           "im1.bmp", "imcore.bmp"}) {
    EXPECT_TRUE(BMPheaderBelieved("_SETwindowIcon", (dir + "/" + file).c_str())) << file;
  }
  // The last expectRefusal emptied the log, so a single line here would come from one of the
  // believed files.
  EXPECT_EQ(log->messages(), std::vector<std::string>{});
}

// The native itself: the refusal comes before SDL is asked, and the window is the answer as after
// any failed icon.
TEST_F(HostileFilesTest, SetWindowIconAnswersTheWindowAfterTheRefusal) {
  freshLog();
  ASSERT_EQ(evaluate("win"), 1);
  int32_t window = result();
  // The native is looked up by name and run by the interpreter, so its registration is tested
  // along with its code.
  int32_t native = Msearchinsyspak(m, "_SETwindowIcon");
  ASSERT_NE(native, NIL);
  ASSERT_EQ(ww->MMpush(m, window), 0);
  ASSERT_EQ(Mpushstrbloc(m, (dir + "/icon_tall.bmp").c_str()), 0);
  // The native goes on the stack last, above its two arguments, where the interpreter takes it
  // from. Its answer must be the very window value pushed first.
  ASSERT_EQ(ww->MMpush(m, native), 0);
  ASSERT_EQ(Minterpreter(m), 1);
  EXPECT_EQ(ww->MMpull(m), window);
  expectRefusal("_SETwindowIcon", "an image of 1 x 2147483647 pixels", "the native");
}

}  // namespace
