// The water mesh in a real scene: its OGRE objects before and after create, the bounds and the
// node's place, the default grid's sizes and index order, the grid questions and the two spaces.
#include <OgreHardwareBufferManager.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>

#include <memory>

#include "water_fixture.h"

namespace {

using Hydrax::Mesh;
using namespace water_test;

class WaterMeshTest : public WaterTest {
 protected:
  // A water at `position` whose module asks for the given mesh; the mesh is built on its own.
  void withMesh(const Ogre::Vector3& position, const Mesh::Options& options,
                const std::function<void(Hydrax::Hydrax&, Mesh&)>& body) {
    KQ7::SScene* scene = root().CreateScene("mesh");
    View view = makeView(scene, "eye", 10);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      water.setModule(new TestModule);
      water.setPosition(position);
      Mesh& mesh = *water.getMesh();
      mesh.setOptions(options);
      body(water, mesh);
    }
    root().DeleteScene(scene);
  }
};

TEST_F(WaterMeshTest, BeforeCreateOnlyTheNameAndOptionsLiveAndCreateBuildsTheDefaultGrid) {
  onVm([&] {
    withMesh(Ogre::Vector3(5, 2, -7), Mesh::Options(128, Hydrax::Size(0, 0), 10, 1), [&](Hydrax::Hydrax&, Mesh& mesh) {
      EXPECT_EQ(mesh.getMaterialName(), "_NULL_");
      EXPECT_FALSE(mesh.updateGeometry(128 * 128, nullptr));
      mesh.setMaterialName("BaseWhite");
      EXPECT_EQ(mesh.getEntity(), nullptr);
      // Before create the mesh stands where a node at the water position would.
      EXPECT_EQ(mesh.getObjectSpacePosition(Ogre::Vector3(6, 4, -1)), Ogre::Vector3(1, 2, 6));
      EXPECT_EQ(mesh.getWorldSpacePosition(Ogre::Vector3(1, 2, 6)), Ogre::Vector3(6, 4, -1));

      mesh.create();
      ASSERT_NE(mesh.getEntity(), nullptr);
      EXPECT_EQ(mesh.getEntity()->getName(), "HydraxMeshEnt");
      EXPECT_EQ(mesh.getEntity()->getSubEntity(0)->getMaterialName(), "BaseWhite");
      EXPECT_EQ(mesh.getEntity()->getRenderQueueGroup(), 10);
      EXPECT_FALSE(mesh.getEntity()->getCastShadows());
      Ogre::SubMesh* sub = mesh.getSubMesh();
      EXPECT_FALSE(sub->useSharedVertices);
      EXPECT_EQ(sub->vertexData->vertexCount, 16384u);
      EXPECT_EQ(sub->indexData->indexCount, 96774u);
      EXPECT_EQ(mesh.getHardwareVertexBuffer()->getVertexSize(), 32u);
      EXPECT_EQ(mesh.getHardwareVertexBuffer()->getUsage(), Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY);
      // Each quad as two triangles: i, i + 1, i + c, then i + c, i + 1, i + c + 1.
      Ogre::HardwareIndexBufferSharedPtr indices = sub->indexData->indexBuffer;
      ASSERT_EQ(indices->getType(), Ogre::HardwareIndexBuffer::IT_32BIT);
      std::vector<uint32_t> read(indices->getNumIndexes());
      indices->readData(0, indices->getSizeInBytes(), read.data());
      EXPECT_EQ(std::vector<uint32_t>(read.begin(), read.begin() + 12),
                (std::vector<uint32_t>{0, 1, 128, 128, 1, 129, 1, 2, 129, 129, 2, 130}));
      EXPECT_EQ(read.back(), 16383u);

      // An unbounded grid: the box of a million units each way, positions unchanged.
      const Ogre::AxisAlignedBox& box = mesh.getMesh()->getBounds();
      EXPECT_LE(box.getMinimum().x, -1000000);
      EXPECT_GE(box.getMinimum().x, -1030000);
      EXPECT_LE(box.getMaximum().y, 5.2f);
      EXPECT_GE(box.getMaximum().y, 5);
      EXPECT_EQ(mesh.getGridPosition(Ogre::Vector2(-3.5f, 7)), Ogre::Vector2(-3.5f, 7));
      EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3(5, 2, -7));

      std::vector<Mesh::POS_NORM_UV_VERTEX> vertices(16384, Mesh::POS_NORM_UV_VERTEX{1, 2, 3, 0, 1, 0, 0, 0});
      EXPECT_FALSE(mesh.updateGeometry(16383, vertices.data()));
      EXPECT_TRUE(mesh.updateGeometry(16384, nullptr));
      EXPECT_TRUE(mesh.updateGeometry(16384, vertices.data()));
      Mesh::POS_NORM_UV_VERTEX back;
      mesh.getHardwareVertexBuffer()->readData(32 * 100, 32, &back);
      EXPECT_EQ(back.z, 3);

      mesh.remove();
      EXPECT_EQ(mesh.getMaterialName(), "_NULL_");
      EXPECT_EQ(mesh.getEntity(), nullptr);
      EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists("HydraxMesh", "Hydrax"));
      EXPECT_EQ(mesh.getOptions().Complexity, 128);
      mesh.remove();
    });
  });
}

