// The AR natives on a booted machine: refused buffers, flags that are on only at 1, frames of the
// wrong size accepted and ignored, NIL arguments, the training-finished event (also for a marker
// destroyed while its event waited), the picture rows on a stand-in picture marker, and blob
// detector objects removed from the manager.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "ar_manager.h"
#include "ar_natives.h"
#include "dso_settings.h"
#include "mm_pointer.h"
#include "record_refusals.h"
#include "toolkit_fixture.h"

namespace {

// A picture marker as the picture kind will make them: it keeps the zone it is given and answers
// its view. Face markers are built on picture markers and have both too.
class PictureStandIn : public ArMarker {
 public:
  // The view starts as a filled 8 x 8 picture, so GetWarpedMarker succeeds until a test releases
  // or replaces it. The kind can be chosen so that CRtestFace can build a face marker on the same
  // class.
  explicit PictureStandIn(unsigned int id, MarkerType kind = MARKER_PICTURE) : ArMarker(id, 0.1f, kind) {
    view = cv::Mat(8, 8, CV_8UC3, cv::Scalar(1, 2, 3));
  }
  // Accepts whatever it is given, so a refusal seen by a test was decided before this call. A zone
  // still equal to cv::Rect() means the call never came.
  bool RegisterNextFrame(cv::Point origin, cv::Size size) override {
    zone = cv::Rect(origin, size);
    return true;
  }
  // Assigning a cv::Mat shares its pixels, so the clone keeps the caller's later writes out of
  // view. An empty view answers false, which is how a picture marker without a picture yet is
  // played.
  bool GetWarpedMarker(cv::Mat& out) override {
    if (view.empty()) return false;
    out = view.clone();
    return true;
  }
  cv::Rect zone;
  cv::Mat view;
};

// The natives that the later kinds' rows will stand for: a picture marker object, a training
// callback in the marker's slot 0, blob detector objects and their deletion.
template <typename T>
int answerTestObject(Mmachine* m, int type, T* object) {
  // A failed push is returned at once and no script object is created. Otherwise the same address
  // goes in twice: as the pushed pointer and as the handle OBJcreate registers.
  if (int k = MMpushPointer(m, object)) return k;
  return ww->OBJcreate(m, type, reinterpret_cast<intptr_t>(object), -1, 0);
}

int CRtestPicture(Mmachine* m) {
  ArMarker* marker = ArManager::GetInstance()->AddMarker(cv::Mat(4, 4, CV_8UC3), 0.1f, 50);
  return answerTestObject(m, ObjArMarkerType, marker);
}

int CRtestFace(Mmachine* m) {
  // The face marker brings its own two makers instead of the manager's. It is still a
  // PictureStandIn with a working zone and view, so a native that refuses it must go by the
  // marker's kind, not by what the object can do.
  ArMarker* marker = ArManager::GetInstance()->AddMarkerOfKind(
      ArMarker::MARKER_FACE, [] { return std::make_unique<DetectorLoop>(); },
      [](unsigned int id) { return std::make_unique<PictureStandIn>(id, ArMarker::MARKER_FACE); });
  return answerTestObject(m, ObjArMarkerType, marker);
}

int CBtestTrained(Mmachine* m) { return ww->OBJaddreflex(m, ObjArMarkerType, 0); }

int CRtestBlob(Mmachine* m) {
  // The manager takes the detector over through the unique_ptr; the script object gets only the
  // raw pointer, which is valid as long as the manager keeps the detector.
  DetectorLoop* detector = ArManager::GetInstance()->AddBlobDetector(std::make_unique<DetectorLoop>());
  return answerTestObject(m, ObjBlobDetectorType, detector);
}

int DStestBlob(Mmachine* m) {
  // The word is read from the top of the stack before the same cell is overwritten with 0. One
  // argument thus becomes one result and the stack keeps its depth.
  ww->OBJdelTM(m, ObjBlobDetectorType, ww->MMget(m, 0));
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

// The second column is the number of arguments in the type: 3 for _CBtestTrained, which takes the
// marker, the callback and a user value. The u0 in its type makes that value the same type as the
// callback's second argument.
const NativeDefinition testRows[] = {
    {"_CRtestPicture", 1, "fun [Chn] ObjArMarker", NATIVE_FUNCTION(CRtestPicture)},
    {"_CRtestFace", 1, "fun [Chn] ObjArMarker", NATIVE_FUNCTION(CRtestFace)},
    {"_CBtestTrained", 3, "fun [ObjArMarker fun [ObjArMarker u0 I] u1 u0] ObjArMarker", NATIVE_FUNCTION(CBtestTrained)},
    {"_CRtestBlob", 1, "fun [Chn] ObjBlobDetector", NATIVE_FUNCTION(CRtestBlob)},
    {"_DStestBlob", 1, "fun [ObjBlobDetector] I", NATIVE_FUNCTION(DStestBlob)},
};

// Gives the tests a marker mk, a camera cam and a bitmap frame. Camera and bitmap are both 64 x
// 48, so frame passes the manager's size check and a test has to build another bitmap to fail it.
class ArNatives : public ToolkitTest {
 protected:
  // Each test starts with a manager that never stored a frame.
  void SetUp() override {
    ToolkitTest::SetUp();
    // The old manager goes before the makers are changed, so the markers and detectors of the new
    // one come from the replacements below.
    ArManager::Kill();
    makers_ = ArManager::makers;
    ArManager::makers.featuredDetector = [] { return std::make_unique<DetectorLoop>(); };
    ArManager::makers.pictureMarker = [](cv::Mat, unsigned int id, float, unsigned int) {
      return std::make_unique<PictureStandIn>(id);
    };
    ASSERT_EQ(ww->PKhardpak2(m, "artest.pkg", sizeof testRows / sizeof testRows[0], testRows), 0);
    // The variables are declared in a compile step of their own because the evaluation below only
    // sets them.
    ASSERT_EQ(compile("typeof mk = ObjArMarker;; typeof cam = ObjArCameraParam;; typeof frame = ObjBitmap;;"), 0);
    ASSERT_EQ(evaluate("set mk = _CRarMarker channel 42 0.1;"
                       "set cam = _CRarCameraParam _channel 64 48 0.1 100.0 nil;"
                       "set frame = _CRbitmap _channel 64 48; 0"),
              1)
        << log->text();
  }
  // No detector thread outlives the test.
  void TearDown() override {
    // The base fixture is torn down first, while the manager that owns the objects behind the
    // script's words still exists. The makers come back last, when no manager of this test is left
    // to use them.
    ToolkitTest::TearDown();
    ArManager::Kill();
    ArManager::makers = makers_;
  }
  // Runs the expression for its effect as well: ASSERT_FALSE(nil(...)) is the tests' way to
  // execute a native and require an answer. The result stays readable afterwards through result()
  // or resultInt().
  bool nil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    return result() == NIL;
  }
  template <typename T>
  T* object(const std::string& expression) {
    // The expression is evaluated on each call, so a "set" in it takes effect again. The pointer
    // is borrowed and dangles once the script destroys the object.
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    return zelm::objectOf<T>(m, result());
  }
  // Posts the training event the way a training thread does.
  void postTrained(ArMarker* marker, bool trained) {
    // The join means that the event is posted when this returns, but not yet handled: that happens
    // when the test runs the machine's events. A test can therefore destroy the marker in between.
    std::thread([&] { EXPECT_EQ(postArMarkerTrained(*marker, trained), 0); }).join();
  }

 private:
  ArManager::Makers makers_;
};

TEST_F(ArNatives, BuffersBeyondTheirMemoryAreRefused) {
  // The bitmap's own buffer and size fit exactly. One row more would need 64 * 49 * 3 = 9408 bytes
  // where the 48 rows hold 64 * 48 * 3 = 9216, so the next call is refused.
  EXPECT_FALSE(nil("let _BTGETbitmapBufferExt frame -> [b w h p] in _UPDATEarMarkersBuff b w h 3 cam 0 0"));
  EXPECT_TRUE(nil("let _BTGETbitmapBufferExt frame -> [b w h p] in _UPDATEarMarkersBuff b w (h + 1) 3 cam 0 0"));
  EXPECT_TRUE(logged("_UPDATEarMarkersBuff : invalid ObjBuff"));
  // Two bytes a pixel make no frame: the buffer is answered, nothing is stored.
  EXPECT_FALSE(nil("let _BTGETbitmapBufferExt frame -> [b w h p] in _UPDATEarMarkersBuff b w (h + 100) 2 cam 0 0"));
  // The 48 rows come from the first call; 49 or 148 here would mean that one of the later two had
  // been stored.
  LASTDATA stored;
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_EQ(stored.image.rows, 48);
}

// Every native of a marker or a camera's parameters handed words that are none: NIL, and nothing
// read through them. (The destroying natives delete the object the word names, if any, and answer 0.)
TEST_F(ArNatives, WordsThatAreNoMarkerOrCameraAreRefused) {
  std::vector<RecordNative> natives =
      firstArgumentTakers(arToolkitRows, arToolkitRowCount, {"ObjArMarker", "ObjArCameraParam"});
  // Guards against a filter that matches nothing, with which the loop over the natives would pass
  // without testing them.
  ASSERT_GE(natives.size(), 10u);
  expectRecordsRefused(m, *log, natives);
}

TEST_F(ArNatives, NilOrDestroyedArgumentsAnswerNil) {
  // The camera line's trailing nil is not what gets it refused: SetUp passes the same one and
  // receives a camera. There it is the nil width that counts.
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
  // The variable cam keeps its word after this, so the calls below meet a destroyed camera rather
  // than a nil one. Destroying it a second time answers NIL too.
  ASSERT_FALSE(nil("_DSarCameraParam cam"));
  EXPECT_TRUE(nil("_UPDATEarMarkers frame cam 0 0"));
  EXPECT_TRUE(nil("_GETarProjectionMatrix cam 64 48"));
  EXPECT_TRUE(nil("_DSarCameraParam cam"));
}

TEST_F(ArNatives, FramesOfAnotherSizeAreAnsweredAndIgnored) {
  // The bitmap is 32 wide and cam expects 64. The native still answers, and since the manager is
  // new, a stored time of 0 shows that the frame was dropped.
  ASSERT_FALSE(nil("_UPDATEarMarkers (_CRbitmap _channel 32 48) cam 1 1"));
  LASTDATA stored;
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_EQ(stored.time, 0);
  ASSERT_FALSE(nil("_UPDATEarMarkers frame cam 1 0"));
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_TRUE(stored.mirror);
  // The frame before left mirror true, so false here proves both that this frame was stored and
  // that 2 counts as off.
  ASSERT_FALSE(nil("_UPDATEarMarkers frame cam 2 0"));
  ArManager::GetInstance()->GetLastData(stored);
  EXPECT_FALSE(stored.mirror);
}

TEST_F(ArNatives, IntrinsicsDefaultFromTheCorrectedSize) {
  // Width 0 is raised to 1 and height 48 stays. The centre [10.0 nil] is incomplete, so its 10.0
  // is dropped too and the centre becomes 1 / 2 = 0.5 and 48 / 2 = 24. Taken from the uncorrected
  // width, the first would be 0.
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

TEST_F(ArNatives, TrainingEventsCallTheCallbackOfALiveMarkerOnly) {
  // Each call appends the user value and the outcome to heard, so the string records which
  // callback ran, with what and in which order: "a" trained and then failed gives "a1a0".
  ASSERT_EQ(compile("var heard = \"\";;\n"
                    "typeof other = ObjArMarker;;\n"
                    "fun trained(marker, name, done) = set heard = strcat heard strcat name itoa done; 0;;\n"),
            0)
      << log->text();
  ASSERT_FALSE(nil("_CBtestTrained mk @trained \"a\""));
  ArMarker* first = object<ArMarker>("mk");
  ASSERT_NE(first, nullptr);
  postTrained(first, true);
  // Both events wait before either is handled; "a1a0" below requires that neither is merged away
  // and that they arrive in the order posted.
  postTrained(first, false);
  EXPECT_TRUE(runEventsUntil([&] {
    evaluate("heard");
    return resultString() == "a1a0";
  }));

  // Destroyed while its event waits, and followed by a marker that takes its address (as the
  // allocator does here): the event must reach neither.
  postTrained(first, true);
  // From here on first dangles and must not be used; the event had to be posted earlier because
  // posting reads the marker.
  ASSERT_FALSE(nil("_DSarMarker mk"));
  // The new marker has the same id 42 and size 0.1 as the old one and perhaps its address, which
  // leaves the serial to tell them apart.
  ASSERT_FALSE(nil("set other = _CBtestTrained _CRarMarker _channel 42 0.1 @trained \"b\"; other"));
  // That nothing happens cannot be awaited with a condition, so events are run for a fixed span
  // and heard must then be unchanged.
  runEventsFor(200);
  ASSERT_EQ(evaluate("heard"), 1);
  EXPECT_EQ(resultString(), "a1a0");
  ArMarker* second = object<ArMarker>("other");
  ASSERT_NE(second, nullptr);
  // Shows that the second marker's callback does work, so the silence above was not due to a
  // callback that was never set.
  postTrained(second, true);
  EXPECT_TRUE(runEventsUntil([&] {
    evaluate("heard");
    return resultString() == "a1a0b1";
  }));
}

TEST_F(ArNatives, TheTrainingHandlerIgnoresUnknownMarkers) {
  // The handler is called directly, without the event queue. Serial 0, a live marker that no
  // script object stands for and a serial not given to a marker here are all answered with 0, not
  // with an error.
  EXPECT_EQ(getArMarkerTrainnedCb(m, 0, 1), 0);
  ArMarker stranger(9, 0.1f, ArMarker::MARKER_FIDUCIAL);
  EXPECT_EQ(getArMarkerTrainnedCb(m, static_cast<intptr_t>(stranger.serial()), 1), 0) << "no script object";
  EXPECT_EQ(getArMarkerTrainnedCb(m, static_cast<intptr_t>(stranger.serial() + 1), 1), 0);
}

TEST_F(ArNatives, PictureRowsAnswerNilForMarkersWithoutAPicture) {
  ASSERT_EQ(compile("typeof pic = ObjArMarker;; typeof face = ObjArMarker;;"), 0);
  ASSERT_FALSE(nil("set pic = _CRtestPicture _channel; set face = _CRtestFace _channel; 0"));
  // With the view released GetWarpedMarker returns false, which the native must turn into NIL. The
  // cast holds because _CRtestPicture makes its marker through SetUp's maker.
  static_cast<PictureStandIn*>(object<ArMarker>("pic"))->view.release();
  const char* expressions[] = {
      "_SETarMarkerFromPictureZone mk 1 2 3 4",
      "_SETarMarkerFromPictureZone face 1 2 3 4",
      "_GETarMarkerWarpedBitmap face frame",
      "_SETarMarkerFromPictureZone pic nil 2 3 4",
      "_SETarMarkerFromPictureZone pic 1 2 3 nil",
      "_SETarMarkerFromPictureZone nil 1 2 3 4",
      "_GETarMarkerWarpedBitmap mk frame",
      "_GETarMarkerWarpedBitmap pic frame",  // no view yet
      "_GETarMarkerWarpedBitmap pic nil",
      "_GETarMarkerWarpedBitmap nil frame",
  };
  for (const char* e : expressions) EXPECT_TRUE(nil(e)) << e;
}

TEST_F(ArNatives, PictureRowsReachAPictureMarker) {
  ASSERT_EQ(compile("typeof pic = ObjArMarker;;"), 0);
  auto* picture = static_cast<PictureStandIn*>(object<ArMarker>("set pic = _CRtestPicture _channel; pic"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetType(), ArMarker::MARKER_PICTURE);
  // The four numbers are x, y, width and height: they arrive as origin (10, 20) and size 30 x 40.
  ASSERT_FALSE(nil("_SETarMarkerFromPictureZone pic 10 20 30 40"));
  EXPECT_EQ(resultInt(), 0);
  EXPECT_EQ(picture->zone, cv::Rect(10, 20, 30, 40));

  // A 32 x 24 view reaches the 64 x 48 bitmap resized; a gray one in the bitmap's colours.
  picture->view = cv::Mat(24, 32, CV_8UC3);
  // Random pixels make a flipped picture, swapped colour channels or another interpolation show up
  // in the comparison; a flat colour would hide them.
  cv::randu(picture->view, 0, 255);
  ASSERT_FALSE(nil("_GETarMarkerWarpedBitmap pic frame"));
  EXPECT_EQ(resultInt(), 0);
  cv::Mat expected;
  cv::resize(picture->view, expected, cv::Size(64, 48), 0, 0, cv::INTER_LINEAR);
  ObjBitmap target = bitmap("frame");
  cv::Mat shown = ConversionTools::ZelmBitmapToMat(&target);
  // NORM_INF is the largest difference of a single channel value, so 0 demands an exact match.
  // That is possible because expected is resized with the same INTER_LINEAR.
  EXPECT_EQ(cv::norm(shown, expected, cv::NORM_INF), 0);
  // Already 64 x 48, so this one needs no scaling and tests the colours alone: gray 77 must become
  // (77, 77, 77).
  picture->view = cv::Mat(48, 64, CV_8UC1, cv::Scalar(77));
  ASSERT_FALSE(nil("_GETarMarkerWarpedBitmap pic frame"));
  shown = ConversionTools::ZelmBitmapToMat(&target);
  EXPECT_EQ(cv::norm(shown, cv::Mat(48, 64, CV_8UC3, cv::Scalar(77, 77, 77)), cv::NORM_INF), 0);

  // The marker behind picture is gone after this, but pic still holds its word, so the two rows
  // below are tested on a destroyed marker.
  ASSERT_FALSE(nil("_DSarMarker pic"));
  EXPECT_TRUE(nil("_SETarMarkerFromPictureZone pic 10 20 30 40"));
  EXPECT_TRUE(nil("_GETarMarkerWarpedBitmap pic frame"));
}

TEST_F(ArNatives, ZonesThinnerThanTwoPixelsAreRefused) {
  ASSERT_EQ(compile("typeof pic = ObjArMarker;;"), 0);
  auto* picture = static_cast<PictureStandIn*>(object<ArMarker>("set pic = _CRtestPicture _channel; pic"));
  ASSERT_NE(picture, nullptr);
  // Width and height are each tried at 1, one below the smallest accepted size, and a negative
  // width must not slip through.
  for (const char* e : {"_SETarMarkerFromPictureZone pic 10 20 1 40", "_SETarMarkerFromPictureZone pic 10 20 30 1",
                        "_SETarMarkerFromPictureZone pic 10 20 (-5) 40"})
    EXPECT_TRUE(nil(e)) << e;
  std::string text = log->text();
  const std::string line = "_SETarMarkerFromPictureZone : zone too small\n";
  size_t lines = 0;
  // Counts the occurrences by searching on from one past the last hit; three refusals must log
  // exactly three lines.
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) lines++;
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(picture->zone, cv::Rect());
  // The limit itself is accepted: 2 x 2 is stored, while the refused calls before it left the zone
  // untouched.
  EXPECT_FALSE(nil("_SETarMarkerFromPictureZone pic 10 20 2 2"));
  EXPECT_EQ(picture->zone, cv::Rect(10, 20, 2, 2));
}

TEST_F(ArNatives, DestroyedBlobDetectorsLeaveTheManager) {
  ASSERT_EQ(compile("typeof blob = ObjBlobDetector;;"), 0);
  ASSERT_FALSE(nil("set blob = _CRtestBlob _channel; blob"));
  // Reads the result left by the evaluation inside nil() just above, so no other expression may be
  // evaluated in between.
  DetectorLoop* detector = zelm::objectOf<DetectorLoop>(m, result());
  ASSERT_EQ(ArManager::GetInstance()->blobDetectors().size(), 1u);
  EXPECT_EQ(ArManager::GetInstance()->blobDetectors()[0].get(), detector);
  ASSERT_FALSE(nil("_DStestBlob blob"));
  EXPECT_TRUE(ArManager::GetInstance()->blobDetectors().empty());
  EXPECT_TRUE(logged("BlobDetector destroyed."));
  // The variable still holds a word after the deletion, but no pointer may be found behind it.
  ASSERT_EQ(evaluate("blob"), 1);
  EXPECT_EQ(zelm::pointerOf(m, result()), nullptr);
}

}  // namespace

namespace {

// The SLAM rows: NIL switches the tracker on; the readouts without a pose, and without a tracker;
// the parameters' defaults for NIL and -1; a reset answers 1.
class ArSlamNatives : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Drops a tracker that an earlier test may have left in the manager.
    ArManager::Kill();
    ArManager::GetInstance();
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    ArManager::Kill();
  }
  std::vector<float> floats(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression;
    std::vector<float> v;
    // NIL gives an empty vector, which matches none of the expected lists, so a native that
    // answers NIL fails the comparison instead of being read as a block.
    if (result() == NIL) return v;
    int32_t block = OTOP(result());
    for (int i = 0; i < ww->MMsize(m, block); i++) v.push_back(OTOF(ww->MMfetch(m, block, i)));
    return v;
  }
  int integer(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression;
    return resultInt();
  }
};

