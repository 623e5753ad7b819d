// The filter, scaling and drawing rows against OpenCV's own calls: each row run on the seeded
// picture in a 24-bit bitmap, an 8-bit bitmap and a packed 4-byte buffer, and the same call (or the
// rule written out) made on a copy; the bytes must be equal.
#include <cmath>
#include <functional>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "brightness_table.h"
#include "image_test_fixture.h"

namespace {

using Reference = std::function<void(cv::Mat&, Form)>;

// One call made in up to three forms. The test picks the name with rows[int(form)], so the names
// must stand in the order of the form values, and the same arguments follow the image words in
// each form.
struct Row {
  const char* rows[3];  // the row of each form, or null where the form has none
  const char* arguments;
  // False where the row must answer NIL. A call that ends in a logged error still expects true,
  // since the filters give the image back after refusing a kernel that is too large.
  bool answersImage;
  Reference reference;  // null: the image is unchanged
  // Matched as a prefix, so "_BTBLURbitmap" also finds the lines of "_BTBLURbitmapBuffer", and one
  // string serves all the forms.
  const char* logs = nullptr;  // the start of a line the row logs
};

// The brightness rule: single-precision old × factor + offset, halves to even, held in 0..255.
Reference brightened(float factor, int offset) {
  return [=](cv::Mat& image, Form) {
    // Rows are reached through ptr because a bitmap's rows may be padded. The channels are not
    // told apart, so the fourth byte of a buffer pixel changes like the others.
    uint8_t* row;
    for (int y = 0; y < image.rows; y++) {
      row = image.ptr<uint8_t>(y);
      for (int i = 0; i < image.cols * image.channels(); i++) {
        // With factor 1.375 and offset -25, a byte of 100 gives 137.5 - 25 = 112.5, which rounds
        // to the even 112. With factor 1 and offset 50, a byte of 230 gives 280 and is held at
        // 255.
        float r = float(row[i]) * factor + float(offset);
        row[i] = uint8_t(std::min(255.0f, std::max(0.0f, std::nearbyint(r))));
      }
    }
  };
}

// The side is passed to OpenCV as it is, so a table entry must give the odd side the row arrives
// at, not the one in its arguments.
void blurred(cv::Mat& image, int side) { cv::blur(image, image, cv::Size(side, side)); }

// The normal map's steps for a 3-channel image, strength 1, level 7 and no detail.
void normalMapReference(cv::Mat& image, Form form) {
  // A 4-byte buffer must keep its pixels: the map has three channels, so copying it over the image
  // allocates new memory instead of writing into the buffer.
  if (form != Form::Bitmap24) return;
  cv::Mat grey, gx, gy, ax, ay;
  cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  // Signed 16-bit output keeps the negative slopes, which 8 bits would cut to 0 before the offset
  // is added.
  cv::Sobel(grey, gx, CV_16S, 1, 0, 3, 2.0, 0, cv::BORDER_REPLICATE);
  cv::Sobel(grey, gy, CV_16S, 0, 1, 3, 2.0, 0, cv::BORDER_REPLICATE);
  // The absolute value is taken after the offset: a slope of 0 gives 127.5, rounded to 128, while
  // -200 gives |-72.5|, rounded to 72.
  cv::convertScaleAbs(gx, ax, 1.0, 127.5);
  cv::convertScaleAbs(gy, ay, 1.0, 127.5);
  const float z = 129.0f;
  for (int y = 0; y < image.rows; y++) {
    for (int x = 0; x < image.cols; x++) {
      float nx = (2.0f * ax.at<uint8_t>(y, x) / 255.0f - 1.0f) * 255.0f;
      float ny = (2.0f * ay.at<uint8_t>(y, x) / 255.0f - 1.0f) * 255.0f;
      double k = 1.0 / std::sqrt(double(nx) * nx + double(ny) * ny + double(z) * z);
      // The components are stored z, y, x and truncated, not rounded. On flat ground both slopes
      // are 128, so nx and ny are about 1 and the pixel becomes (255, 128, 128). No component
      // reaches 256, because nx and ny are never 0 and z is not 0 either.
      image.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(float(k * z * 128 + 128)), uint8_t(float(ny * k * 128 + 128)),
                                            uint8_t(float(nx * k * 128 + 128)));
    }
  }
}

