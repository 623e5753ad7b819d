// Tests of whole data-set loads: a written data set read back into a surface set and reference data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ar2_surface.h"
#include "kpm.h"
#include "nft_data_loader.h"
#include "testsupport/temp_folder.h"

namespace {

// The three files of a small data set beside `stem`.
void writeDataSet(const std::string& stem) {
  // A smooth wave of grey values between 50 and 150.
  std::vector<ARUint8> picture(120 * 80);
  for (size_t i = 0; i < picture.size(); i++) picture[i] = static_cast<ARUint8>(100 + 50 * std::sin(i * 0.01));
  // The second level at 20 dpi shrinks the 120 pixels of the 30 dpi level to 80, the width the
  // first test expects.
  float dpis[] = {30, 20};
  AR2ImageSetT* images = ar2GenImageSet(picture.data(), 120, 80, 1, 30, dpis, 2);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(ar2WriteImageSet(stem.c_str(), images), 0);
  ar2FreeImageSet(&images);
  AR2FeatureCoordT coords[] = {{5, 6, 1, 2, 0.5f}};
  // The second level has no points and a null array, which takes readLevel through its early
  // return for a count of 0.
  AR2FeaturePointsT levels[] = {{coords, 1, 0, 30, 20}, {nullptr, 0, 1, 20, 10}};
  AR2FeatureSetT features{levels, 2};
  ASSERT_EQ(ar2SaveFeatureSet(stem.c_str(), "fset", &features), 0);
  // The point stays at (0, 0) of image 0, inside the 120 x 80 image described below; LoadData
  // refuses a set with a point outside its image.
  KpmRefData point{};
  point.pageNo = 1;
  KpmImageInfo image{120, 80, 0};
  KpmPageInfo page{&image, 1, 1};
  // These records live on the stack and are only written out, so nothing here is deleted.
  KpmRefDataSet refs{&point, 1, &page, 1};
  ASSERT_EQ(kpmSaveRefDataSet(stem.c_str(), "fset3", &refs), 0);
}

}  // namespace

TEST(NftDataLoader, WrittenDataSetLoadsAsOneSurface) {
  TempFolder folder;
  // The dot in the stem shows that extensions are appended to it and do not replace what follows
  // the dot.
  std::string stem = folder.at("a.b");
  writeDataSet(stem);
  KpmRefDataSet* refs = nullptr;
  AR2SurfaceSetT* surfaces = nullptr;
  ASSERT_TRUE(NFTDataLoader().LoadData(stem, &refs, &surfaces));
  ASSERT_NE(refs, nullptr);
  ASSERT_NE(surfaces, nullptr);
  EXPECT_EQ(refs->pageInfo[0].imageInfo[0].width, 120);
  ASSERT_EQ(surfaces->num, 1);
  EXPECT_EQ(surfaces->contNum, 0);
  const AR2SurfaceT& s = surfaces->surface[0];
  EXPECT_EQ(s.imageSet->num, 2);
  EXPECT_EQ(s.imageSet->scale[1]->xsize, 80);
  EXPECT_EQ(s.featureSet->num, 2);
  EXPECT_EQ(s.featureSet->list[0].coord[0].y, 6);
  // A new surface lies at the set's origin: both 3 x 4 matrices are the identity with a zero
  // translation.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) {
      EXPECT_EQ(s.trans[r][c], r == c ? 1 : 0);
      EXPECT_EQ(s.itrans[r][c], r == c ? 1 : 0);
    }
  kpmDeleteRefDataSet(&refs);
  EXPECT_EQ(ar2FreeSurfaceSet(&surfaces), 0);
  // Freeing also clears the caller's pointer.
  EXPECT_EQ(surfaces, nullptr);
  EXPECT_EQ(ar2FreeSurfaceSet(nullptr), -1);
}

TEST(NftDataLoader, AMissingFileFailsTheWholeLoad) {
  TempFolder folder;
  // The reference data loads first, so a missing ".fset" or ".iset" also takes the path that
  // deletes it again. Without ".fset" the pyramid has been read by then and must be freed as well.
  for (const char* missing : {".fset3", ".fset", ".iset"}) {
    std::string stem = folder.at("pic");
    // All three files are written anew in each round, so that exactly one is missing.
    writeDataSet(stem);
    std::remove((stem + missing).c_str());
    // The outputs start at the addresses of local markers instead of null, so that even a null
    // written by a failed load would be noticed.
    KpmRefDataSet refMarker{};
    AR2SurfaceSetT surfaceMarker{};
    KpmRefDataSet* refs = &refMarker;
    AR2SurfaceSetT* surfaces = &surfaceMarker;
    EXPECT_FALSE(NFTDataLoader().LoadData(stem, &refs, &surfaces)) << missing;
    EXPECT_EQ(refs, &refMarker) << missing;
    EXPECT_EQ(surfaces, &surfaceMarker) << missing;
  }
  AR2SurfaceSetT* surfaces = nullptr;
  // These arguments are refused before any file is opened, so it does not matter that the last
  // round removed ".iset".
  EXPECT_FALSE(NFTDataLoader().LoadFeatureSet("", &surfaces));
  EXPECT_FALSE(NFTDataLoader().LoadFeatureSet(folder.at("pic"), nullptr));
  EXPECT_FALSE(NFTDataLoader().LoadData(folder.at("pic"), nullptr, &surfaces));
  EXPECT_EQ(ar2CreateSurfaceSet(nullptr, nullptr), nullptr);
}

TEST(NftDataLoader, FeatureSetWithoutLevelsLoads) {
  TempFolder folder;
  std::string stem = folder.at("pic");
  writeDataSet(stem);
  // Four zero bytes are a level count of 0. ReadFeatureSet then returns an empty set, not null,
  // and null is what LoadFeatureSet takes as failure.
  folder.write("pic.fset", std::string(4, '\0'));
  AR2SurfaceSetT* surfaces = nullptr;
  ASSERT_TRUE(NFTDataLoader().LoadFeatureSet(stem, &surfaces));
  EXPECT_EQ(surfaces->surface[0].featureSet->num, 0);
  EXPECT_EQ(surfaces->surface[0].imageSet->num, 2);
  ar2FreeSurfaceSet(&surfaces);
}
