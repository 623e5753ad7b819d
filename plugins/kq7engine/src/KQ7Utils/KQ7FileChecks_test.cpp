// The mesh and skeleton checks pass what OGRE's own tools write: the engine's test meshes in every
// version OGRE's upgrader writes, big-endian ones, with extremes, levels of detail and edge lists;
// and the image headers read the sizes stb_image reads from ImageMagick's files of each format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KQ7ImageDecoder.h"
#include "KQ7ImageHeader.h"
#include "KQ7MeshFileCheck.h"
#include "KQ7SkeletonFileCheck.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string meshReason(const fs::path& path) {
  const std::string bytes = readFile(path);
  return KQ7::SMeshFileCheck(bytesOf(bytes), bytes.size()).Reason();
}

std::string skeletonReason(const fs::path& path) {
  const std::string bytes = readFile(path);
  return KQ7::SSkeletonFileCheck(bytesOf(bytes), bytes.size()).Reason();
}

class OgreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs them side by side.
    work = fs::path(::testing::TempDir()) /
           (std::string("kq7_file_checks_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work);
    fs::create_directories(work);
    for (const auto& entry : fs::directory_iterator(KQ7_TEST_MESHES)) fs::copy(entry.path(), work / entry.path().filename());
  }
  // Runs one of OGRE's tools in the work folder, where the meshes find their skeletons.
  void tool(const std::string& command) {
    ASSERT_EQ(std::system(("cd '" + work.string() + "' && " + command + " >/dev/null 2>&1").c_str()), 0) << command;
  }
  std::vector<fs::path> meshes() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(work)) {
      if (entry.path().extension() == ".mesh") found.push_back(entry.path());
    }
    return found;
  }
  fs::path work;
};

TEST_F(OgreFiles, EveryVersionOgresUpgraderWritesPasses) {
  const std::vector<fs::path> originals = meshes();
  ASSERT_FALSE(originals.empty());
  for (const fs::path& mesh : originals) {
    const std::string name = mesh.stem().string();
    for (const char* version : {"1.10", "1.8", "1.7", "1.4", "1.0"}) {
      tool(std::string(OGRE_MESH_UPGRADER) + " -V " + version + " " + name + ".mesh " + name + "_" + version + ".mesh");
    }
    tool(std::string(OGRE_MESH_UPGRADER) + " -E big " + name + ".mesh " + name + "_big.mesh");
  }
  // Generated levels of detail: the quad's (OGRE's generator writes lines' levels of no vertices).
  tool(std::string(OGRE_MESH_UPGRADER) + " -V 1.8 -l 2 -p 40 quad.mesh quad_lod18.mesh");
  tool(std::string(OGRE_MESH_UPGRADER) + " -l 2 -p 40 quad.mesh quad_lod.mesh");
  tool(std::string(OGRE_XML_CONVERTER) + " -q -x 8 " + KQ7_TEST_MESH_SOURCES + "/wall.mesh.xml wall_extremes.mesh");
  size_t checked = 0;
  for (const fs::path& mesh : meshes()) {
    EXPECT_EQ(meshReason(mesh), "") << mesh.filename();
    checked++;
  }
  EXPECT_EQ(checked, originals.size() * 7 + 3);
}

TEST_F(OgreFiles, SkeletonsOfBothEndsPass) {
  for (const char* name : {"bar", "skinned"}) {
    tool(std::string(OGRE_XML_CONVERTER) + " -q -E big " + KQ7_TEST_MESH_SOURCES + "/" + name + ".skeleton.xml " + name +
         "_big.skeleton");
    EXPECT_EQ(skeletonReason(work / (std::string(name) + ".skeleton")), "") << name;
    EXPECT_EQ(skeletonReason(work / (std::string(name) + "_big.skeleton")), "") << name;
  }
}

// A morph key frame's flag of normals is left out of the lengths OGRE's writer gives the key frame
// and every chunk around it: the walk allows exactly that, and no more.
TEST_F(OgreFiles, TheMorphsFlagIsTheOneByteALengthMayMiss) {
  std::string bytes = readFile(work / "morph.mesh");
  EXPECT_EQ(KQ7::SMeshFileCheck(bytesOf(bytes), bytes.size()).Reason(), "");
  // The mesh chunk's length, right after the header line, one byte shorter still.
  const size_t length = bytes.find('\n') + 1 + 2;
  bytes[length] = static_cast<char>(bytes[length] - 1);
  EXPECT_EQ(KQ7::SMeshFileCheck(bytesOf(bytes), bytes.size()).Reason(), "a chunk runs past its parent");
}

// ImageMagick's files of each format stb_image reads: the header reads the size stb_image reads,
// and the file holds at least what the header says it must.
TEST(ImageHeaders, SizesAsTheDecoderReadsThem) {
  const fs::path work = fs::path(::testing::TempDir()) / "kq7_image_headers";
  fs::remove_all(work);
  fs::create_directories(work);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"plain.png", ""}, {"deep.png", "-depth 16"}, {"interlaced.png", "-interlace PNG"}, {"plain.jpg", ""},
      {"progressive.jpg", "-interlace JPEG"}, {"plain.bmp", ""}, {"plain.tga", ""}, {"runs.tga", "-compress RLE"},
      {"plain.gif", ""}, {"plain.psd", ""}, {"runs.psd", "-compress RLE"}, {"plain.ppm", ""}, {"deep.pgm", "-depth 16"},
      {"plain.hdr", ""}, {"plain.dds", "-define dds:compression=none"}, {"blocks.dds", "-define dds:compression=dxt5"},
  };
  for (const auto& file : files) {
    const fs::path path = work / file.first;
    ASSERT_EQ(std::system(("convert -size 37x23 plasma:fractal " + file.second + " '" + path.string() + "'").c_str()), 0);
    const std::string bytes = readFile(path);
    const std::string type = path.extension().string().substr(1);
    KQ7::SImageHeader header;
    ASSERT_TRUE(header.Read(bytesOf(bytes), bytes.size(), type)) << file.first << ": " << header.Reason();
    EXPECT_EQ(header.width, 37u) << file.first;
    EXPECT_EQ(header.height, 23u) << file.first;
    EXPECT_LE(header.minimumBytes, bytes.size()) << file.first;
    int width = 0, height = 0, channels = 0;
    if (type != "dds") {
      ASSERT_TRUE(KQ7::SImageDecoder::Info(bytesOf(bytes), bytes.size(), width, height, channels)) << file.first;
      EXPECT_EQ(width, 37) << file.first;
      EXPECT_EQ(height, 23) << file.first;
    }
  }
}

}  // namespace
