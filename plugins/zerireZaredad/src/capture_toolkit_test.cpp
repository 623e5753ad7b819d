// The capture natives over a capture double: buffers of the camera's frame stay readable while the
// frame keeps its memory and are refused once it is reallocated or the capture destroyed.
#include <cstring>
#include <tuple>

#include "camera_input.h"
#include "capture_double_test.h"
#include "capture_natives.h"
#include "image_args.h"
#include "pixel_regions.h"
#include "toolkit_fixture.h"

namespace {

NativeFunction captureNative(const char* name) {
  for (size_t i = 0; i < sCaptkDefRowCount; i++) {
    if (strcmp(sCaptkDef[i].name, name) == 0) return reinterpret_cast<NativeFunction>(sCaptkDef[i].value);
  }
  ADD_FAILURE() << "no native " << name;
  return nullptr;
}

class CaptureNativesTest : public ToolkitTest {
 protected:
  void TearDown() override {
    state->end();
    ToolkitTest::TearDown();
  }

  // Leaves a capture object over a camera on the double on top of the stack, as _CRcapture does. An
  // evaluation drops what the test pushed; capture() finds the object again.
  void pushCapture() {
    auto* camera = new CameraInputOpenCV(0, std::make_unique<CaptureDouble>(state));
    ASSERT_TRUE(camera->Initialize());
    ASSERT_EQ(evaluate("channel"), 1);
    ASSERT_EQ(MMpush(m, result()), 0);
    ASSERT_EQ(zelm::pushPointer(m, camera), 0);
    handle = reinterpret_cast<intptr_t>(camera);
    ASSERT_EQ(OBJcreate(m, OBJCAPTUREZELM, handle, -1, 0), 0);
  }
  int32_t capture() {
    int32_t record = OBJfindTH(m, OBJCAPTUREZELM, handle);
    return record < 0 ? NIL : MMfetch(m, record, OBJ_VALUE);
  }
  // Calls _GETcaptureBuffer on the capture at `depth` until it answers a buffer, left on top.
  void takeBuffer(int depth) {
    ASSERT_TRUE(eventually([&] {
      if (call(captureNative("_GETcaptureBuffer"), {MMget(m, depth)}) != NIL) return true;
      MMpull(m);
      return false;
    }));
  }
  // The buffer at `depth` as a consumer of 8 × 6 packed 3-byte pixels reads it; null when refused.
  uint8_t* consume(int depth) {
    ImageArg image;
    if (!readBufferArg(m, "consumer", MMget(m, depth), ITOO(8), ITOO(6), ITOO(131), image)) return nullptr;
    return image.matrix.data;
  }

  std::shared_ptr<DoubleState> state = std::make_shared<DoubleState>();
  intptr_t handle = 0;
};

TEST_F(CaptureNativesTest, BuffersFollowTheFramesMemory) {
  pushCapture();
  state->push(filled(8, 6, 11));
  takeBuffer(0);  // stack: buffer, capture
  uint8_t* pixels = consume(0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[0], 11);

  // A frame of the same size overwrites the same memory: the buffer stays good and sees it.
  state->push(filled(8, 6, 22));
  takeBuffer(1);
  MMpull(m);
  ASSERT_EQ(consume(0), pixels);
  EXPECT_EQ(pixels[8 * 6 * 3 - 1], 22);

  // A frame of another size moves it: the old buffer is refused by its consumers.
  state->push(filled(4, 4, 33));
  takeBuffer(1);
  MMpull(m);
  EXPECT_EQ(consume(0), nullptr);
  EXPECT_TRUE(logged("consumer : invalid ObjBuff"));
  MMpull(m);

  // And so is a buffer of a destroyed capture.
  state->push(filled(8, 6, 44));
  takeBuffer(0);
  ASSERT_NE(consume(0), nullptr);
  state->end();
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(call(captureNative("_DScapture"), {MMget(m, 1)}), ITOO(0));
    MMpull(m);
  }
  std::vector<std::string> all = log->messages();
  EXPECT_EQ(std::count(all.begin(), all.end(), "ObjCapture destroyed.\n"), 1);
  int from = static_cast<int>(all.size());
  EXPECT_EQ(consume(0), nullptr);
  EXPECT_GE(messageIndex("consumer : invalid ObjBuff", from), 0);
  EXPECT_EQ(call(captureNative("_GETcaptureBuffer"), {MMget(m, 1)}), NIL);
  MMpull(m);
}

TEST_F(CaptureNativesTest, BlitTakesTheFrameEvenWhenItCannotCopy) {
  pushCapture();
  MMpull(m);
  state->push(filled(8, 6, 55));
  // The read after the frame has begun: the frame waits in the camera.
  ASSERT_TRUE(eventually([&] { return state->reads >= 2; }));
  ASSERT_EQ(evaluate("let _CRbitmap channel 4 4 -> b in (_DSbitmap b; b)"), 1);
  EXPECT_EQ(call(captureNative("_BLTcapture"), {capture(), result()}), NIL);
  MMpull(m);
  EXPECT_EQ(call(captureNative("_GETcaptureBuffer"), {capture()}), NIL);
  MMpull(m);

  // The next frames land in bitmaps of the frame's size and of another, scaled.
  for (auto [w, h, v] : {std::tuple{8, 6, 66}, std::tuple{3, 2, 77}}) {
    SCOPED_TRACE(w);
    ObjBitmap target = bitmap("set b24 = _FILLbitmap _CRbitmap channel " + std::to_string(w) + " " +
                              std::to_string(h) + " 0");
    state->push(filled(8, 6, v));
    ASSERT_TRUE(eventually([&] {
      if (evaluate("b24") != 1) return false;
      if (call(captureNative("_BLTcapture"), {capture(), result()}) != NIL) return true;
      MMpull(m);
      return false;
    }));
    MMpull(m);
    cv::Mat pixels = ConversionTools::ZelmBitmapToMat(&target);
    EXPECT_EQ(cv::countNonZero(pixels.reshape(1) != v), 0);
  }
}

}  // namespace
