// The natural-feature rows of the AR natives on a booted machine with a partition of pictures: their
// places and types in the package, NIL arguments, the training callback with 1 and 0, saving, and
// the picture rows reaching a natural-feature marker.
#include <filesystem>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "ar_manager.h"
#include "ar_natives.h"
#include "ar_tk_marker.h"
#include "nft_scene_test.h"
#include "partitions.h"
#include "testsupport/temp_folder.h"
#include "toolkit_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs script expressions on a booted machine against one partition, the test's own folder. Each
// test starts without the AR manager of the test before it; the script's `heard` string records
// the training callbacks.
class ArTkNatives : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The manager is one shared instance, so markers left from an earlier test go before this one
    // makes its own.
    ArManager::Kill();
    // With its longer side above 240 the picture is trained at its own size, which is why the
    // saved set later reads back as 320 x 240.
    cv::imwrite(folder.at("picture.png"), scene::texturedPicture(320, 240, 3));
    SPdesallocpackdir();
    SPregistPart((folder.path() + "/").c_str(), "0", 2);
    SPinitpack();
    // `trained` appends its user parameter and the result to `heard`: "a" with 1, then "b" with 0,
    // leaves "a1b0".
    ASSERT_EQ(compile("typeof mk = ObjArMarker;;\nvar heard = \"\";;\n"
                      "fun trained(marker, name, done) = set heard = strcat heard strcat name itoa done; 0;;\n"),
              0)
        << log->text();
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    ArManager::Kill();
    SPdesallocpackdir();
  }
  // Evaluation itself must succeed (1); a NIL answer is a normal result and not a script error.
  bool nil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    return result() == NIL;
  }
  // The pointer still belongs to the AR manager. It is null when the object is another kind of
  // marker, so callers assert on it before use.
  ArTkMarker* marker(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    EXPECT_NE(result(), NIL) << expression << log->text();
    return dynamic_cast<ArTkMarker*>(zelm::objectOf<ArMarker>(m, result()));
  }
  // A training takes a fraction of a second, many under a thread checker.
  bool heard(const std::string& text) {
    // The end of a training reaches the script only as an event, so events have to run while
    // waiting. The whole string is compared: a callback heard twice would give "a1a1" and a later
    // wait for "a1b0" would fail.
    return runEventsUntil(
        [&] {
          evaluate("heard");
          return resultString() == text;
        },
        120000);
  }
  // A member of the fixture, so its files outlast TearDown, where the manager is killed.
  TempFolder folder;
};

