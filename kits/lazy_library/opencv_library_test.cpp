// The OpenCV calls whose modules are opened at the first call, made through this program, which does
// not link those modules: optical flow follows a known shift, a cascade classifier loads and searches,
// and a library or function that is missing answers null with a line saying which.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "kits/lazy_library/lazy_library.h"
#include "kits/lazy_library/opencv_objdetect_library.h"

namespace {

// A blurred random texture, and the same moved right by 3 and down by 2 pixels.
void shiftedPair(cv::Mat& first, cv::Mat& second) {
  // The fixed seed gives the same texture at every run, and the blur turns the noise into smooth
  // gradients that optical flow can follow to a fraction of a pixel.
  cv::Mat noise(240, 320, CV_8UC1);
  cv::RNG rng(7);
  rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
  cv::GaussianBlur(noise, first, cv::Size(7, 7), 2.0);
  // warpAffine takes this as the map from source to result, so (100, 80) moves to (103, 82). The
  // strip uncovered at the left and top is black, and the tracked points lie far from it.
  cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, 3, 0, 1, 2);
  cv::warpAffine(first, second, move, first.size());
}

TEST(LazyOpenCv, OpticalFlowFollowsTheShiftFromImagesAndFromPyramids) {
  cv::Mat first, second;
  shiftedPair(first, second);
  const std::vector<cv::Point2f> from = {{100, 80}, {160, 120}, {220, 150}};
  std::vector<cv::Mat> firstPyramid, secondPyramid;
  int levels = cv::buildOpticalFlowPyramid(first, firstPyramid, cv::Size(21, 21), 3);
  cv::buildOpticalFlowPyramid(second, secondPyramid, cv::Size(21, 21), 3);
  // Level 3 of a 320 x 240 image is 40 x 30, still larger than the 21 x 21 window, so no level is
  // dropped. A smaller image would return fewer levels than asked for.
  EXPECT_EQ(levels, 3);
  EXPECT_FALSE(firstPyramid.empty());
  // Both forms of input must give the same shift; the window and level count match those the
  // pyramids were built with.
  for (bool fromPyramids : {false, true}) {
    std::vector<cv::Point2f> to;
    std::vector<unsigned char> status;
    std::vector<float> error;
    if (fromPyramids)
      cv::calcOpticalFlowPyrLK(firstPyramid, secondPyramid, from, to, status, error, cv::Size(21, 21), 3);
    else
      cv::calcOpticalFlowPyrLK(first, second, from, to, status, error, cv::Size(21, 21), 3);
    // The sizes must agree before the loop indexes the results by the input points.
    ASSERT_EQ(to.size(), from.size());
    for (size_t i = 0; i < from.size(); i++) {
      EXPECT_EQ(status[i], 1) << i;
      EXPECT_NEAR(to[i].x - from[i].x, 3.0, 0.1) << i;
      EXPECT_NEAR(to[i].y - from[i].y, 2.0, 0.1) << i;
    }
  }
}

TEST(LazyOpenCv, CascadeClassifierLoadsSearchesAndRefusesWhatIsNoCascade) {
  CascadeClassifierPtr cascade = makeCascadeClassifier();
  // makeCascadeClassifier gives null when the library cannot be loaded, so the pointer is checked
  // before any call through it.
  ASSERT_TRUE(cascade);
  EXPECT_TRUE(cascade->empty());
  ASSERT_TRUE(cascade->load(ZELM_FACE_CASCADE));
  EXPECT_FALSE(cascade->empty());
  // Starts with a rectangle in the list, so that an empty list afterwards shows the search really
  // replaced the output. The uniform grey image has nothing to find.
  std::vector<cv::Rect> faces = {cv::Rect(1, 1, 1, 1)};
  cascade->detectMultiScale(cv::Mat(240, 320, CV_8UC1, cv::Scalar(128)), faces, 1.2, 3, 0, cv::Size(30, 30));
  EXPECT_TRUE(faces.empty());

  const std::string notCascade = testing::TempDir() + "lazy_opencv_not_a_cascade.xml";
  std::FILE* f = std::fopen(notCascade.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // This is well-formed OpenCV storage that holds no cascade, so the refusal comes from its
  // content and not from broken XML.
  std::fputs("<?xml version=\"1.0\"?>\n<opencv_storage><other>1</other></opencv_storage>\n", f);
  std::fclose(f);
  CascadeClassifierPtr other = makeCascadeClassifier();
  // Starts as true so that only a refusal can clear it; returning false and throwing a
  // cv::Exception both count as one.
  bool loaded = true;
  try {
    loaded = other->load(notCascade);
  } catch (const cv::Exception&) {
    loaded = false;
  }
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(other->empty());
  std::remove(notCascade.c_str());
}

TEST(LazyLibrary, MissingLibraryOrFunctionAnswersNullAndSaysWhich) {
  struct Case {
    const char* soname;
    // The first case fails when the library is opened, the second when the function is looked up
    // in a library that does open. Both must name the function and the library in the message.
    const char* name;
  } cases[] = {{"libzelm-no-such-library.so.1", "anything"}, {"libc.so.6", "zelm_no_such_function"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(lazyLibrarySymbol(c.soname, c.name), nullptr) << c.soname;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string(c.name) + " of " + c.soname + " cannot be loaded"), std::string::npos) << said;
  }
  // A function that exists is found, so the nulls above do not come from a lookup that fails for
  // everything.
  EXPECT_NE(lazyLibrarySymbol("libc.so.6", "strlen"), nullptr);
}

}  // namespace