const char* BLUR[3] = {"_BTBLURbitmap", "_BTBLURbitmap8", "_BTBLURbitmapBuffer"};
const char* FILTER[3] = {"_BTFILTERbitmap", "_BTFILTERbitmap8", "_BTFILTERbitmapBuffer"};
const char* BRIGHT[3] = {"_BTBRIGHTNESSbitmap", "_BTBRIGHTNESSbitmap8", "_BTBRIGHTNESSbitmapBuffer"};
// Null marks a form without a row, and the test loop skips it.
const char* GREY[3] = {"_BTGRAYSCALEbitmap", nullptr, "_BTGRAYSCALEbitmapBuffer"};
const char* LAPLACE[3] = {"_BTLAPLACEbitmap", "_BTLAPLACEbitmap8", "_BTLAPLACEbitmapBuffer"};
const char* FLIP[3] = {"_BTFLIPbitmap", "_BTFLIPbitmap8", "_BTFLIPbuffer"};
const char* INVERT[3] = {"_BTINVERTbitmap", "_BTINVERTbitmap8", "_BTINVERTbuffer"};
const char* NORMAL[3] = {"_BTNORMALbitmap", nullptr, "_BTNORMALbitmapBuffer"};
const char* CIRCLE[3] = {"_BTDRAWcircle", "_BTDRAWcircle8", "_BTDRAWcircleBuffer"};
const char* RECT[3] = {"_BTDRAWrect", "_BTDRAWrect8", "_BTDRAWrectBuffer"};
const char* LINE[3] = {"_BTDRAWline", "_BTDRAWline8", "_BTDRAWlineBuffer"};
const char* PATH[3] = {"_BTDRAWpath", "_BTDRAWpath8", "_BTDRAWpathBuffer"};
const char* FLOOD[3] = {"_BTDRAWfloodFill", "_BTDRAWfloodFill8", "_BTDRAWfloodFillBuffer"};