TEST_F(ArTkNatives, ThePackageHoldsItsThirtyNineRowsInOrder) {
  static const char* const names[] = {
      "ObjArMarker", "ObjArCameraParam", "ObjBlobDetector", "_CRarMarker", "_CRarMarkerFromFile",
      "_CRarMarkerFromFileEx", "_CRarMarkerFromFileEx2", "_CRarMarkerFromFace", "_DSarMarker",
      "_SAVEarMarkerTrainnedData", "_UPDATEarMarkers", "_UPDATEarMarkersBuff", "_GETarMarkerBitmap",
      "_GETarMarkerPosition", "_GETarMarkerPixelPosition", "_GETarMarkerOrientation", "_ISarMarkerVisible",
      "_CRarCameraParam", "_CRarCameraParamIntrinsics", "_DSarCameraParam", "_SETcameraSensorsQuat",
      "_AddcameraSensorsImu", "_SETcameraOffset", "_GETcameraOffset", "_GETarProjectionMatrix", "_GETarMarkerSize",
      "_SETarMarkerSize", "_SETarMarkerFromPictureZone", "_GETarMarkerWarpedBitmap", "_CRblobDetector",
      "_DSblobDetector", "_GETdetectedBlobs", "_GETblobDetectorSize", "_SetSlamDetectorState",
      "_GetSlamCameraPosition", "_GetSlamCameraOrientation", "_IsSlamFound", "_ResetSlamDetector",
      "_SetSlamDetectorParams"};
  // Stops here on a mismatch, since the loop below indexes `names` up to the table's own count.
  ASSERT_EQ(arToolkitRowCount, std::size(names));
  for (size_t i = 0; i < arToolkitRowCount; i++) {
    EXPECT_STREQ(arToolkitRows[i].name, names[i]) << "row " << i;
    // The first three rows are object types and carry no type string; the functions from the
    // fourth on must have one.
    EXPECT_EQ(arToolkitRows[i].type == nullptr, i < 3) << names[i];
  }
  // The natural-feature rows' arities and types.
  struct Row {
    // Counted from 0 in `names`: 4 is `_CRarMarkerFromFile`. In row 6 the callback with its result
    // u1 is one argument and the last u0 another, which makes six.
    size_t index;
    int arity;
    const char* type;
  } rows[] = {
      {4, 3, "fun [Chn P F] ObjArMarker"},
      {5, 4, "fun [Chn P F I] ObjArMarker"},
      {6, 6, "fun [Chn P F I fun[ObjArMarker u0 I] u1 u0] ObjArMarker"},
      {9, 2, "fun [ObjArMarker W] I"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(arToolkitRows[row.index].kind, row.arity) << names[row.index];
    EXPECT_STREQ(arToolkitRows[row.index].type, row.type);
  }
}

// A NIL path gives NIL in `_CRarMarkerFromFile` and `_CRarMarkerFromFileEx2`, but a marker without
// a picture in `_CRarMarkerFromFileEx`, whose density may be NIL too.
TEST_F(ArTkNatives, NilArgumentsAnswerNilOrMakeAMarkerWithoutAPath) {
  struct Case {
    const char* expression;
    bool isNil;
    // Text expected in the log, or null when the case checks none.
    const char* line;
  } cases[] = {
      {"_CRarMarkerFromFile (channel) nil 0.1", true, nullptr},
      {"_CRarMarkerFromFile (channel) _checkpack \"picture.png\" nil", true, nullptr},
      {"_CRarMarkerFromFile nil _checkpack \"picture.png\" 0.1", true, "_CRarMarkerFromFile : Channel NIL"},
      {"_CRarMarkerFromFileEx (channel) _checkpack \"picture.png\" nil 600", true, nullptr},
      {"_CRarMarkerFromFileEx (channel) nil 0.1 600", false, nullptr},
      {"_CRarMarkerFromFileEx (channel) nil 0.1 nil", false, nullptr},
      {"_CRarMarkerFromFileEx2 (channel) nil 0.1 600 @trained \"a\"", true, nullptr},
      {"_CRarMarkerFromFileEx2 (channel) _checkpack \"picture.png\" nil 600 @trained \"a\"", true, nullptr},
      {"_CRarMarkerFromFileEx2 nil _checkpack \"picture.png\" 0.1 600 @trained \"a\"", true,
       "_CRarMarkerFromFileEx2 : Channel NIL"},
      {"_SAVEarMarkerTrainnedData nil _getmodifypack \"x.png\"", true, nullptr},
      {"_SAVEarMarkerTrainnedData _CRarMarker (channel) 3 0.1 _getmodifypack \"x.png\"", true, nullptr},
      {"_SAVEarMarkerTrainnedData _CRarMarkerFromFileEx (channel) nil 0.1 600 _getmodifypack \"x.png\"", true, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nil(c.expression), c.isNil) << c.expression;
    if (c.line) EXPECT_TRUE(logged(c.line)) << c.expression;
  }
  ArTkMarker* noPath = marker("_CRarMarkerFromFileEx (channel) nil 0.1 nil");
  ASSERT_NE(noPath, nullptr);
  EXPECT_FALSE(noPath->IsTrained());
  EXPECT_GT(noPath->GetID(), 1024);
  // Leaves time for a stray event: none of the refused `_CRarMarkerFromFileEx2` calls above may
  // have reached `trained`.
  runEventsFor(100);
  evaluate("heard");
  EXPECT_EQ(resultString(), "");
}

TEST_F(ArTkNatives, TheTrainingCallbackHearsOneOrZero) {
  ArTkMarker* good = marker("_CRarMarkerFromFileEx2 (channel) _checkpack \"picture.png\" 0.1 600 @trained \"a\"");
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(heard("a1"));
  // A density of 0 asks for no features, so this training fails and reports 0. Its text follows
  // the first marker's in `heard`.
  ArTkMarker* none = marker("_CRarMarkerFromFileEx2 (channel) _checkpack \"picture.png\" 0.1 0 @trained \"b\"");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(heard("a1b0"));
  EXPECT_FALSE(none->IsTrained());
}

TEST_F(ArTkNatives, SavingWritesTheThreeFilesAndTheirMarkerLoads) {
  // Kept in the script variable `mk` because the save and the zone request below name it again.
  ArTkMarker* made = marker("set mk = _CRarMarkerFromFileEx2 (channel) _checkpack \"picture.png\" 0.1 600 @trained \"a\"");
  ASSERT_NE(made, nullptr);
  // Saving before the training has ended would be refused, as SaveData needs a trained marker.
  ASSERT_TRUE(heard("a1"));
  // SaveData makes its set folder beside the target names and fails when the parent folder does
  // not exist.
  fs::create_directories(folder.at("sets"));
  EXPECT_FALSE(nil("_SAVEarMarkerTrainnedData mk _getmodifypack \"sets/pic.png\""));
  // The names are links through the hidden link and `exists` follows them, so this holds only if
  // the whole chain ends at a real file.
  for (const char* ext : {".iset", ".fset", ".fset3"}) EXPECT_TRUE(fs::exists(folder.at("sets/pic") + ext)) << ext;
  ArTkMarker* loaded = marker("_CRarMarkerFromFile (channel) _checkpack \"sets/pic.fset\" 0.1");
  ASSERT_NE(loaded, nullptr);
  // No wait is needed: a data set is loaded while the marker is constructed, without a training
  // thread.
  EXPECT_TRUE(loaded->IsTrained());
  EXPECT_EQ(loaded->PictureSize(), cv::Size(320, 240));
  // Before its first recognition it has no view; zones are taken.
  EXPECT_TRUE(nil("_GETarMarkerWarpedBitmap _CRarMarkerFromFile (channel) _checkpack \"sets/pic.fset\" 0.1 "
                  "_CRbitmap (channel) 32 24"));
  // The request is only recorded; retraining would start with the next processed frame, and none
  // is given here.
  EXPECT_FALSE(nil("_SETarMarkerFromPictureZone mk 10 10 40 30"));
}

}  // namespace
