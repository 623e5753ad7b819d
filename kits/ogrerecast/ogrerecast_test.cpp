// The navigation kit's parts that need no scene: the mesh reader on software buffers (lists,
// strips, fans, 16- and 32-bit indices, elements it refuses), the configuration's rcConfig, convex
// hulls from boxes, the tile cache's services, and the builds it refuses with their log lines.
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ConvexVolume.h"
#include "InputGeom.h"
#include "OgreDetourTileCache.h"
#include "OgreMeshReader.h"
#include "OgreRecast.h"
#include "TileCacheServices.h"

namespace {

// Exercises the kit on a fixture that starts only an OGRE log manager and a buffer manager in main
// memory, so no render system or window is needed. A listener on the default log keeps each
// message, which lets the last test match a refusal by its exact line. The reader tests build
// small index and vertex buffers with known contents and compare what comes back, while the others
// call settings, hulls and services directly.
class Lines : public Ogre::LogListener {
 public:
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override {
    lines.push_back(message);
  }
  bool has(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line == text) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// Gives each test fresh managers and an empty list of lines. Both managers are OGRE singletons, so
// they must be gone before the next test creates its own.
class OgreRecastKit : public ::testing::Test {
 protected:
  void SetUp() override {
    logs = std::make_unique<Ogre::LogManager>();
    // It is made the default log because the kit writes through the log manager, which forwards to
    // that one. The last two flags turn off debugger output and the file, so nothing is written to
    // disk.
    logs->createLog("kit.log", true, false, true)->addListener(&lines);
    buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
  }
  void TearDown() override {
    // Taken down in the reverse order of the setup; the listener is removed while its log still
    // exists.
    buffers.reset();
    logs->getDefaultLog()->removeListener(&lines);
    logs.reset();
  }
  // Index data over a new buffer holding the values, 16- or 32-bit by the size of T. Start and
  // count are stored unchecked so that a test can point past the buffer: start 3 and count 100 on
  // seven values leave four to read, which is one whole triangle. The default count stands for the
  // number of values.
  template <typename T>
  std::unique_ptr<Ogre::IndexData> indices(const std::vector<T>& values, size_t start = 0, size_t count = ~size_t(0)) {
    const auto type = sizeof(T) == 4 ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT;
    auto data = std::make_unique<Ogre::IndexData>();
    data->indexBuffer = buffers->createIndexBuffer(type, values.size(), Ogre::HardwareBuffer::HBU_STATIC);
    data->indexBuffer->writeData(0, values.size() * sizeof(T), values.data());
    data->indexStart = start;
    data->indexCount = count == ~size_t(0) ? values.size() : count;
    return data;
  }
  Lines lines;
  std::unique_ptr<Ogre::LogManager> logs;
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
};

TEST_F(OgreRecastKit, TheMeshReaderUnrollsStripsAndFansAndClipsToTheBuffer) {
  using Op = Ogre::RenderOperation;
  struct Case {
    Op::OperationType operation;
    std::vector<uint32_t> expected;
  };
  // All cases read the indices 0 to 6. The list makes two triangles and drops the seventh index.
  // The strip makes five, and every second one has its first two corners swapped to keep the
  // winding, so 1, 2, 3 comes out as 2, 1, 3. The fan makes five around index 0. Lines and points
  // make none.
  const Case cases[] = {
      {Op::OT_TRIANGLE_LIST, {0, 1, 2, 3, 4, 5}},
      {Op::OT_TRIANGLE_STRIP, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6}},
      {Op::OT_TRIANGLE_FAN, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6}},
      {Op::OT_LINE_LIST, {}},
      {Op::OT_POINT_LIST, {}},
  };
  // The same values in both widths must give the same widened result.
  const std::vector<uint16_t> small = {0, 1, 2, 3, 4, 5, 6};
  const std::vector<uint32_t> wide = {0, 1, 2, 3, 4, 5, 6};
  for (const Case& c : cases) {
    EXPECT_EQ(OgreMeshReader::TriangleIndices(indices(small).get(), c.operation), c.expected) << c.operation;
    EXPECT_EQ(OgreMeshReader::TriangleIndices(indices(wide).get(), c.operation), c.expected) << c.operation;
  }
  // A count beyond the buffer is clipped to it; a start beyond it gives nothing.
  EXPECT_EQ(OgreMeshReader::TriangleIndices(indices(wide, 3, 100).get()), (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_TRUE(OgreMeshReader::TriangleIndices(indices(wide, 9, 3).get()).empty());
  EXPECT_TRUE(OgreMeshReader::TriangleIndices(nullptr).empty());
  // A buffer someone else holds locked is left alone.
  const std::unique_ptr<Ogre::IndexData> locked = indices(wide);
  locked->indexBuffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
  EXPECT_TRUE(OgreMeshReader::TriangleIndices(locked.get()).empty());
  locked->indexBuffer->unlock();
}

TEST_F(OgreRecastKit, TheVertexReaderReadsFloatElementsInsideTheData) {
  Ogre::VertexData data;
  Ogre::VertexDeclaration* declaration = data.vertexDeclaration;
  const Ogre::VertexElement& position = declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  const Ogre::VertexElement& colour = declaration->addElement(0, 12, Ogre::VET_COLOUR, Ogre::VES_DIFFUSE);
  // Each row is one vertex of 16 bytes: three floats of position, then four bytes at offset 12
  // where the colour element lies.
  const float vertices[][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  Ogre::HardwareVertexBufferSharedPtr buffer =
      buffers->createVertexBuffer(16, 3, Ogre::HardwareBuffer::HBU_STATIC);
  buffer->writeData(0, sizeof(vertices), vertices);
  data.vertexBufferBinding->setBinding(0, buffer);
  // The data begins at the second row, so vertex 0 is 4, 5, 6 and vertex 1 is 7, 8, 9. A reader
  // that ignored the start would return 4 for vertex 1.
  data.vertexStart = 1;
  data.vertexCount = 2;
  {
    const OgreMeshReader::LockedVertexElement reader(&data, &position, 3);
    ASSERT_TRUE(reader.Readable());
    EXPECT_EQ(reader.Count(), 2u);
    float out[3];
    ASSERT_TRUE(reader.Read(1, out));
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);
    // Index 2 equals the vertex count and is the first one outside the data.
    EXPECT_FALSE(reader.Read(2, out));
    const uint32_t corners[3] = {0, 1, 2};
    float triangle[3][3];
    // Corners 0 and 1 are inside, but one corner outside is enough to fail the whole triangle.
    EXPECT_FALSE(reader.Read(corners, triangle));
    EXPECT_TRUE(buffer->isLocked());
  }
  // The reader's scope has ended, and its destructor has released the lock.
  EXPECT_FALSE(buffer->isLocked());
  // Three refusals: a packed colour is not a float element, a three-float position cannot give
  // four components, and there is no vertex data at all.
  EXPECT_FALSE(OgreMeshReader::LockedVertexElement(&data, &colour, 3).Readable());
  EXPECT_FALSE(OgreMeshReader::LockedVertexElement(&data, &position, 4).Readable());
  EXPECT_FALSE(OgreMeshReader::LockedVertexElement(nullptr, &position, 3).Readable());
}

TEST_F(OgreRecastKit, TheSettingsMakeTheirRcConfig) {
  OgreRecastConfigParams params;
  // The setters only store their own value. The radius in cells is set directly, since changing
  // the agent's radius would leave it at its default of 2.
  params.setWalkableRadius(5);
  params.setAgentMaxSlope(40);
  const rcConfig config = params.getRcConfig();
  EXPECT_FLOAT_EQ(config.cs, 0.1f);
  EXPECT_FLOAT_EQ(config.ch, 0.15f);
  EXPECT_FLOAT_EQ(config.walkableSlopeAngle, 40);
  EXPECT_EQ(config.walkableHeight, 12);
  EXPECT_EQ(config.walkableClimb, 2);
  EXPECT_EQ(config.walkableRadius, 5);
  EXPECT_EQ(config.maxEdgeLen, 120);
  EXPECT_FLOAT_EQ(config.maxSimplificationError, 1.3f);
  EXPECT_EQ(config.minRegionArea, 400);
  EXPECT_EQ(config.mergeRegionArea, 225);
  EXPECT_EQ(config.maxVertsPerPoly, 6);
  // Comes from the world-unit setting of 6, not from the sample distance of 60 that has a similar
  // name; the maximum error below follows the same pattern.
  EXPECT_FLOAT_EQ(config.detailSampleDist, 6);
  EXPECT_FLOAT_EQ(config.detailSampleMaxError, 0.15f);
}

TEST_F(OgreRecastKit, ConvexHullsOfBoxes) {
  const Ogre::AxisAlignedBox box(-1, 0, -2, 1, 3, 2);
  const ConvexVolume grown(box, 0.5f);
  ASSERT_EQ(grown.nverts, 4);
  // The offset of 0.5 widens x from 1 to 1.5 and z from 2 to 2.5 on both sides, while the heights
  // stay 0 and 3. The corners' own y alternates between the box's bottom and top, so the height
  // range is read from hmin and hmax.
  const float corners[] = {-1.5f, 0, 2.5f, 1.5f, 3, 2.5f, 1.5f, 3, -2.5f, -1.5f, 0, -2.5f};
  for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(grown.verts[i], corners[i]) << i;
  EXPECT_FLOAT_EQ(grown.hmin, 0);
  EXPECT_FLOAT_EQ(grown.hmax, 3);
  EXPECT_FLOAT_EQ(grown.bmin[0], -1.5f);
  EXPECT_FLOAT_EQ(grown.bmax[2], 2.5f);
  EXPECT_EQ(grown.area, 0);
  // An offset as small as 0.01 leaves the box at its own size.
  const ConvexVolume bare(box, 0.01f);
  EXPECT_FLOAT_EQ(bare.bmin[0], -1);
  EXPECT_FLOAT_EQ(bare.bmax[2], 2);
  // A null box and an infinite one have no usable corners, so the hull stays empty.
  EXPECT_EQ(ConvexVolume(Ogre::AxisAlignedBox(), 0.2f).nverts, 0);
  EXPECT_EQ(ConvexVolume(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE), 0.2f).nverts, 0);
}

TEST_F(OgreRecastKit, TheTileCacheServices) {
  // Each 40-byte request is rounded up to 48, so the first fits in 64 bytes and the second has to
  // come from malloc.
  LinearAllocator allocator(64);
  void* first = allocator.alloc(40);
  void* second = allocator.alloc(40);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
  allocator.reset();
  // The round before needed 96 bytes and the reset grew the buffer to that, which is just what 90
  // rounds up to.
  EXPECT_NE(allocator.alloc(90), nullptr);

  PassThroughCompressor compressor;
  const unsigned char layer[5] = {1, 2, 3, 4, 5};
  unsigned char out[5] = {};
  int size = 0;
  EXPECT_EQ(compressor.maxCompressedSize(5), 5);
  EXPECT_TRUE(dtStatusSucceed(compressor.compress(layer, 5, out, 5, &size)));
  EXPECT_EQ(size, 5);
  EXPECT_EQ(out[4], 5);
  // One byte of room too few is refused in both directions.
  EXPECT_TRUE(dtStatusFailed(compressor.compress(layer, 5, out, 4, &size)));
  EXPECT_TRUE(dtStatusFailed(compressor.decompress(layer, 5, out, 4, &size)));
}

TEST_F(OgreRecastKit, BuildsThatCannotWorkAreRefusedWithTheirReason) {
  // No scene manager is needed, as nothing here gets as far as drawing.
  OgreRecast recast(nullptr);
  OgreDetourTileCache small(&recast, 3);
  // Tile sizes are brought into the range 8 to 255: 3 is raised, with a log line, and 1000 is
  // lowered.
  EXPECT_EQ(small.getTileSize(), 8);
  EXPECT_TRUE(lines.has("OgreDetourTileCache: tile size 3 below 8, 8 used"));
  EXPECT_EQ(OgreDetourTileCache(&recast, 1000).getTileSize(), 255);
  EXPECT_FALSE(small.TileCacheBuild(new InputGeom({})));
  EXPECT_TRUE(lines.has("OgreDetourTileCache: the input geometry has no triangles"));
  // With no mesh built, the obstacle calls answer 0 or false, and the update and the drawing must
  // simply return.
  EXPECT_EQ(small.addTempObstacle(Ogre::Vector3::ZERO, 1, 1), 0u);
  EXPECT_FALSE(small.removeTempObstacle(1));
  ConvexVolume volume(Ogre::AxisAlignedBox(0, 0, 0, 1, 1, 1), 0);
  EXPECT_FALSE(small.addConvexShapeObstacle(&volume));
  small.handleUpdate(0.1f);
  small.drawNavMesh();

  OgreRecastConfigParams params;
  // Two cells is one below the least height accepted. The geometry is empty here as well, yet the
  // height must be the reason logged.
  params.setWalkableHeight(2);
  OgreRecast low(nullptr, params);
  OgreDetourTileCache cache(&low, 32);
  EXPECT_FALSE(cache.TileCacheBuild(new InputGeom({})));
  EXPECT_TRUE(lines.has("OgreDetourTileCache: walkable height of 2 cells is below 3"));
  Ogre::Vector3 p;
  // The refused build left no mesh, so each query gives its fallback: false, the origin, or the
  // centre it was given.
  EXPECT_FALSE(low.findNearestPointOnNavmesh(Ogre::Vector3::ZERO, p));
  EXPECT_EQ(low.getRandomNavMeshPoint(), Ogre::Vector3::ZERO);
  EXPECT_EQ(low.getRandomNavMeshPointInCircle(Ogre::Vector3(1, 2, 3), 1), Ogre::Vector3(1, 2, 3));
  // Starts with one point, so the final check shows that a failed path query empties the list.
  std::vector<Ogre::Vector3> points{Ogre::Vector3::ZERO};
  EXPECT_FALSE(low.findPath(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X, points));
  EXPECT_TRUE(points.empty());
}

}  // namespace
