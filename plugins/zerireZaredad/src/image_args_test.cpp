// The image argument forms, the common shape of an image native, and ObjBuff values checked against
// the pixel registry: buffers of destroyed matrices and freed bitmaps, and layouts that reach past
// their memory, are refused before a byte is touched.
#include "image_args.h"

#include <stdexcept>

#include "bitmap_natives.h"
#include "callback_table.h"
#include "mm_pointer.h"
#include "objects.h"
#include "toolkit_fixture.h"
#include "value_builders.h"

namespace {

// Feeds bitmaps, alpha bitmaps and raw buffers to the argument readers, and checks that usable
// ones are viewed without a copy and that others are refused. The tests lean on stack positions:
// pushAlpha leaves the alpha bitmap on top with the channel just under it, and field and
// bufferOnTop read whatever tuple is on top at that moment. An answer left by another call must be
// pulled before they are used again.
class ImageArgs : public ToolkitTest {
 protected:
  // Evaluates `layers`, a tuple [colour layer] (noColour and noLayer are nil), and pushes the channel of the
  // tests and the alpha bitmap tuple [colour, layer, NIL, NIL] built from it; the alpha bitmap.
  int32_t pushAlpha(const std::string& layers) {
    // The opening bracket is dropped and a new one put in front with the channel, so "[a b]" is
    // evaluated as "[(channel) a b]" and one evaluation makes all three values.
    EXPECT_EQ(evaluate("[(channel) " + layers.substr(1)), 1) << log->text();
    int32_t made = OTOP(result());
    for (int i : {0, 1, 2}) EXPECT_EQ(MMpush(m, MMfetch(m, made, i)), 0);
    EXPECT_EQ(MMpush(m, NIL), 0);
    EXPECT_EQ(MMpush(m, NIL), 0);
    // Folds colour, layer and the two NILs into one tuple, which leaves the channel directly below
    // it.
    EXPECT_EQ(zelm::pushTuple(m, 4), 0);
    return MMget(m, 0);
  }
  // Field i of the tuple on top, as readBufferArg takes it.
  int32_t field(int i) { return MMfetch(m, OTOP(MMget(m, 0)), i); }
  bool bufferOnTop(int32_t width, int32_t height, int32_t bytesPerPixel, ImageArg& out) {
    return readBufferArg(m, "test", field(0), width, height, bytesPerPixel, out);
  }
};

TEST_F(ImageArgs, BitmapsOfBothDepthsAreViewedInPlace) {
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 5 3; b24"), 1);
  ImageArg image;
  ASSERT_TRUE(readBitmapArg(m, result(), image));
  EXPECT_EQ(image.matrix.type(), CV_8UC3);
  // Equal addresses prove that the matrix looks at the bitmap's own memory.
  EXPECT_EQ(image.matrix.data, image.colour.pixels);
  ASSERT_EQ(evaluate("set b8 = _CRbitmap8 _channel 5 3; b8"), 1);
  ASSERT_TRUE(readBitmapArg(m, result(), image));
  EXPECT_EQ(image.matrix.type(), CV_8UC1);
  EXPECT_FALSE(readBitmapArg(m, NIL, image));
  // The variable still refers to the bitmap after its destruction, so this value is not NIL and
  // must be refused for its dead pixels.
  ASSERT_EQ(evaluate("_DSbitmap b24; b24"), 1);
  EXPECT_FALSE(readBitmapArg(m, result(), image));
}

TEST_F(ImageArgs, AlphaBitmapsNeedTwoLiveLayersOfOneSize) {
  ImageArg image;
  pushAlpha("[(_CRbitmap _channel 10 7) (_CRbitmap8 _channel 10 7)]");
  ASSERT_TRUE(readAlphaBitmapArg(m, MMget(m, 0), image));
  EXPECT_EQ(image.matrix.type(), CV_8UC3);
  EXPECT_EQ(image.alphaMatrix.type(), CV_8UC1);
  EXPECT_EQ(image.alphaMatrix.size(), cv::Size(10, 7));
  // In order: a nil layer, a layer of another size, a layer of 3 bytes per pixel, a colour of 1
  // byte per pixel, and a nil colour.
  for (const char* layers :
       {"[(_CRbitmap _channel 10 7) noLayer]", "[(_CRbitmap _channel 10 7) (_CRbitmap8 _channel 5 5)]",
        "[(_CRbitmap _channel 10 7) (_CRbitmap _channel 10 7)]",
        "[(_CRbitmap8 _channel 10 7) (_CRbitmap8 _channel 10 7)]", "[noColour (_CRbitmap8 _channel 10 7)]"}) {
    SCOPED_TRACE(layers);
    pushAlpha(layers);
    EXPECT_FALSE(readAlphaBitmapArg(m, MMget(m, 0), image));
  }
  // The layer is also kept in b8, so that it can be destroyed while the alpha bitmap still holds
  // it.
  pushAlpha("[(_CRbitmap _channel 10 7) (set b8 = _CRbitmap8 _channel 10 7; b8)]");
  ASSERT_EQ(evaluate("_DSbitmap8 b8"), 1);
  // The alpha bitmap lies under the evaluation's result.
  EXPECT_FALSE(readAlphaBitmapArg(m, MMget(m, 1), image));
  EXPECT_FALSE(readAlphaBitmapArg(m, NIL, image));
}

TEST_F(ImageArgs, AMatrixIsMadeOnlyOfAUsableAlphaBitmap) {
  pushAlpha("[(_CRbitmap _channel 10 7) (_CRbitmap8 _channel 10 7)]");
  EXPECT_EQ(call(native("_CRBTmat"), {NIL, MMget(m, 0)}), NIL);
  // Removes the answer, which brings the alpha bitmap back to the top and the channel to depth 1
  // for the next call.
  MMpull(m);
  int32_t made = call(native("_CRBTmat"), {MMget(m, 1), MMget(m, 0)});
  ASSERT_NE(made, NIL) << log->text();
  auto* matrix = zelm::objectOf<cv::Mat>(m, made);
  ASSERT_NE(matrix, nullptr);
  // Four channels: the three of the colour and one from the layer.
  EXPECT_EQ(matrix->type(), CV_8UC4);
  EXPECT_EQ(matrix->size(), cv::Size(10, 7));
  // The matrix's object belongs to a channel that outlives the test: it goes here.
  EXPECT_EQ(call(native("_DSBTmat"), {MMget(m, 0)}), ITOO(0));
  for (const char* layers :
       {"[(_CRbitmap _channel 10 7) noLayer]", "[(_CRbitmap _channel 10 7) (_CRbitmap8 _channel 5 5)]"}) {
    pushAlpha(layers);
    EXPECT_EQ(call(native("_CRBTmat"), {MMget(m, 1), MMget(m, 0)}), NIL) << layers;
  }
}

// The cases on both sides of the limit matter most: 128 is still taken as it stands with padded
// rows, while 129 is 1 byte with packed rows.
TEST(BufferRows, TheBytesPerPixelWordCarriesTheRowLayout) {
  struct Case {
    int32_t word, bytesPerPixel;
    bool aligned;
  };
  for (const Case& c :
       {Case{131, 3, false}, Case{3, 3, true}, Case{128, 128, true}, Case{129, 1, false}, Case{132, 4, false}}) {
    BufferRows rows = decodeBytesPerPixel(c.word);
    EXPECT_EQ(rows.bytesPerPixel, c.bytesPerPixel) << c.word;
    EXPECT_EQ(rows.aligned, c.aligned) << c.word;
  }
}

TEST_F(ImageArgs, AMatrixBufferReadsAsPackedRowsOfFourBytes) {
  ASSERT_EQ(MMpush(m, NIL), 0);
  auto* matrix = new cv::Mat(7, 10, CV_8UC4, cv::Scalar(1, 2, 3, 4));
  // Marks the last pixel. It lies at byte (6 × 10 + 9) × 4 = 276, so it is found again only if
  // width, height and row layout were all read correctly.
  matrix->at<cv::Vec4b>(6, 9) = cv::Vec4b(9, 8, 7, 6);
  ASSERT_EQ(MMpushPointer(m, matrix), 0);
  ASSERT_EQ(OBJcreate(m, SObjBTMat, reinterpret_cast<intptr_t>(matrix), -1, 0), 0);
  call(native("_BTGETmatBufferEx"), {MMget(m, 0)});
  ASSERT_NE(MMget(m, 0), NIL);
  EXPECT_EQ(field(1), ITOO(10));
  EXPECT_EQ(field(2), ITOO(7));
  // 128 + 4: four bytes per pixel, rows packed.
  EXPECT_EQ(field(3), ITOO(132));
  ImageArg image;
  ASSERT_TRUE(bufferOnTop(field(1), field(2), field(3), image)) << log->text();
  EXPECT_EQ(image.matrix.at<cv::Vec4b>(6, 9), cv::Vec4b(9, 8, 7, 6));
  EXPECT_EQ(image.matrix.data, matrix->data);
  // None of these words gives 1, 3 or 4 bytes per pixel (130 gives 2), and NIL is stopped even
  // earlier. All are refused before the registry is asked, which is why no message may appear.
  for (int32_t wrong : {ITOO(2), ITOO(5), ITOO(130), NIL}) EXPECT_FALSE(bufferOnTop(field(1), field(2), wrong, image));
  EXPECT_FALSE(logged("test : invalid ObjBuff"));

  // Destroyed: the matrix is freed and its buffer refused.
  int32_t object = MMget(m, 1);
  EXPECT_EQ(call(native("_DSBTmat"), {object}), ITOO(0));
  // Takes the answer off so that the tuple is on top again for bufferOnTop.
  MMpull(m);
  EXPECT_TRUE(logged("ObjBTMat destroyed."));
  // The same layout was accepted above, so only the freed matrix can be the reason for the
  // refusal.
  EXPECT_FALSE(bufferOnTop(ITOO(10), ITOO(7), ITOO(132), image));
  EXPECT_TRUE(logged("test : invalid ObjBuff"));
}

TEST_F(ImageArgs, BitmapBuffersAreRefusedPastTheirRowsAndOnceFreed) {
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 5 3; set t = _BTGETbitmapBufferExt b24; t"), 1);
  EXPECT_EQ(field(3), ITOO(3));
  ImageArg image;
  ASSERT_TRUE(bufferOnTop(ITOO(5), ITOO(3), ITOO(3), image));
  // 5 × 3 = 15 bytes, padded to 16.
  EXPECT_EQ(image.matrix.step[0], 16u);
  struct Case {
    int32_t width, height, bytesPerPixel;
    bool usable;
  };
  // Rows of 16 bytes, 48 in all.
  for (const Case& c : {Case{5, 4, 3, false}, Case{5, 3, 132, false}, Case{16, 3, 129, true}, Case{16, 3, 1, true},
                        Case{17, 3, 129, false}, Case{12, 4, 129, true}, Case{12, 4, 131, false}, Case{0, 3, 3, false},
                        Case{5, -1, 3, false}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bytesPerPixel);
    EXPECT_EQ(bufferOnTop(ITOO(c.width), ITOO(c.height), ITOO(c.bytesPerPixel), image), c.usable);
  }
  ASSERT_TRUE(logged("test : invalid ObjBuff"));

  ASSERT_EQ(evaluate("_DSbitmap b24; t"), 1);
  size_t before = log->messages().size();
  EXPECT_FALSE(bufferOnTop(ITOO(5), ITOO(3), ITOO(3), image));
  // The refusal must be the first message after the count was taken.
  EXPECT_EQ(messageIndex("test : invalid ObjBuff", int(before)), int(before));
}

TEST_F(ImageArgs, ABufferOfAnotherBaseOrANullPointerIsNotUsed) {
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 5 3; set t = _BTGETbitmapBufferExt b24; t"), 1);
  int32_t block = OTOP(field(0));
  uint8_t* base = static_cast<uint8_t*>(MMreadPointer(m, block));
  uint8_t* inside = base + 4;
  // Overwrites the address kept in the ObjBuff. The 12 bytes asked for at offset 4 would still fit
  // in the bitmap's 48, so the refusal shows that a buffer must start at the base of its region.
  memcpy(MMstart(m, block), &inside, sizeof inside);
  ImageArg image;
  EXPECT_FALSE(bufferOnTop(ITOO(4), ITOO(1), ITOO(3), image));
  EXPECT_TRUE(logged("test : invalid ObjBuff"));
  MMwritePointer(m, block, nullptr);
  size_t before = log->messages().size();
  EXPECT_FALSE(bufferOnTop(ITOO(4), ITOO(1), ITOO(3), image));
  // A null pointer is refused without a message, unlike a wrong address.
  EXPECT_EQ(log->messages().size(), before);
  EXPECT_FALSE(readBufferArg(m, "test", NIL, ITOO(4), ITOO(1), ITOO(3), image));
}

// An image native of two arguments, the image and a mode: 0 answers the image, 1 NIL, 2 throws
// OpenCV's error, 3 a standard one.
int probeNative(Mmachine* m) {
  // Gives the test each way out of runImageNative's body: both answers and two kinds of exception.
  return runImageNative<2>(m, "probe error : %s\n", [&](const int32_t* args) {
    switch (OTOI(args[1])) {
      case 1:
        return ImageAnswer::Nil;
      case 2:
        // A negative kernel size makes OpenCV throw, so the return below it is not reached.
        cv::blur(cv::Mat(2, 2, CV_8UC1), cv::Mat(), cv::Size(-1, -1));
        return ImageAnswer::Image;
      case 3:
        throw std::length_error("too long");
      default:
        return ImageAnswer::Image;
    }
  });
}

// An exception must be logged and still answer the image: only a body that returns Nil turns the
// result into NIL.
TEST_F(ImageArgs, TheCommonShapeAnswersTheImageUnlessTheBodySaysNil) {
  struct Case {
    int mode;
    bool image;
    const char* logged;
  };
  for (const Case& c : {Case{0, true, nullptr}, Case{1, false, nullptr}, Case{2, true, "probe error : OpenCV"},
                        Case{3, true, "probe error : too long"}}) {
    SCOPED_TRACE(c.mode);
    int32_t pp = MMgetPP(m);
    // Starts at 1 so that the 0 expected below can only come from the call.
    int code = 1;
    int32_t answer = call(probeNative, {ITOO(77), ITOO(c.mode)}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(answer, c.image ? ITOO(77) : NIL);
    // Two arguments went on and one answer remains, so the stack is one value deeper than before.
    EXPECT_EQ(MMgetPP(m), pp - 1);
    MMpull(m);
    if (c.logged) {
      EXPECT_TRUE(logged(c.logged)) << log->text();
    }
  }
}

}  // namespace
