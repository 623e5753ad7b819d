// Tests of the ArUco kit: calibration files of every shape the reader meets, the projection and
// model-view layouts, and the dictionary's images found again by the detector.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "aruco_kit.h"

namespace {

// Gives a matrix of doubles, so the tests also pass through the conversion to 32-bit float.
cv::Mat intrinsics(double fx, double fy, double cx, double cy) {
  return (cv::Mat_<double>(3, 3) << fx, 0, cx, 0, fy, cy, 0, 0, 1);
}

// The centre lies in the middle of the image and the distortion is zero, which keeps the expected
// projection simple and leaves its distortion warning silent.
aruco::CameraParameters standardCamera() {
  return aruco::CameraParameters(cv::Mat(intrinsics(640, 640, 320, 240)).clone(), cv::Mat::zeros(5, 1, CV_32F),
                                 cv::Size(640, 480));
}

// For a refused file, size and fx are what the object holds after the exception, so they show how
// far the reader got before it threw.
struct CalibrationCase {
  const char* name;
  std::function<void(cv::FileStorage&)> write;
  bool accepted;
  cv::Size size;  // the image size after the read
  double fx;      // the camera matrix's fx after the read
};

void writeNormal(cv::FileStorage& fs) {
  fs << "image_width" << 1280 << "image_height" << 720;
  fs << "camera_matrix" << intrinsics(900, 910, 640, 360);
  fs << "distortion_coefficients" << cv::Mat(cv::Mat::zeros(1, 5, CV_64F));
}

const CalibrationCase calibrationCases[] = {
    {"normal keys", writeNormal, true, {1280, 720}, 900},
    {"capitalised keys",
     [](cv::FileStorage& fs) {
       // Only the size and matrix keys are capitalised here. The distortion is a 5 x 1 column,
       // which the reader has to flatten.
       fs << "image_Width" << 800 << "image_Height" << 600;
       fs << "Camera_Matrix" << intrinsics(700, 700, 400, 300);
       fs << "distortion_coefficients" << cv::Mat(cv::Mat::zeros(5, 1, CV_64F));
     },
     true, {800, 600}, 700},
    {"no height key",
     [](cv::FileStorage& fs) {
       // The missing height is read as -1, and the file is accepted with that value in CamSize.
       fs << "image_width" << 640;
       fs << "camera_matrix" << intrinsics(500, 500, 320, 240);
       fs << "distortion_coefficients" << cv::Mat(cv::Mat::zeros(1, 5, CV_64F));
     },
     true, {640, -1}, 500},
    {"three distortion values",
     [](cv::FileStorage& fs) {
       fs << "image_width" << 1280 << "image_height" << 720;
       fs << "camera_matrix" << intrinsics(900, 910, 640, 360);
       // Three values are below the four the reader asks for, and there is no capitalised key to
       // fall back on. The throw comes after CameraMatrix is replaced but before CamSize is, hence
       // fx 900 with the old 640 x 480.
       fs << "distortion_coefficients" << cv::Mat(cv::Mat::zeros(1, 3, CV_64F));
     },
     false, {640, 480}, 900},
    {"no camera matrix",
     [](cv::FileStorage& fs) { fs << "image_width" << 1280 << "image_height" << 720; }, false, {640, 480}, 640},
};

// The parameter is the file extension, from which cv::FileStorage chooses XML or YAML when
// writing.
class CalibrationFile : public ::testing::TestWithParam<const char*> {
 protected:
  // Builds a file name from the case name, with spaces turned to underscores: "no height key" ends
  // as aruco_no_height_key.yml.
  std::string path(const char* name) {
    std::string p = ::testing::TempDir() + "aruco_" + name + GetParam();
    for (char& c : p)
      if (c == ' ') c = '_';
    return p;
  }
};

TEST_P(CalibrationFile, ReadsEachShapeAsTheReaderDefines) {
  for (const CalibrationCase& c : calibrationCases) {
    SCOPED_TRACE(c.name);
    std::string file = path(c.name);
    {
      // The inner block ends the storage's life, which finishes and closes the file before it is
      // read back.
      cv::FileStorage fs(file, cv::FileStorage::WRITE);
      c.write(fs);
    }
    // Starts from a filled camera, so that values a refused file did not touch can be told from
    // values it replaced.
    aruco::CameraParameters cp = standardCamera();
    bool threw = false;
    try {
      cp.readFromXMLFile(file);
    } catch (const cv::Exception&) {
      threw = true;
    }
    EXPECT_EQ(threw, !c.accepted);
    EXPECT_EQ(cp.CamSize, c.size);
    EXPECT_EQ(cp.CameraMatrix.type(), CV_32F);
    EXPECT_FLOAT_EQ(cp.CameraMatrix.at<float>(0, 0), static_cast<float>(c.fx));
    // Holds for refused files too: they throw before Distorsion is assigned, so the five zeros of
    // the standard camera remain.
    EXPECT_EQ(cp.Distorsion.total(), 5u);
    std::remove(file.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CalibrationFile, ::testing::Values(".xml", ".yml"));

TEST(CameraParameters, AFileThatIsNotPersistenceOrMissingThrowsAndKeepsAll) {
  std::string file = ::testing::TempDir() + "aruco_garbage.xml";
  FILE* f = std::fopen(file.c_str(), "w");
  std::fputs("this is not a calibration\n", f);
  std::fclose(f);
  // One path exists but holds plain text, the other does not exist. Both must throw before any
  // member is assigned.
  for (const std::string& p : {file, ::testing::TempDir() + "aruco_absent.yml"}) {
    aruco::CameraParameters cp = standardCamera();
    EXPECT_THROW(cp.readFromXMLFile(p), cv::Exception) << p;
    EXPECT_EQ(cp.CamSize, cv::Size(640, 480));
    EXPECT_FLOAT_EQ(cp.CameraMatrix.at<float>(0, 0), 640);
  }
  std::remove(file.c_str());
}

TEST(CameraParameters, HeightMinusOneMakesTheProjectionThrow) {
  aruco::CameraParameters cp = standardCamera();
  cp.CamSize.height = -1;
  // The 7 is a marker value: the projection clears the array only after its validity check, so it
  // must survive the throw.
  double proj[16] = {7};
  EXPECT_THROW(cp.glGetProjectionMatrix({640, 480}, {640, 480}, proj, 0.1, 100), cv::Exception);
  EXPECT_EQ(proj[0], 7);
}

TEST(CameraParameters, ProjectionIsTheSameAtAnyPositiveSize) {
  aruco::CameraParameters cp = standardCamera();
  for (cv::Size size : {cv::Size(640, 480), cv::Size(1, 1), cv::Size(1920, 333)}) {
    double p[16];
    cp.glGetProjectionMatrix({640, 480}, size, p, 0.1, 100);
    // Worked from the standard camera: 2 * 640 / 640 = 2 and 2 * 640 / 480 = 8/3, no centre
    // offset, then -(100 + 0.1) / (100 - 0.1) and -2 * 100 * 0.1 / 99.9.
    double want[16] = {2, 0, 0, 0, 0, 8.0 / 3, 0, 0, 0, 0, -100.1 / 99.9, -1, 0, 0, -20 / 99.9, 0};
    for (int i = 0; i < 16; i++) EXPECT_NEAR(p[i], want[i], 1e-9) << i << " at " << size;
  }
}

TEST(CameraParameters, CopiesAreDeepAndResizeScales) {
  aruco::CameraParameters cp = standardCamera();
  aruco::CameraParameters copy(cp);
  // Halving the copy takes fx to 320 and cy to 120. The original's fx must still be 640, which it
  // would not be if the two shared a matrix.
  copy.resize({320, 240});
  EXPECT_FLOAT_EQ(copy.CameraMatrix.at<float>(0, 0), 320);
  EXPECT_FLOAT_EQ(copy.CameraMatrix.at<float>(1, 2), 120);
  EXPECT_FLOAT_EQ(cp.CameraMatrix.at<float>(0, 0), 640);
  EXPECT_FALSE(aruco::CameraParameters().isValid());
  EXPECT_TRUE(cp.isValid());
}

TEST(Marker, ModelViewLayoutOfAKnownRotation) {
  aruco::Marker m;
  // Set by hand because no pose is computed here; glGetModelViewMatrix refuses a size of 0 or
  // less.
  m.ssize = 1;
  m.Rvec = (cv::Mat_<float>(3, 1) << 0.3f, -0.2f, 0.5f);
  m.Tvec = (cv::Mat_<float>(3, 1) << 0.1f, 0.2f, 0.7f);
  cv::Mat r;
  cv::Rodrigues(m.Rvec, r);
  // Rodrigues gives floats for a float vector, and the reads below are of doubles.
  r.convertTo(r, CV_64F);
  double mv[16];
  m.glGetModelViewMatrix(mv);
  // Column c of the rotation starts at mv[4 * c]; the third row changes sign for OpenGL's z axis.
  for (int c = 0; c < 3; c++) {
    EXPECT_NEAR(mv[4 * c], r.at<double>(0, c), 1e-6);
    EXPECT_NEAR(mv[4 * c + 1], r.at<double>(1, c), 1e-6);
    EXPECT_NEAR(mv[4 * c + 2], -r.at<double>(2, c), 1e-6);
    EXPECT_EQ(mv[4 * c + 3], 0);
  }
  EXPECT_NEAR(mv[12], 0.1, 1e-6);
  EXPECT_NEAR(mv[13], 0.2, 1e-6);
  EXPECT_NEAR(mv[14], -0.7, 1e-6);
  EXPECT_EQ(mv[15], 1);
}

TEST(Marker, InvalidInputThrows) {
  aruco::Marker m;
  EXPECT_THROW(m.calculateExtrinsics(0.1f, standardCamera()), cv::Exception);  // no corners
  // Four corners get the next two calls past the corner count, so that the empty camera and the
  // zero size are what they fail on.
  m.assign({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  EXPECT_THROW(m.calculateExtrinsics(0.1f, aruco::CameraParameters()), cv::Exception);
  EXPECT_THROW(m.calculateExtrinsics(0, standardCamera()), cv::Exception);
  double mv[16];
  // None of the failed calls above reached the line that sets ssize, so it is still -1 and no
  // model-view matrix can be given.
  EXPECT_THROW(m.glGetModelViewMatrix(mv), cv::Exception);
}

TEST(Marker, RotateXAxisTurnsByAQuarterAboutX) {
  // A zero vector is the identity rotation, so the result is the quarter turn alone: (pi/2, 0, 0).
  cv::Mat rvec = cv::Mat::zeros(3, 1, CV_32F);
  aruco::rotateXAxis(rvec);
  EXPECT_NEAR(rvec.at<float>(0), CV_PI / 2, 1e-5);
  EXPECT_NEAR(rvec.at<float>(1), 0, 1e-6);
  EXPECT_NEAR(rvec.at<float>(2), 0, 1e-6);
}

TEST(Dictionary, ImagesAreFoundWithTheirIds) {
  aruco::Dictionary d = aruco::Dictionary::loadPredefined(aruco::Dictionary::ARUCO);
  ASSERT_EQ(d.size(), 1024u);
  aruco::MarkerDetector detector;
  // Samples 28 ids, from 0 to 999, spread over the dictionary.
  for (int id = 0; id < 1024; id += 37) {
    cv::Mat pattern = d.getMarkerImage_id(id, 20, true, false, true);
    // 7 cells of 20 pixels make 140, and the white border adds 20 on each side.
    ASSERT_EQ(pattern.size(), cv::Size(180, 180));
    cv::Mat frame(300, 300, CV_8UC1, cv::Scalar(255));
    // The black square starts at 60 + 20 = 80 and ends at 80 + 140 = 220, the values the corners
    // are held to below.
    pattern.copyTo(frame(cv::Rect(60, 60, 180, 180)));
    std::vector<aruco::Marker> found = detector.detect(frame, standardCamera());
    ASSERT_EQ(found.size(), 1u) << id;
    EXPECT_EQ(found[0].id, id);
    // Clockwise from the top-left of the black square.
    EXPECT_NEAR(found[0][0].x, 80, 1.5);
    EXPECT_NEAR(found[0][0].y, 80, 1.5);
    EXPECT_NEAR(found[0][2].x, 220, 1.5);
  }
}

TEST(Dictionary, WatermarkStaysInsideTheLowerBorder) {
  aruco::Dictionary d = aruco::Dictionary::loadPredefined("ARUCO");
  // An id of four digits gives the widest text the dictionary can ask for.
  cv::Mat plain = d.getMarkerImage_id(1000, 25, false);
  cv::Mat marked = d.getMarkerImage_id(1000, 25, true);
  ASSERT_EQ(marked.size(), cv::Size(175, 175));
  // Each pixel that differs becomes 255, so the bounding box below encloses just the watermark.
  cv::Mat diff = plain != marked;
  cv::Rect changed = cv::boundingRect(diff);
  EXPECT_GT(changed.area(), 0);
  // Six cells of 25 pixels lie above the lower border, which begins at row 150.
  EXPECT_GE(changed.y, 150);
  // br() is one past the last changed pixel, so this keeps the bottom row, 174, as it was.
  EXPECT_LT(changed.br().y, 175);
  EXPECT_GE(changed.x, 1);
  EXPECT_LE(changed.br().x, 174);
  // The last id is 1023, so 1024 is the first one outside.
  EXPECT_THROW(d.getMarkerImage_id(1024, 4), cv::Exception);
  EXPECT_THROW(d.getMarkerImage_id(1, 4, true, true), cv::Exception);
}

}  // namespace