TEST_F(ArSlamNatives, StateReadoutsAndParameters) {
  EXPECT_EQ(integer("_SetSlamDetectorState nil"), 0);
  EXPECT_NE(ArManager::GetInstance()->slamDetector(), nullptr) << "NIL switches the tracker on";
  EXPECT_EQ(integer("_IsSlamFound"), 0);
  EXPECT_EQ(floats("_GetSlamCameraPosition"), (std::vector<float>{0, 0, 0}));
  // Without a pose the orientation is the identity quaternion, with the 1 in last place, and not
  // four zeros.
  EXPECT_EQ(floats("_GetSlamCameraOrientation"), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(integer("_ResetSlamDetector"), 1);

  struct Case {
    const char* expression;
    float density, immature;
    int minFrames, maxFrames;
  } cases[] = {
      {"_SetSlamDetectorParams 200 (-1) (-1) (-1)", 200, 500, 2, 4},
      {"_SetSlamDetectorParams nil 300 nil 9", 650, 300, 2, 9},
      {"_SetSlamDetectorParams (-1) (-1) 3 (-1)", 650, 500, 3, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer(c.expression), 0) << c.expression;
    EXPECT_EQ(dso::setting_desiredPointDensity, c.density) << c.expression;
    EXPECT_EQ(dso::setting_desiredImmatureDensity, c.immature) << c.expression;
    EXPECT_EQ(dso::setting_minFrames, c.minFrames) << c.expression;
    EXPECT_EQ(dso::setting_maxFrames, c.maxFrames) << c.expression;
  }

  // Zero removes the tracker, so the same readouts are now repeated without one and must give the
  // same neutral answers.
  EXPECT_EQ(integer("_SetSlamDetectorState 0"), 0);
  EXPECT_EQ(ArManager::GetInstance()->slamDetector(), nullptr);
  EXPECT_EQ(floats("_GetSlamCameraPosition"), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(floats("_GetSlamCameraOrientation"), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(integer("_IsSlamFound"), 0);
  EXPECT_EQ(integer("_ResetSlamDetector"), 1) << "also without a tracker";
  EXPECT_EQ(integer("_SetSlamDetectorParams (-1) (-1) (-1) (-1)"), 0) << "the settings take without a tracker";
  EXPECT_EQ(dso::setting_desiredPointDensity, 650);
  // A state other than 0 or 1 also switches the tracker on, unlike the flags of _UPDATEarMarkers,
  // where 2 counts as off.
  EXPECT_EQ(integer("_SetSlamDetectorState 5"), 0);
  EXPECT_NE(ArManager::GetInstance()->slamDetector(), nullptr);
}

}  // namespace
