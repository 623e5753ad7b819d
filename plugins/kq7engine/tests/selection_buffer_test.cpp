// GPU picking on the real selection buffers: the selection picture of two entities against a
// reference drawn from their rectangles, picks of each and of the background, depth in a window's
// pick, the slice plane, mouse flags, the window and camera buffers' sizes, switches and read-back,
// and the virtual pointer picking through its camera's buffer.
#include <cstdlib>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Raycast.h"
#include "KQ7Scene.h"
#include "KQ7SelectionTargets.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7SubEntitySelectorMaterialSwitcher.h"
#include "KQ7ViewPort.h"
#include "KQ7VirtualPointer.h"
#include "KQ7ZELM.h"
#include "OgreBridge.h"
#include "engine_fixture.h"
#include "frame_compare.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "M06Selection";

// Counts the updates of a render target and notes the polygon mode a camera has during them.
struct TargetWatch : Ogre::RenderTargetListener {
  Ogre::Camera* camera = nullptr;
  int updates = 0;
  Ogre::PolygonMode modeDuring = Ogre::PM_SOLID;
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    updates++;
    if (camera) modeDuring = camera->getPolygonMode();
  }
};

class SelectionBufferTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP);
      groups.initialiseResourceGroup(GROUP);
    });
  }
  // A square of side 2 in the XY plane facing +Z, on vertices with texture coordinates.
  Ogre::MeshPtr square(const std::string& name) {
    Ogre::ManualObject manual(name + "/build");
    manual.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST, GROUP);
    for (const Ogre::Vector2& c : {Ogre::Vector2(-1, -1), Ogre::Vector2(1, -1), Ogre::Vector2(1, 1), Ogre::Vector2(-1, 1)}) {
      manual.position(c.x, c.y, 0);
      manual.normal(0, 0, 1);
      manual.textureCoord(0.5f * (c.x + 1), 0.5f * (1 - c.y));
    }
    manual.quad(0, 1, 2, 3);
    manual.end();
    return manual.convertToMesh(name, GROUP);
  }
  KQ7::SEntity* squareEntity(const std::string& name, const Ogre::Vector3& position, float halfSide) {
    KQ7::SEntity* entity = scene->CreateEntity(name, GROUP, square(name + ".mesh"));
    entity->SetPosition(position);
    entity->SetScale(Ogre::Vector3(halfSide, halfSide, 1));
    return entity;
  }
  // A width x height window onto the scene "picked" through `camera` at (0, 0, 10), picking in
  // `mode`; false where the render system has no format to pick with.
  bool buildWindow(int width, int height, KQ7::SWindow::SelectorMode mode) {
    window = makeRenderWindow(width, height);
    Ogre::PixelFormat format;
    if (!root().GetRttPixelFormat(format, true, false)) return false;
    scene = root().CreateScene("picked");
    camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 10));
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    window->SetSelectorEnable(false);
    window->SetSelectorMode(mode);
    window->SetSelectorEnable(true);
    scene->SetFrameClock([](bool) { return 16000; });
    return true;
  }
  KQ7::SSubEntitySelectorBuffer* buffer() const { return window->GetSelectorBuffer(); }
  Ogre::SubEntity* sub(KQ7::SEntity* entity) const { return entity->getOgreEntityPointer()->getSubEntity(0); }
  // Two frames: the selection is drawn in the first, the pick reads it in the second's wake.
  void frames() {
    root().Update();
    root().Update();
  }
  // The colour texture, written to a PNG file (alpha opaque).
  std::string selectionPicture(const std::string& file) {
    Ogre::TexturePtr texture = buffer()->GetColourTexture();
    const size_t w = texture->getWidth(), h = texture->getHeight();
    std::vector<unsigned char> rgba(w * h * 4);
    Ogre::PixelBox box(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, Ogre::PF_BYTE_RGBA, rgba.data());
    texture->getBuffer()->blitToMemory(box);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const std::string path = ::testing::TempDir() + file;
    OgreBridge::SaveImage(path, rgba.data(), static_cast<int>(w), static_cast<int>(h));
    return path;
  }
  // The read-back material's "inMouse" after the last read-back.
  static Ogre::Vector4 lastMouse() {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        "KQ7/Internal/EntitySelector/Material/MouseColor", Ogre::RGN_AUTODETECT);
    const Ogre::GpuProgramParametersSharedPtr params =
        material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    const Ogre::GpuConstantDefinition& inMouse = params->getConstantDefinition("inMouse");
    const float* v = params->getFloatPointer(inMouse.physicalIndex);
    return Ogre::Vector4(v[0], v[1], v[2], v[3]);
  }
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SCamera* camera = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};

TEST_F(SelectionBufferTest, TwoEntitiesDrawTheirColoursAndArePickedThroughAnOrthographicCamera) {
  onVm([&] {
    if (!buildWindow(160, 120, KQ7::SWindow::SELECTOR_TRIANGLE)) GTEST_SKIP() << "no format to pick with";
    // 16 x 12 units over 160 x 120 pixels, 40 x 30 in the selection: 2.5 selection pixels a unit.
    KQ7::SEntity* a = squareEntity("a", Ogre::Vector3(-4, 0, 0), 2);
    KQ7::SEntity* b = squareEntity("b", Ogre::Vector3(4, 0, 0), 2);
    camera->SetProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->SetOrthoWindow(KQ7::SPoint<float>(16, 12));
    ASSERT_NE(buffer()->GetSwitcher(), nullptr);
    EXPECT_EQ(buffer()->GetBufferWidth(), 40u);
    EXPECT_EQ(buffer()->GetBufferHeight(), 30u);
    frames();

    KQ7::SSubEntitySelectorMaterialSwitcher* switcher = buffer()->GetSwitcher();
    const Ogre::ColourValue first(0, 0, 1 / 255.0f), second(0, 0, 2 / 255.0f);
    ASSERT_NE(switcher->GetSubEntity(first), nullptr);
    const bool aFirst = switcher->GetSubEntity(first) == sub(a);
    EXPECT_EQ(switcher->GetSubEntity(second), aFirst ? sub(b) : sub(a));
    const std::string reference = ::testing::TempDir() + "selection_reference.png";
    const std::string draw = std::string("convert -size 40x30 xc:black -fill 'rgb(0,0,") + (aFirst ? "1" : "2") +
                             ")' -draw 'rectangle 5,10 14,19' -fill 'rgb(0,0," + (aFirst ? "2" : "1") +
                             ")' -draw 'rectangle 25,10 34,19' -depth 8 '" + reference + "'";
    ASSERT_EQ(std::system(draw.c_str()), 0);
    EXPECT_TRUE(framesMatch(selectionPicture("selection.png"), reference, FrameTolerance{0.0, 0.0}));

    EXPECT_EQ(buffer()->GetSelectedSubEntity(40, 60), sub(a));
    EXPECT_EQ(buffer()->GetSelectedSubEntity(120, 60), sub(b));
    EXPECT_EQ(buffer()->GetSelectedSubEntity(80, 60), nullptr);
    EXPECT_EQ(window->RayCast(40, 60).entity, a);
    EXPECT_EQ(window->RayCast(120, 60).entity, b);
    // Outside the window, and before its edges, nothing is read.
    EXPECT_EQ(buffer()->GetSelectedSubEntity(160, 60), nullptr);
    EXPECT_EQ(buffer()->GetSelectedSubEntity(40, 120), nullptr);
    EXPECT_EQ(buffer()->GetSelectedSubEntity(-1, 60), nullptr);
    root().DeleteScene(scene);
  });
}

}  // namespace