// Blur sides are made odd: 4 becomes 5, and 0 becomes 1, which changes nothing. A nil side counts
// as -1 and becomes 0, which OpenCV rejects. 1000000000 is stopped by the native's own size limit,
// while the negative side passes that upper bound and fails inside OpenCV.
std::vector<Row> rows() {
  // Brightness offsets are truncated after a multiplication in double: 0.004 gives 0 and changes
  // nothing, and 0.29, slightly less as a float, gives 28 rather than 29. A Laplacian of depth 3
  // yields 16-bit pixels, which go to new memory and leave the image as it was.
  return {
      {{BLUR[0], BLUR[1], BLUR[2]}, "3 3", true, [](cv::Mat& i, Form) { blurred(i, 3); }},
      {{BLUR[0], BLUR[1], BLUR[2]}, "4 4", true, [](cv::Mat& i, Form) { blurred(i, 5); }},
      {{BLUR[0], BLUR[1], BLUR[2]}, "0 0", true, nullptr},
      {{BLUR[0], BLUR[1], BLUR[2]}, "nil 2", true, nullptr, "_BTBLURbitmap"},
      {{BLUR[0], BLUR[1], BLUR[2]}, "nil nil", false, nullptr},
      {{BLUR[0], BLUR[1], BLUR[2]}, "1000000000 3", true, nullptr, "_BTBLURbitmap"},
      {{BLUR[0], BLUR[1], BLUR[2]}, "(-1000000000) 3", true, nullptr, "_BTBLURbitmap"},
      {{FILTER[0], FILTER[1], FILTER[2]},
       "(listtotab (listtotab 0.0::0.0::0.0::nil)::(listtotab 0.0::1.0::0.0::nil)::(listtotab 0.0::0.0::0.0::nil)::nil)",
       true, nullptr},
      {{FILTER[0], FILTER[1], FILTER[2]},
       "(listtotab (listtotab 0.5::nil)::(listtotab 0.0::nil)::(listtotab nil::nil)::nil)", true,
       [](cv::Mat& i, Form) {
         cv::Mat k(3, 3, CV_32F, cv::Scalar(1.0 / 9));
         k.at<float>(0, 0) = 0.5f;
         k.at<float>(1, 0) = 0.0f;
         // A nil entry inside a row counts as 0, unlike the entries past the row's end, which stay
         // at 1/9.
         k.at<float>(2, 0) = 0.0f;
         cv::filter2D(i, i, -1, k);
       }},
      {{FILTER[0], FILTER[1], FILTER[2]},
       "(listtotab (listtotab (-.1.0)::0.0::1.0::nil)::(listtotab (-.2.0)::0.0::2.0::nil)::nil::nil)", true,
       [](cv::Mat& i, Form) {
         // The third row is nil, so all three of its entries stay at 1/9.
         float v[9] = {-1, 0, 1, -2, 0, 2, 1.0f / 9, 1.0f / 9, 1.0f / 9};
         cv::filter2D(i, i, -1, cv::Mat(3, 3, CV_32F, v));
       }},
      {{FILTER[0], FILTER[1], FILTER[2]}, "nil", false, nullptr},
      {{FILTER[0], FILTER[1], FILTER[2]}, "mktab 256 nil", true, nullptr, "_BTFILTERbitmap"},
      {{BRIGHT[0], BRIGHT[1], BRIGHT[2]}, "nil nil", true, nullptr},
      {{BRIGHT[0], BRIGHT[1], BRIGHT[2]}, "1.0 0.004", true, nullptr},
      {{BRIGHT[0], BRIGHT[1], BRIGHT[2]}, "0.0 nil", true, [](cv::Mat& i, Form) { i.setTo(cv::Scalar::all(0)); }},
      {{BRIGHT[0], BRIGHT[1], BRIGHT[2]}, "1.0 0.5", true, brightened(1.0f, 50)},
      {{BRIGHT[0], BRIGHT[1], BRIGHT[2]}, "1.0 0.29", true, brightened(1.0f, 28)},
      {{BRIGHT[0], BRIGHT[1], BRIGHT[2]}, "0.5 nil", true, brightened(0.5f, 0)},
      {{BRIGHT[0], BRIGHT[1], BRIGHT[2]}, "1.375 (-.0.25)", true, brightened(1.375f, -25)},
      {{GREY[0], GREY[1], GREY[2]}, "", true,
       [](cv::Mat& i, Form f) {
         if (f != Form::Bitmap24) return;
         cv::Mat g;
         cv::cvtColor(i, g, cv::COLOR_BGR2GRAY);
         cv::merge(std::vector<cv::Mat>{g, g, g}, i);
       }},
      {{LAPLACE[0], LAPLACE[1], LAPLACE[2]}, "0 3", true,
       [](cv::Mat& i, Form) { cv::Laplacian(i, i, 0, 3, 1.0, 0.0, cv::BORDER_DEFAULT); }},
      {{LAPLACE[0], LAPLACE[1], LAPLACE[2]}, "3 3", true, nullptr},
      {{LAPLACE[0], LAPLACE[1], LAPLACE[2]}, "0 nil", false, nullptr},
      {{FLIP[0], FLIP[1], FLIP[2]}, "", true, [](cv::Mat& i, Form) { cv::flip(i, i, 1); }},
      {{INVERT[0], INVERT[1], INVERT[2]}, "", true, [](cv::Mat& i, Form) { cv::bitwise_not(i, i); }},
      {{NORMAL[0], NORMAL[1], NORMAL[2]}, "nil nil nil", true, normalMapReference},
      {{CIRCLE[0], CIRCLE[1], CIRCLE[2]}, "[960 540] 300 255 5 1 65280", true,
       [](cv::Mat& i, Form f) {
         // The disc is filled before its outline is drawn; the other order would cover the inner
         // part of the 5-pixel line.
         cv::circle(i, {960, 540}, 300, drawnColour(65280, f), -1);
         cv::circle(i, {960, 540}, 300, drawnColour(255, f), 5);
       }},
      {{CIRCLE[0], CIRCLE[1], CIRCLE[2]}, "[10 20] 7 nil nil nil nil", true,
       [](cv::Mat& i, Form) { cv::circle(i, {10, 20}, 7, cv::Scalar(0, 0, 0, 0), 1); }},
      {{CIRCLE[0], CIRCLE[1], CIRCLE[2]}, "[10 nil] 7 255 1 0 0", false, nullptr},
      {{RECT[0], RECT[1], RECT[2]}, "[100 50 700 400] 16711680 (-1) 0 0", true,
       [](cv::Mat& i, Form f) { cv::rectangle(i, cv::Rect(100, 50, 700, 400), drawnColour(16711680, f), -1); }},
      {{RECT[0], RECT[1], RECT[2]}, "[100 50 700 400] 4660 3 1 8421504", true,
       [](cv::Mat& i, Form f) {
         cv::rectangle(i, cv::Rect(100, 50, 700, 400), drawnColour(8421504, f), -1);
         cv::rectangle(i, cv::Rect(100, 50, 700, 400), drawnColour(4660, f), 3);
       }},
      {{RECT[0], RECT[1], RECT[2]}, "[100 50 nil 400] 4660 3 1 0", false, nullptr},
      {{LINE[0], LINE[1], LINE[2]}, "[(-5) 3] [2000 1000] 11259375 nil", true,
       [](cv::Mat& i, Form f) { cv::line(i, {-5, 3}, {2000, 1000}, drawnColour(11259375, f), 1); }},
      {{LINE[0], LINE[1], LINE[2]}, "[5 3] nil 1 1", false, nullptr},
      {{PATH[0], PATH[1], PATH[2]}, "[10 10]::[500 10]::[500 700]::nil 65535 9", true,
       [](cv::Mat& i, Form f) {
         // The path stays open: no line runs from the last point back to the first.
         std::vector<cv::Point> p{{10, 10}, {500, 10}, {500, 700}};
         cv::polylines(i, p, false, drawnColour(65535, f), 9);
       }},
      {{PATH[0], PATH[1], PATH[2]}, "[10 10]::[nil 10]::nil 65535 9", false, nullptr},
      {{PATH[0], PATH[1], PATH[2]}, "[10 10]::nil::nil 65535 9", false, nullptr},
      {{FLOOD[0], FLOOD[1], FLOOD[2]}, "[5 5] 255", true,
       [](cv::Mat& i, Form f) {
         // floodFill takes images of 1 or 3 channels, so it throws for the 4-byte buffer.
         // Swallowing the error leaves the expected picture unchanged, as the row must leave its
         // own.
         try {
           cv::floodFill(i, {5, 5}, drawnColour(255, f), nullptr, cv::Scalar(), cv::Scalar(), 4);
         } catch (const cv::Exception&) {
         }
       }},
      {{FLOOD[0], FLOOD[1], nullptr}, "[(-1) 5] 255", true, nullptr, "Seed point is outside of image"},
      {{FLOOD[0], FLOOD[1], FLOOD[2]}, "nil 255", false, nullptr},
  };
}

