// The physics kit with OGRE scenes: hulls and trees read from converted meshes through read locks,
// and the debugger's lines in the frame read back from a window.
#include <OgreEntity.h>
#include <OgreManualObject.h>

#include "KQ7Scene.h"
#include "OgreNewt.h"
#include "engine_fixture.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "PhysicsKitMeshes";

class PhysicsKitTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  Ogre::SceneManager* manager = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      openTestMeshes(GROUP);
      scene = root().CreateScene("physics");
      manager = scene->GetOgreScenePointer();
    });
  }
  // A falling body of the collision, gravity from its force callback, no damping.
  static std::unique_ptr<OgreNewt::Body> falling(OgreNewt::World& world, const OgreNewt::CollisionPtr& collision,
                                                 const Ogre::Vector3& position) {
    auto body = std::make_unique<OgreNewt::Body>(&world, collision);
    body->setPositionOrientation(position, Ogre::Quaternion::IDENTITY);
    body->setLinearDamping(0);
    // A mesh's origin need not be the middle of its hull, so the centre of mass is moved to the
    // offset computed from the shape; otherwise the body would turn about the wrong point.
    body->setCenterOfMass(body->calculateOffset());
    body->setMass(1);
    // Newton leaves gravity to this callback. The force is scaled by the mass, so the fall is 9.81
    // m/s² whatever the mass is.
    body->setCustomForceAndTorqueCallback(
        [](OgreNewt::Body* b, float, int) { b->addForce(Ogre::Vector3(0, -9.81f, 0) * b->getMass()); });
    return body;
  }
  // Newton hands over each face of the shape, already placed by the body's matrix, so the result
  // is a world height. The lambda captures nothing, as a C callback requires, and reaches the
  // running minimum through the user pointer. A shape without faces would return the starting 1e9.
  static float lowestPoint(const OgreNewt::Body& body) {
    float matrix[16], lowest = 1e9f;
    NewtonBodyGetMatrix(body.getNewtonBody(), matrix);
    NewtonCollisionForEachPolygonDo(
        NewtonBodyGetCollision(body.getNewtonBody()), matrix,
        [](void* user, int count, const float* face, int) {
          // A face is a run of x, y, z triples, so 3 * i + 1 is the height of vertex i.
          for (int i = 0; i < count; i++) *static_cast<float*>(user) = std::min(*static_cast<float*>(user), face[3 * i + 1]);
        },
        &lowest);
    return lowest;
  }
  // The window's pixels, four bytes each, rows from the top.
  static std::vector<unsigned char> frame(KQ7::SWindow* window) {
    Ogre::RenderWindow* w = window->GetOgreRenderWindowPointer();
    std::vector<unsigned char> pixels(static_cast<size_t>(w->getWidth()) * w->getHeight() * 4);
    // On a little-endian machine this format lays the bytes out as red, green, blue, alpha, so the
    // first three bytes of a pixel are its colour.
    Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_A8B8G8R8, pixels.data());
    w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
    return pixels;
  }
};

