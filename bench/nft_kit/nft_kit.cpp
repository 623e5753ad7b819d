// Times kpmMatching and ar2Tracking (on OpenCV's threads, as the NFT detector's handle, and on one)
// per 640 x 480 frame on a sequence of rendered frames of the graffiti picture, against the raw
// single-threaded OpenCV steps they are made of on the same frames, in alternate rounds of the same
// run; prints the medians and the ratios (target 1.2). Run: bench/nft_kit/run
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include "kits/artoolkit_nft/nft_scene_test.h"

namespace {

constexpr int kFrames = 40;
constexpr int kRounds = 7;

template <typename F>
double perFrame(F&& f) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; i++) f(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Scene {
  ARParam cam = scene::camera();
  cv::Matx33d k{cam.mat[0][0], 0, cam.mat[0][2], 0, cam.mat[1][1], cam.mat[1][2], 0, 0, 1};
  std::vector<cv::Mat> frames;
  std::vector<scene::Pose> truth;
};

// The picture's page as the matcher holds it: descriptors and points on the page.
struct Page {
  cv::Mat descriptors;
  std::vector<cv::Point3f> points;
};

// Detection and description, matching, the RANSAC homography and the pose from its inliers.
void rawRecognition(const cv::Mat& frame, const Page& page, const cv::Matx33d& k, const cv::Ptr<cv::ORB>& orb) {
  std::vector<cv::KeyPoint> found;
  cv::Mat descriptors;
  orb->detectAndCompute(frame, cv::noArray(), found, descriptors);
  std::vector<std::vector<cv::DMatch>> near;
  cv::BFMatcher(cv::NORM_HAMMING).knnMatch(descriptors, page.descriptors, near, 4);
  std::vector<cv::Point2f> onPage, inFrame;
  for (const auto& n : near) {
    if (n.empty()) continue;
    const cv::Point3f& p = page.points[static_cast<size_t>(n[0].trainIdx)];
    onPage.emplace_back(p.x, p.y);
    inFrame.push_back(found[static_cast<size_t>(n[0].queryIdx)].pt);
  }
  std::vector<uchar> mask;
  cv::Mat h = cv::findHomography(onPage, inFrame, cv::RANSAC, 3.0, mask, 2000, 0.995);
  std::vector<cv::Point3f> model;
  std::vector<cv::Point2f> image;
  for (size_t i = 0; i < mask.size(); i++)
    if (mask[i]) {
      model.emplace_back(onPage[i].x, onPage[i].y, 0.0f);
      image.push_back(inFrame[i]);
    }
  if (model.size() < 4) return;
  std::vector<cv::Mat> rvecs, tvecs;
  cv::solvePnPGeneric(model, image, k, cv::noArray(), rvecs, tvecs, false, cv::SOLVEPNP_IPPE);
  if (!rvecs.empty()) cv::solvePnPRefineLM(model, image, k, cv::noArray(), rvecs[0], tvecs[0]);
}

// Templates of 64 feature points cut from the previous frame, matched in windows of +-8 pixels
// around their places, and the pose from the matches with a RANSAC PnP refined on its inliers, as
// the tracker refines its pose (the tracker's templates are warped from the picture's level, which
// this side leaves out: cutting them from the frame costs less).
void rawTracking(const cv::Mat& previous, const cv::Mat& frame, const std::vector<cv::Point3f>& model,
                 const std::vector<cv::Point2f>& at, const cv::Matx33d& k) {
  std::vector<cv::Point3f> matchedModel;
  std::vector<cv::Point2f> matched;
  for (size_t i = 0; i < at.size(); i++) {
    cv::Point c(cvRound(at[i].x), cvRound(at[i].y));
    cv::Rect templ(c.x - 4, c.y - 4, 11, 11), window(c.x - 12, c.y - 12, 27, 27);
    if ((window & cv::Rect(0, 0, frame.cols, frame.rows)) != window) continue;
    cv::Mat a, t, scores;
    frame(window).convertTo(a, CV_32F);
    previous(templ).convertTo(t, CV_32F);
    cv::matchTemplate(a, t, scores, cv::TM_CCOEFF_NORMED);
    double best;
    cv::Point where;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
    if (best < 0.5) continue;
    matchedModel.push_back(model[i]);
    matched.emplace_back(static_cast<float>(c.x + where.x - 8), static_cast<float>(c.y + where.y - 8));
  }
  if (matched.size() < 8) return;
  cv::Vec3d rvec, tvec;
  std::vector<int> inliers;
  if (!cv::solvePnPRansac(matchedModel, matched, k, cv::noArray(), rvec, tvec, false, 100, 2.0f, 0.99, inliers,
                          cv::SOLVEPNP_AP3P) ||
      inliers.size() < 8)
    return;
  std::vector<cv::Point3f> agreeingModel;
  std::vector<cv::Point2f> agreeing;
  for (int i : inliers) {
    agreeingModel.push_back(matchedModel[static_cast<size_t>(i)]);
    agreeing.push_back(matched[static_cast<size_t>(i)]);
  }
  cv::solvePnPRefineLM(agreeingModel, agreeing, k, cv::noArray(), rvec, tvec);
}

}  // namespace

