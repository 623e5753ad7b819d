// The AR natives on a booted machine: refused buffers, flags that are on only at 1, frames of the
// wrong size accepted and ignored, NIL arguments, and the training-finished event's handler.
#include <gtest/gtest.h>

#include "ar_manager.h"
#include "ar_natives.h"
#include "toolkit_fixture.h"

namespace {

class ArNatives : public ToolkitTest {
 protected:
  // Each test starts with a manager that never stored a frame.
  void SetUp() override {
    ToolkitTest::SetUp();
    ArManager::Kill();
    ASSERT_EQ(compile("typeof mk = ObjArMarker;; typeof cam = ObjArCameraParam;; typeof frame = ObjBitmap;;"), 0);
    ASSERT_EQ(evaluate("set mk = _CRarMarker channel 42 0.1;"
                       "set cam = _CRarCameraParam _channel 64 48 0.1 100.0 nil;"
                       "set frame = _CRbitmap _channel 64 48; 0"),
              1)
        << log->text();
  }
  // No detector thread outlives the test.
  void TearDown() override {
    ToolkitTest::TearDown();
    ArManager::Kill();
  }
  bool nil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    return result() == NIL;
  }
};

TEST_F(ArNatives, BuffersBeyondTheirMemoryAreRefused) {
  EXPECT_FALSE(nil("let _BTGETbitmapBufferExt frame -> [b w h p] in _UPDATEarMarkersBuff b w h 3 cam 0 0"));
  EXPECT_TRUE(nil("let _BTGETbitmapBufferExt frame -> [b w h p] in _UPDATEarMarkersBuff b w (h + 1) 3 cam 0 0"));
  EXPECT_TRUE(logged("_UPDATEarMarkersBuff : invalid ObjBuff"));
  // Two bytes a pixel make no frame: the buffer is answered, nothing is stored.
  EXPECT_FALSE(nil("let _BTGETbitmapBufferExt frame -> [b w h p] in _UPDATEarMarkersBuff b w (h + 100) 2 cam 0 0"));
  LASTDATA stored;
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_EQ(stored.image.rows, 48);
}

TEST_F(ArNatives, NilOrDestroyedArgumentsAnswerNil) {
  const char* expressions[] = {
      "_UPDATEarMarkers nil cam 0 0",
      "_UPDATEarMarkers frame nil 0 0",
      "_CRarMarker _channel nil 0.1",
      "_CRarMarker _channel 3 nil",
      "_GETarMarkerBitmap _channel nil 64",
      "_SETarMarkerSize mk nil",
      "_GETarProjectionMatrix cam nil 48",
      "_SETcameraSensorsQuat cam [0.0 0.0 nil 1.0]",
      "_SETcameraOffset cam nil",
      "_CRarCameraParam _channel nil 48 0.1 100.0 nil",
      "_CRarCameraParamIntrinsics _channel 64 nil 0.1 100.0 nil nil",
  };
  for (const char* e : expressions) EXPECT_TRUE(nil(e)) << e;
  EXPECT_TRUE(nil("_CRarMarker nil 3 0.1"));
  EXPECT_TRUE(logged("_CRarMarker : Channel NIL"));
  ASSERT_FALSE(nil("_DSarCameraParam cam"));
  EXPECT_TRUE(nil("_UPDATEarMarkers frame cam 0 0"));
  EXPECT_TRUE(nil("_GETarProjectionMatrix cam 64 48"));
  EXPECT_TRUE(nil("_DSarCameraParam cam"));
}

TEST_F(ArNatives, FramesOfAnotherSizeAreAnsweredAndIgnored) {
  ASSERT_FALSE(nil("_UPDATEarMarkers (_CRbitmap _channel 32 48) cam 1 1"));
  LASTDATA stored;
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_EQ(stored.time, 0);
  ASSERT_FALSE(nil("_UPDATEarMarkers frame cam 1 0"));
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_TRUE(stored.mirror);
  ASSERT_FALSE(nil("_UPDATEarMarkers frame cam 2 0"));
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_FALSE(stored.mirror);
}

TEST_F(ArNatives, IntrinsicsDefaultFromTheCorrectedSize) {
  ASSERT_FALSE(nil("set cam = _CRarCameraParamIntrinsics _channel 0 48 nil nil nil [10.0 nil]; 0"));
  ArCameraParam* camera = nullptr;
  ASSERT_EQ(evaluate("cam"), 1);
  camera = zelm::objectOf<ArCameraParam>(m, result());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetBitmapSize(), cv::Size(1, 48));
  EXPECT_FLOAT_EQ(camera->GetClipping().x, 0.01f);
  EXPECT_FLOAT_EQ(camera->GetClipping().y, 10000);
  const cv::Mat& k = camera->Intrinsics().CameraMatrix;
  EXPECT_FLOAT_EQ(k.at<float>(0, 0), 48);
  EXPECT_FLOAT_EQ(k.at<float>(0, 2), 0.5f);
  EXPECT_FLOAT_EQ(k.at<float>(1, 2), 24);
}

TEST_F(ArNatives, TheTrainingHandlerIgnoresUnknownMarkers) {
  EXPECT_EQ(getArMarkerTrainnedCb(m, 0, 1), 0);
  ArMarker stranger(9, 0.1f, ArMarker::MARKER_FIDUCIAL);
  EXPECT_EQ(getArMarkerTrainnedCb(m, reinterpret_cast<intptr_t>(&stranger), 1), 0);
}

}  // namespace
