// ArMarker: the base of every AR marker and the fiducial marker itself (id, size, kind, corners,
// pose, pixel position, visibility), its pose from one detection, its overlay and its pattern. The
// AR manager owns the markers; the AR natives read them. Its serial names it in posted events.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "ar_camera_param.h"
#include "aruco_marker.h"
#include "bt_maths.h"
#include "posted_records.h"

class ArMarker : public aruco::Marker, public zelm::LiveObject {
 public:
  enum MarkerType { MARKER_FIDUCIAL = 0, MARKER_PICTURE = 1, MARKER_FACE = 2, MARKER_NFT = 3 };

  ArMarker(unsigned int id, float size, MarkerType type);
  ~ArMarker() override = default;

  int GetID() const { return id; }
  MarkerType GetType() const { return type_; }
  float GetSize();
  void SetSize(float size);
  Vector3 GetPosition();
  Vector3 GetPixelPosition();
  BtQuaternion GetOrientation();
  std::vector<cv::Point2f> GetCorners();
  void SetPosition(const Vector3& v);
  void SetPixelPosition(const Vector3& v);
  void SetOrientation(const BtQuaternion& q);
  void SetVisible(bool visible);
  // Takes the first four points; fewer than four change nothing.
  void SetCoords(const std::vector<cv::Point2f>& points);
  // Only the marker's state lock: callers walking the registry already hold the registry's.
  bool IsVisible();

  // What one detector pass found of the marker, read as one: a reader never mixes two passes.
  struct Readout {
    Vector3 position;
    Vector3 pixelPosition;
    BtQuaternion orientation;
    std::vector<cv::Point2f> corners;
    bool visible = false;
    uint64_t pass = 0;  // the number of passes published so far
  };
  Readout GetReadout();
  // Publishes one pass of a detector that posed the marker: corners (when given, the first four),
  // pixel position, position, orientation and visibility together, under the next pass number.
  void Publish(const std::vector<cv::Point2f>* corners, const Vector3& pixelPosition, const Vector3& position,
               const BtQuaternion& orientation, bool visible);

  // The pose of one detection (fiducial detector thread). A pose that cannot be computed leaves
  // everything as it was.
  void Update(const ArCameraParam& cameraParam, const aruco::Marker& detection, bool mirror);
  static void rotateXAxis(cv::Mat& rvec) { aruco::rotateXAxis(rvec); }
  // The outline, the corner boxes and the id text, in the image's channel order.
  void Draw(cv::Mat& image);
  // The printable 8-bit pattern for about `pixels` wide (a bit size of pixels / 4); empty for kinds
  // other than fiducial.
  cv::Mat GetMarkerBitmap(int pixels) const;

  // The kinds trained from pictures override these two: take the rectangle of the next processed
  // frame as a picture, and copy out the last rectified view of the picture. The others have no
  // picture and answer false.
  virtual bool RegisterNextFrame(cv::Point origin, cv::Size size);
  virtual bool GetWarpedMarker(cv::Mat& view);

 private:
  std::mutex stateMutex_;
  Vector3 position_;
  Vector3 pixelPosition_;
  BtQuaternion orientation_;
  bool visible_ = false;
  uint64_t pass_ = 0;
  float size_;
  const MarkerType type_;
};

// Shoemake's rotation-matrix to quaternion (x, y, z, w) in double precision; M is row-major.
void matrixToQuaternion(const double M[3][3], double q[4]);