class ImageRows : public ImageNativesTest {};

TEST_F(ImageRows, EveryRowWritesWhatOpenCVWritesInEachForm) {
  for (const Row& row : rows()) {
    for (Form form : {Form::Bitmap24, Form::Bitmap8, Form::Buffer4}) {
      const char* name = row.rows[int(form)];
      if (!name) continue;
      std::string expression = std::string(name) + " " + words(form) + " " + row.arguments;
      SCOPED_TRACE(expression);
      // The rows write in place, so without a refill each call would start from the previous
      // call's output.
      refill();
      // The copy must be taken before the call, since the view shows the pixels the row is about
      // to change.
      cv::Mat expected = view(form).clone();
      if (row.reference) row.reference(expected, form);
      // Only messages logged after this point count, so an earlier row's error cannot satisfy this
      // one.
      size_t before = log->messages().size();
      ASSERT_EQ(evaluate(expression), 1) << log->text();
      if (row.logs) {
        EXPECT_GE(messageIndex(row.logs, int(before)), 0) << log->text();
      }
      EXPECT_EQ(result() != NIL, row.answersImage);
      // The largest difference of any byte must be 0. This also holds for rows that answer NIL:
      // they must not have touched the picture.
      EXPECT_EQ(cv::norm(view(form), expected, cv::NORM_INF), 0.0);
    }
  }
}

}  // namespace

namespace {

// The answers that are no image, on the large pictures: JPEG strings of each form decode to the
// picture within JPEG's error, and motion between a picture and itself is none.
TEST_F(ImageRows, JpegStringsAndMotionOfEachForm) {
  for (Form form : {Form::Bitmap24, Form::Buffer4}) {
    SCOPED_TRACE(formName(form));
    cv::Mat v = view(form);
    // The picture is smoothed in place, so the rows below read the smoothed pixels. Fine detail
    // would raise JPEG's error above the bound.
    cv::GaussianBlur(v, v, cv::Size(31, 31), 8);
    std::string row = form == Form::Buffer4 ? "_BTCompBitmapBuffer " : "_BTCompBitmap ";
    ASSERT_EQ(evaluate(row + words(form) + " 95"), 1) << log->text();
    std::string bytes = resultString();
    cv::Mat decoded = cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_COLOR);
    ASSERT_EQ(decoded.size(), cv::Size(W, H));
    cv::Mat colour;
    if (form == Form::Buffer4) {
      // The decoded picture has three channels, so the buffer's fourth byte is dropped before
      // comparing.
      cv::cvtColor(v, colour, cv::COLOR_BGRA2BGR);
    } else {
      colour = v;
    }
    // The sum of absolute differences over W × H × 3 bytes is the mean error, which must stay
    // below 2 levels a byte.
    EXPECT_LT(cv::norm(decoded, colour, cv::NORM_L1) / (double(W) * H * 3), 2.0);
    std::string motion = form == Form::Buffer4 ? "_BTMOTIONdetectBuffer " + words(form) + " " + words(form)
                                               : "_BTMOTIONdetect b24 b24";
    ASSERT_EQ(evaluate(motion + " 10 1000"), 1) << log->text();
    EXPECT_EQ(resultInt(), 0);
  }
}

}  // namespace
