// Camera nodes: their clamps, the root's shader camera parameters pushed only while a viewport
// shows them, facing tests, bounding boxes and the link a deleted camera leaves behind.
#include "KQ7Camera.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "engine_fixture.h"

namespace {

class CameraTest : public EngineTest {
 protected:
  // The constant is read from the raw float storage of the root's shared parameters: physicalIndex
  // is its offset there, and the four floats from it are near, far, focal length and vertical
  // field of view.
  Ogre::Vector4 cameraParams() {
    const Ogre::GpuSharedParametersPtr& set = root().GetCameraParameters();
    const float* f = set->getFloatPointer(set->getConstantDefinition("cameraParams").physicalIndex);
    return Ogre::Vector4(f[0], f[1], f[2], f[3]);
  }
};

TEST_F(CameraTest, ClipFieldOfViewFocalAndBiasAreClamped) {
  onVm([&] {
    makeRenderWindow(32, 24);
    KQ7::SScene* scene = root().CreateScene("cams");
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    EXPECT_EQ(camera->GetNodeType(), KQ7::SNode::TYPE_CAMERA);
    EXPECT_FLOAT_EQ(camera->GetNearClipDistance(), 0.1f);
    EXPECT_FLOAT_EQ(camera->GetFarClipDistance(), 1000.0f);
    EXPECT_EQ(camera->GetMovableObjectPointer(), camera->GetOgreCameraPointer());
    EXPECT_TRUE(camera->GetOgreCameraPointer()->getUseMinPixelSize());

    // A near distance of zero is raised to 0.001 and stays so for the table below, where a far
    // distance of 0.0001 therefore ends at 0.002, still beyond the near one.
    camera->SetNearClipDistance(0);
    EXPECT_FLOAT_EQ(camera->GetNearClipDistance(), 0.001f);
    // Zero and negative values become 10000, 2e7 is cut to 10000000, and 500 passes unchanged.
    const struct {
      float given, expected;
    } far[] = {{0, 10000}, {-5, 10000}, {2e7f, 10000000}, {0.0001f, 0.002f}, {500, 500}};
    for (const auto& row : far) {
      camera->SetFarClipDistance(row.given);
      EXPECT_FLOAT_EQ(camera->GetFarClipDistance(), row.expected) << row.given;
    }
    // Pi, or 180 degrees, is replaced by 3.1241393, which is 179 degrees. The replacement is lower
    // than the largest value accepted: 179.9 degrees, set next, is kept as given.
    camera->SetFOVy(Ogre::Math::PI);
    EXPECT_FLOAT_EQ(camera->GetFOVy(), 3.1241393f);
    const float justUnder = 179.9f / 57.295776f;
    camera->SetFOVy(justUnder);
    EXPECT_FLOAT_EQ(camera->GetFOVy(), justUnder);
    // Zero is ignored rather than clamped, so the 7 set before it stays. A negative LOD bias is
    // treated the same way.
    camera->SetFocalLength(7);
    camera->SetFocalLength(0);
    EXPECT_FLOAT_EQ(camera->GetFocalLength(), 7);
    camera->SetLODbias(2);
    camera->SetLODbias(-1);
    EXPECT_FLOAT_EQ(camera->GetLODbias(), 2);
    // An explicit ratio has to switch off OGRE's automatic one, which would otherwise put the
    // viewport's own ratio in its place.
    camera->SetAspectRatio(2.5f);
    EXPECT_FALSE(camera->GetOgreCameraPointer()->getAutoAspectRatio());
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 2.5f);
    camera->SetRenderingDistance(40);
    EXPECT_FLOAT_EQ(camera->GetRenderingDistance(), 40);
    camera->SetPosition(Ogre::Vector3::ZERO);
    EXPECT_EQ(camera->GetPosition(), Ogre::Vector3(0, 0, 0.15f));
    root().DeleteScene(scene);
  });
}