TEST_F(PhysicsKitTest, AHullOfAMeshRestsOnItsLowestVertexAndATreeOfANodeHoldsABall) {
  onVm([&] {
    // Declared before the bodies, the world is destroyed after them, which they need because they
    // hold its address.
    OgreNewt::World world(120, 10, "physics");
    OgreNewt::Body floor(&world, std::make_shared<OgreNewt::CollisionPrimitives::Box>(&world, Ogre::Vector3(20, 1, 20), 0));
    // The box is 1 high, so its centre at -0.5 puts the floor's surface at y = 0.
    floor.setPositionOrientation(Ogre::Vector3(0, -0.5f, 0), Ogre::Quaternion::IDENTITY);
    Ogre::Entity* entity = manager->createEntity("hullEntity", "hull.mesh", GROUP);
    auto hull = std::make_shared<OgreNewt::CollisionPrimitives::ConvexHull>(
        &world, entity, 0, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO, 0.001f, Ogre::Vector3(1, 1, 1));
    ASSERT_FALSE(hull->empty());
    std::unique_ptr<OgreNewt::Body> body = falling(world, hull, Ogre::Vector3(0, 1, 0));
    // The hull's lowest vertex lies 0.35 below the mesh's origin, so with the body at y = 1 it
    // starts at 0.65.
    EXPECT_NEAR(lowestPoint(*body), 1 - 0.35f, 0.002f);
    // The fall of 0.65 m takes under 0.4 s; the rest of the five seconds lets the hull tip over
    // and come to rest.
    for (int i = 0; i < 300; i++) world.update(1.0f / 60);
    EXPECT_NEAR(lowestPoint(*body), 0.0f, 0.005f);

    // The same mesh under a node moved to x = 10 and scaled by two, as a static tree in the node's
    // frame: the node's own scale is the body's to give.
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
    node->setScale(Ogre::Vector3(2));
    // The entity hangs on a child node, so the tree has to be gathered from the node's
    // descendants.
    node->createChildSceneNode()->attachObject(manager->createEntity("treeEntity", "hull.mesh", GROUP));
    node->_update(true, true);
    auto tree = std::make_shared<OgreNewt::CollisionPrimitives::TreeCollision>(
        &world, node, true, 0, OgreNewt::CollisionPrimitives::FW_DEFAULT, Ogre::Vector3(1, 1, 1));
    OgreNewt::Body ground(&world, tree);
    // The tree's vertices are relative to the node, so the body has to supply the node's place
    // itself.
    ground.setPositionOrientation(Ogre::Vector3(10, 0, 0), Ogre::Quaternion::IDENTITY);
    // The mass is there for the end of the test, where the tree must stay put in spite of it.
    ground.setMass(3);
    // The height of the tree above the apex (0.1, 0.6, 0.05) scaled by s.
    auto apexHeight = [&](float s) {
      // The ray drops from y = 5 to y = -5, and the hit distance is a fraction of those 10 units:
      // a hit at 0.44 means a height of 5 - 4.4 = 0.6. At x = 10.1 or 10.2 it passes beside the
      // floor, which ends at x = 10.
      OgreNewt::BasicRaycast ray(&world, Ogre::Vector3(10 + 0.1f * s, 5, 0.05f * s),
                                 Ogre::Vector3(10 + 0.1f * s, -5, 0.05f * s), true);
      EXPECT_EQ(ray.getFirstHit().mBody, &ground);
      return 5 - 10 * ray.getFirstHit().mDistance;
    };
    EXPECT_NEAR(apexHeight(1), 0.6f, 0.002f);
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;
    // Scaling the body has to scale the tree that was built at size one, so the apex moves to
    // (0.2, 1.2, 0.1) from the body and the ray follows it there.
    ground.setScale(Ogre::Vector3(2), Ogre::Quaternion::IDENTITY, offset);
    EXPECT_NEAR(apexHeight(2), 1.2f, 0.002f);
    Ogre::Vector3 p;
    Ogre::Quaternion q;
    ground.getPositionOrientation(p, q);
    for (int i = 0; i < 30; i++) world.update(1.0f / 60);
    Ogre::Vector3 after;
    ground.getPositionOrientation(after, q);
    // The comparison is exact: half a second of steps may not shift the tree at all.
    EXPECT_EQ(after, p);
  });
}

TEST_F(PhysicsKitTest, TheDebuggersLinesFollowABoxOutlineAndGoWhenHidden) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(160, 120);
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(0.1f);
    camera->setAutoAspectRatio(true);
    Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 8));
    eye->attachObject(camera);
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    // On black, a lit pixel can come from the debugger's lines alone, as the scene holds no
    // entities.
    viewport->setBackgroundColour(Ogre::ColourValue::Black);

    OgreNewt::World world(120, 10, "physics");
    OgreNewt::Body box(&world, std::make_shared<OgreNewt::CollisionPrimitives::Box>(&world, Ogre::Vector3(2), 0));
    world.getDebugger().init(manager);
    world.getDebugger().showDebugInformation();
    for (int i = 0; i < 2; i++) root().Update();
    // The lit pixels span the front face's outline: x = ±1 and y = ±1 at depth 7, 45° of height.
    std::vector<unsigned char> shown = frame(window);
    // The extremes start reversed and outside the picture, so a frame without lit pixels fails the
    // checks below.
    int left = 160, right = -1, top = 120, bottom = -1, lit = 0;
    for (int y = 0; y < 120; y++)
      for (int x = 0; x < 160; x++) {
        const unsigned char* px = &shown[(y * 160 + x) * 4];
        // The threshold of 60 out of 765 skips pixels that are nearly black.
        if (px[0] + px[1] + px[2] < 60) continue;
        lit++;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    // Half the window's height over tan(22.5°) is about 145 pixels per unit at depth 1, so a
    // half-side of 1 at depth 7 covers about 20.7. The outline then spans about 59 to 101 across
    // and 39 to 81 down. The back face, at depth 9, falls inside it.
    const float half = 60 / std::tan(Ogre::Math::PI / 8) / 7;
    // The front outline alone has four edges of about 41 pixels, so 100 leaves room for dim ones.
    EXPECT_GT(lit, 100);
    EXPECT_NEAR(left, 80 - half, 2);
    EXPECT_NEAR(right, 80 + half, 2);
    EXPECT_NEAR(top, 60 - half, 2);
    EXPECT_NEAR(bottom, 60 + half, 2);
    EXPECT_NE(manager->getRootSceneNode()->numChildren(), 0u);

    world.getDebugger().hideDebugInformation();
    for (int i = 0; i < 2; i++) root().Update();
    std::vector<unsigned char> hidden = frame(window);
    int left_lit = 0;
    // Counts with the same threshold as above, so lit and dark mean the same before and after
    // hiding.
    for (size_t i = 0; i < hidden.size(); i += 4) left_lit += hidden[i] + hidden[i + 1] + hidden[i + 2] >= 60;
    EXPECT_EQ(left_lit, 0);
    // The debugger was given this scene manager, so it is shut down while the manager still
    // exists.
    world.getDebugger().deInit();
    // The viewport refers to the camera, so it goes before the camera is destroyed.
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    manager->destroyCamera(camera);
  });
}

}  // namespace