int main() {
  scene::Trained& t = scene::trained(true);
  if (!t.surfaces || !t.refs) {
    std::fprintf(stderr, "graf1.png (opencv-doc) is needed\n");
    return 1;
  }
  Scene s;
  for (int i = 0; i < kFrames; i++) {
    s.truth.push_back(scene::viewOf(t.grey, 140 - i, 15 + 0.3 * i, 5 - 0.2 * i, 0.2 * i, 0));
    cv::Mat frame = scene::render(t.grey, s.truth.back(), s.cam, scene::background(i), 3.0, i);
    cv::equalizeHist(frame, frame);
    s.frames.push_back(frame);
  }
  ARParamLT* table = arParamLTCreate(&s.cam, 15);
  KpmHandle* kpm = kpmCreateHandle(table);
  kpmSetDetectedFeatureMax(kpm, 250);
  kpmSetRefDataSet(kpm, t.refs);
  AR2HandleT* ar2 = ar2CreateHandle(table, AR_PIXEL_FORMAT_MONO, -1);
  AR2HandleT* ar2Alone = ar2CreateHandle(table, AR_PIXEL_FORMAT_MONO, 1);

  Page page;
  for (int i = 0; i < t.refs->num; i++) {
    page.descriptors.push_back(cv::Mat(1, 32, CV_8U, t.refs->refPoint[i].featureVec.v));
    page.points.emplace_back(t.refs->refPoint[i].pageCoord.x, t.refs->refPoint[i].pageCoord.y, 0.0f);
  }
  cv::Ptr<cv::ORB> orb = cv::ORB::create(250, 1.4f, 3);
  // The raw tracking follows 64 points of the level the kit chooses for these frames, placed by the
  // true poses: the first ones that stay well inside every frame.
  const AR2FeaturePointsT& level = t.surfaces->surface[0].featureSet->list[1];
  std::vector<cv::Point3f> model;
  std::vector<std::vector<cv::Point2f>> places(kFrames);
  for (int i = 0; i < level.num && model.size() < 64; i++) {
    std::vector<cv::Point3f> one{cv::Point3f(level.coord[i].mx, level.coord[i].my, 0.0f)};
    std::vector<std::vector<cv::Point2f>> seen(kFrames);
    bool inside = true;
    for (int f = 0; f < kFrames && inside; f++) {
      float m[3][4];
      s.truth[static_cast<size_t>(f)].toTrans(m);
      cv::Matx33d r;
      for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) r(a, b) = m[a][b];
      cv::Vec3d rvec;
      cv::Rodrigues(r, rvec);
      cv::projectPoints(one, rvec, s.truth[static_cast<size_t>(f)].t, s.k, cv::noArray(), seen[static_cast<size_t>(f)]);
      const cv::Point2f& p = seen[static_cast<size_t>(f)][0];
      inside = p.x >= 20 && p.y >= 20 && p.x < 620 && p.y < 460;
    }
    if (!inside) continue;
    model.push_back(one[0]);
    for (int f = 0; f < kFrames; f++) places[static_cast<size_t>(f)].push_back(seen[static_cast<size_t>(f)][0]);
  }

  int found = 0, tracked = 0;
  auto kit = [&](int i) {
    kpmMatching(kpm, s.frames[static_cast<size_t>(i)].data);
    KpmResult* r;
    int n;
    kpmGetResult(kpm, &r, &n);
    found += n > 0 && r[0].camPoseF == 0;
  };
  auto raw = [&](int i) { rawRecognition(s.frames[static_cast<size_t>(i)], page, s.k, orb); };
  auto trackWith = [&](AR2HandleT* handle, int i) {
    float pose[3][4], err;
    if (i == 0) {
      s.truth[0].toTrans(pose);
      ar2SetInitTrans(t.surfaces, pose);
    }
    tracked += ar2Tracking(handle, t.surfaces, s.frames[static_cast<size_t>(i)].data, pose, &err) == 0;
  };
  auto kitTrack = [&](int i) { trackWith(ar2, i); };
  auto kitTrackAlone = [&](int i) { trackWith(ar2Alone, i); };
  auto rawTrack = [&](int i) {
    size_t from = static_cast<size_t>(i > 0 ? i - 1 : 0);
    rawTracking(s.frames[from], s.frames[static_cast<size_t>(i)], model, places[from], s.k);
  };
  std::vector<double> kitTimes, rawTimes, kitTrackTimes, aloneTimes, rawTrackTimes;
  // The one-thread tracking is timed next to its raw steps, not right after the threaded run:
  // OpenCV's workers go on spinning for a while after a parallel loop and would share its cores.
  for (int round = 0; round < kRounds; round++) {
    kitTimes.push_back(perFrame(kit));
    rawTimes.push_back(perFrame(raw));
    aloneTimes.push_back(perFrame(kitTrackAlone));
    rawTrackTimes.push_back(perFrame(rawTrack));
    kitTrackTimes.push_back(perFrame(kitTrack));
  }
  std::printf("frames recognised %d of %d, tracked %d of %d\n", found / kRounds, kFrames, tracked / (2 * kRounds), kFrames);
  double k1 = median(kitTimes), r1 = median(rawTimes), k2 = median(kitTrackTimes), r2 = median(rawTrackTimes);
  std::printf("%-58s %8.3f ms\n", "kpmMatching (250 features, 1 page)", k1 * 1e3);
  std::printf("%-58s %8.3f ms\n", "ORB + knnMatch + findHomography + IPPE/LM", r1 * 1e3);
  std::printf("recognition ratio %.2f (target 1.2)\n", k1 / r1);
  double k3 = median(aloneTimes);
  std::printf("%-58s %8.3f ms\n", "ar2Tracking (64 templates, OpenCV's threads)", k2 * 1e3);
  std::printf("%-58s %8.3f ms\n", "ar2Tracking (64 templates, one thread)", k3 * 1e3);
  std::printf("%-58s %8.3f ms\n", "matchTemplate of 64 points + solvePnPRansac + LM", r2 * 1e3);
  std::printf("tracking ratio %.2f, on one thread %.2f (target 1.2)\n", k2 / r2, k3 / r2);
  ar2DeleteHandle(&ar2);
  ar2DeleteHandle(&ar2Alone);
  kpmDeleteHandle(&kpm);
  arParamLTFree(&table);
  return 0;
}