TEST_F(CameraTest, TheRootsParametersFollowOnlyAShownCamera) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(32, 24);
    KQ7::SScene* scene = root().CreateScene("cams");
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    // These values serve as a marker: no viewport shows the camera yet, so its three setters must
    // leave them alone. The field of view is the first argument but the last component, hence (1,
    // 101, 3, 0.5).
    root().SetProgramCameraParameter(0.5f, 1, 101, 3);
    camera->SetNearClipDistance(2);
    camera->SetFarClipDistance(50);
    camera->SetFocalLength(9);
    EXPECT_EQ(cameraParams(), Ogre::Vector4(1, 101, 3, 0.5f));

    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    EXPECT_EQ(camera->getCurrentViewPort(), viewport);
    EXPECT_EQ(camera->GetOgreCameraPointer()->getViewport(), viewport->GetOgreViewPortPointer());
    // Creating the viewport pushes the values set while the camera was not shown, 2, 50 and 9,
    // together with the field of view. From here a setter's new value shows at once.
    EXPECT_EQ(cameraParams(), Ogre::Vector4(2, 50, 9, camera->GetFOVy()));
    camera->SetNearClipDistance(3);
    EXPECT_FLOAT_EQ(cameraParams().x, 3);
    camera->SetFocalLength(4);
    EXPECT_FLOAT_EQ(cameraParams().z, 4);

    // Deleting the shown camera leaves its viewport without one.
    scene->DeleteNode(camera);
    // The engine's viewport and OGRE's each hold a camera pointer, and both must be cleared or one
    // would point at a deleted camera.
    EXPECT_EQ(viewport->GetCamera(), nullptr);
    EXPECT_EQ(viewport->GetOgreViewPortPointer()->getCamera(), nullptr);
    window->DeleteViewport(viewport);
    root().DeleteScene(scene);
  });
}

TEST_F(CameraTest, FacingPointsAndBoundingBoxes) {
  onVm([&] {
    makeRenderWindow(32, 24);
    KQ7::SScene* scene = root().CreateScene("cams");
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    // The answer is false for a point ahead and true for the camera's own position or a point
    // behind it: from z 5, looking down negative Z, z 0 gives false while 5 and 9 give true.
    EXPECT_FALSE(camera->IsFacingPoint(Ogre::Vector3(0, 0, 0)));
    EXPECT_TRUE(camera->IsFacingPoint(Ogre::Vector3(0, 0, 5)));
    EXPECT_TRUE(camera->IsFacingPoint(Ogre::Vector3(0, 0, 9)));
    const Ogre::Vector3 ahead = camera->ToScreenSpace(Ogre::Vector3(0, 0, 0));
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);

    const Ogre::AxisAlignedBox& box = camera->GetOgreCameraPointer()->getBoundingBox();
    // The camera has no children yet, so the flag changes nothing here.
    EXPECT_EQ(camera->GetBoundingBoxCenter(true), camera->GetBoundingBoxCenter(false));
    EXPECT_EQ(camera->GetBoundingBoxCenter(false), (box.getMinimum() + box.getMaximum()) * 0.5f);
    EXPECT_EQ(camera->GetBoundingBoxSize(false), box.getMaximum() - box.getMinimum());
    // With the flag the size covers the node's children: a far child widens it.
    KQ7::SCamera* child = scene->CreateCamera("child");
    child->AttachToParent(camera);
    child->SetFarClipDistance(5000);
    // The child reaches to 5000 where its parent keeps the default 1000, so the child's box alone
    // decides the merged size.
    EXPECT_EQ(camera->GetBoundingBoxSize(true), child->GetBoundingBoxSize(false));
    EXPECT_NE(camera->GetBoundingBoxSize(true), camera->GetBoundingBoxSize(false));
    EXPECT_EQ(camera->GetWorldBoundingBoxSize(true), camera->GetBoundingBoxSize(true));
    root().DeleteScene(scene);
  });
}

}  // namespace