TEST_F(WaterMeshTest, AFiniteGridIsCentredWithTheHalfSizeTruncatedAndAnswersWhereAPointLies) {
  onVm([&] {
    withMesh(Ogre::Vector3(500, 1, 300), Mesh::Options(4, Hydrax::Size(201, 50), 2, 3),
             [&](Hydrax::Hydrax& water, Mesh& mesh) {
               mesh.create();
               EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3(400, 1, 275));
               EXPECT_EQ(mesh.getHardwareVertexBuffer()->getVertexSize(), 20u);
               const Ogre::Vector2 middle = mesh.getGridPosition(Ogre::Vector2(500.5f, 300));
               EXPECT_NEAR(middle.x, 0.5f, 0.02f);
               EXPECT_NEAR(middle.y, 0.5f, 0.02f);
               EXPECT_TRUE(mesh.isPointInGrid(Ogre::Vector2(410, 280)));
               EXPECT_FALSE(mesh.isPointInGrid(Ogre::Vector2(1000, 1000)));
               EXPECT_EQ(mesh.getGridPosition(Ogre::Vector2(1000, 1000)), Ogre::Vector2(-1, -1));
               EXPECT_EQ(mesh.getGridPosition(Ogre::Vector2(390, 300)), Ogre::Vector2(-1, -1));
               // The object space follows the node; a new size moves it, the same size does not.
               EXPECT_EQ(mesh.getObjectSpacePosition(Ogre::Vector3(400, 1, 275)), Ogre::Vector3::ZERO);
               mesh.setOptions(Mesh::Options(4, Hydrax::Size(3, 5), 2, 3));
               EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3(499, 1, 298));
               // A water that is not created only keeps its new position.
               water.setPosition(Ogre::Vector3(10, 2, 10));
               EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3(499, 1, 298));
               EXPECT_EQ(water.getPosition(), Ogre::Vector3(10, 2, 10));
               mesh.getSceneNode()->setPosition(0, 0, 0);
               mesh.setOptions(Mesh::Options(4, Hydrax::Size(3, 5), 8, 3));
               EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3::ZERO);
             });
  });
}

TEST_F(WaterMeshTest, ACrossingOnTheOriginDoesNotCount) {
  onVm([&] {
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    const Ogre::Real padding = meshes.getBoundsPaddingFactor();
    meshes.setBoundsPaddingFactor(0);
    // The grid runs from x 0 to 100 and z -50 to 50. From (-20, 5) the test's segment crosses the
    // left edge exactly at the origin, which reads as no crossing, and the right edge: one
    // crossing, so the point counts as inside though it lies left of the grid. From (-20, 6) both
    // crossings count and the point is outside.
    withMesh(Ogre::Vector3(50, 0, 0), Mesh::Options(4, Hydrax::Size(100, 100), 0, 1), [&](Hydrax::Hydrax&, Mesh& mesh) {
      mesh.create();
      EXPECT_TRUE(mesh.isPointInGrid(Ogre::Vector2(-20, 5)));
      EXPECT_FALSE(mesh.isPointInGrid(Ogre::Vector2(-20, 6)));
      EXPECT_TRUE(mesh.isPointInGrid(Ogre::Vector2(50, 10)));
    });
    meshes.setBoundsPaddingFactor(padding);
  });
}

}  // namespace
