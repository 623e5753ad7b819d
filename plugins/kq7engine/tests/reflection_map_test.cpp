// The dynamic reflection map on the real render system: a red box above the mirror plane read
// back from the map's texture where the viewing camera would see its mirror image, and the window's
// frame against a picture drawn from the box and its mirror image projected by the camera; the planes
// flipped once as the camera crosses the plane and once back; the reverted view below the plane;
// the unit's state given back, a custom projection copied, a new size re-bound; deletion while
// the map renders.
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>

#include <algorithm>
#include <fstream>

#include "frame_compare.h"

#include "KQ7Camera.h"
#include "KQ7Material.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "live_target_fixture.h"

namespace {

const char* const GROUP = "ReflectionMapTest";
const std::array<unsigned char, 3> RED = {255, 0, 0}, GREEN = {0, 255, 0}, NONE = {0, 0, 0};
const int SIZE = 128;

// Its plain materials are drawn from both sides, as the camera also looks from below the mirror.
class ReflectionMapTest : public LiveTargetTest {
 protected:
  ReflectionMapTest() : LiveTargetTest(GROUP, true) {}
  // A square window through a camera above the mirror (the XZ plane through the origin, its side
  // 200 times `mirrorScale`) onto a red box above it and a green one below, both unlit, and a
  // mirror carrying the target material.
  void stage(float mirrorScale = 0.03f) {
    openStage(SIZE, SIZE, "mirrored");
    eye = scene->CreateCamera("eye");
    eye->SetNearClipDistance(0.1f);
    eye->SetFarClipDistance(100);
    viewport = window->CreateViewport(eye, 0, 0, 0, 1, 1);
    place(Ogre::Vector3(0, 3, 6));
    box("red", Ogre::Vector3(0.5f, 1, 0), Ogre::ColourValue(1, 0, 0));
    box("green", Ogre::Vector3(-0.5f, -1, 0), Ogre::ColourValue(0, 1, 0));

    // The unit's own addressing and environment mapping, for the map to give back as they were.
    target("ReflectionMapTest/mirror", Ogre::ColourValue(0.2f, 0.2f, 0.2f), [](Ogre::TextureUnitState* own) {
      own->setTextureAddressingMode(Ogre::TAM_MIRROR, Ogre::TAM_WRAP, Ogre::TAM_BORDER);
      own->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_PLANAR);
    });
    unit = material->getOgreMaterialPointer()->getTechnique(0)->getPass(0)->getTextureUnitState(0);
    Ogre::Entity* plane = manager->createEntity("mirror", Ogre::SceneManager::PT_PLANE);
    plane->setMaterialName("ReflectionMapTest/mirror", GROUP);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
    node->setOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3::UNIT_Y));
    node->setScale(Ogre::Vector3(mirrorScale));
    node->attachObject(plane);
    map = scene->CreateDynamicReflectionMap(viewport, "mirror");
  }
  void place(const Ogre::Vector3& position) {
    eye->SetPosition(position);
    eye->GetOgreSceneNodePointer()->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
  }
  // A cube of side 0.6 centred on `centre`.
  void box(const std::string& name, const Ogre::Vector3& centre, const Ogre::ColourValue& colour) {
    Ogre::Entity* entity = manager->createEntity(name, Ogre::SceneManager::PT_CUBE);
    entity->setMaterial(plain("ReflectionMapTest/" + name, colour));
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(centre);
    node->setScale(Ogre::Vector3(0.006f));
    node->attachObject(entity);
  }
  // The map's texture as RGBA rows, top first.
  std::vector<unsigned char> picture() {
    Ogre::TexturePtr texture = map->GetTexture();
    const uint32_t side = texture->getWidth();
    std::vector<unsigned char> pixels(side * side * 4);
    Ogre::PixelBox box(side, side, 1, Ogre::PF_BYTE_RGBA, pixels.data());
    texture->getBuffer(0, 0)->blitToMemory(box);
    return pixels;
  }
  // The texture's pixel where the viewing camera projects a world point.
  std::array<unsigned char, 3> seenAt(const std::vector<unsigned char>& pixels, const Ogre::Vector3& point) {
    Ogre::Camera* camera = eye->GetOgreCameraPointer();
    const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    const int side = static_cast<int>(map->GetSize());
    const int x = std::min(side - 1, static_cast<int>((ndc.x + 1) / 2 * side));
    const int y = std::min(side - 1, static_cast<int>((1 - ndc.y) / 2 * side));
    const size_t at = (static_cast<size_t>(y) * side + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }
  // The window's pixel of a world point the viewing camera sees.
  Ogre::Vector2 projected(const Ogre::Vector3& point) {
    Ogre::Camera* camera = eye->GetOgreCameraPointer();
    const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    return Ogre::Vector2((ndc.x + 1) / 2 * SIZE, (1 - ndc.y) / 2 * SIZE);
  }
  // The outline on the window of the cube of side 0.6 centred on `centre`: the convex hull of its
  // projected corners, in turning order.
  std::vector<Ogre::Vector2> outline(const Ogre::Vector3& centre) {
    std::vector<Ogre::Vector2> corners;
    for (int i = 0; i < 8; i++) {
      corners.push_back(projected(centre + 0.3f * Ogre::Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1)));
    }
    std::sort(corners.begin(), corners.end(), [](const Ogre::Vector2& a, const Ogre::Vector2& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const auto turn = [](const Ogre::Vector2& o, const Ogre::Vector2& a, const Ogre::Vector2& b) {
      return (a - o).crossProduct(b - o);
    };
    std::vector<Ogre::Vector2> hull;
    for (int pass = 0; pass < 2; pass++) {
      const size_t start = hull.size();
      for (const Ogre::Vector2& p : corners) {
        while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
        hull.push_back(p);
      }
      hull.pop_back();
      std::reverse(corners.begin(), corners.end());
    }
    return hull;
  }
  static bool inside(const std::vector<Ogre::Vector2>& hull, const Ogre::Vector2& p) {
    for (size_t i = 0; i < hull.size(); i++) {
      const Ogre::Vector2& a = hull[i];
      const Ogre::Vector2& b = hull[(i + 1) % hull.size()];
      if ((b - a).crossProduct(p - a) < 0) return false;
    }
    return true;
  }
  // The frame the window should show, as a PPM file named `name`: the mirror in its own colour,
  // in `image` where the camera sees the box's mirror image, and the red box itself in front.
  // Counts the pixels of the mirror image left visible.
  std::string expectedFrame(const std::string& name, const std::array<unsigned char, 3>& mirror,
                            const std::array<unsigned char, 3>& image, size_t& mirrored) {
    const std::vector<Ogre::Vector2> reflected = outline(Ogre::Vector3(0.5f, -1, 0));
    const std::vector<Ogre::Vector2> box = outline(Ogre::Vector3(0.5f, 1, 0));
    const std::string path = ::testing::TempDir() + name + ".ppm";
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << SIZE << " " << SIZE << "\n255\n";
    mirrored = 0;
    for (int y = 0; y < SIZE; y++) {
      for (int x = 0; x < SIZE; x++) {
        const Ogre::Vector2 centre(x + 0.5f, y + 0.5f);
        std::array<unsigned char, 3> pixel = mirror;
        if (inside(box, centre)) {
          pixel = RED;
        } else if (inside(reflected, centre)) {
          pixel = image;
          mirrored++;
        }
        out.write(reinterpret_cast<const char*>(pixel.data()), 3);
      }
    }
    return path;
  }
  void tearDownStage() {
    if (map) scene->DeleteDynamicReflectionMap(map);
    window->DeleteViewport(viewport);
    closeStage();
  }
  KQ7::SCamera* eye = nullptr;
  KQ7::SViewPort* viewport = nullptr;
  // The wrapped material's first unit.
  Ogre::TextureUnitState* unit = nullptr;
  KQ7::SDynamicReflectionMap* map = nullptr;
};

TEST_F(ReflectionMapTest, TheBoxShowsMirroredAboveTheMirrorAndUnmirroredBelowItWhenReverted) {
  onVm([&] {
    stage();
    map->SetMaterial(material, 0, 0, 0);
    map->SetEnable(true);
    root().Update();
    std::vector<unsigned char> pixels = picture();
    // The red box's mirror image lies where the camera would see the box mirrored in the plane;
    // the box itself and what is below the plane are not drawn.
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(0.5f, -1, 0)), RED);
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(0.5f, 1, 0)), NONE);
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(-0.5f, -1, 0)), NONE);
    EXPECT_FALSE(map->IsFlipped());

    map->SetRevertClipPlane(true);
    EXPECT_TRUE(map->GetRevertClipPlane());
    root().Update();
    pixels = picture();
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(-0.5f, -1, 0)), GREEN);
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(0.5f, 1, 0)), NONE);
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(0.5f, -1, 0)), NONE);
    map->SetRevertClipPlane(false);
    root().Update();
    EXPECT_EQ(seenAt(picture(), Ogre::Vector3(0.5f, -1, 0)), RED);
    tearDownStage();
  });
}

TEST_F(ReflectionMapTest, TheWindowShowsTheMirrorImageWhereTheGeometryPutsIt) {
  onVm([&] {
    // A mirror wider than the view, seen steeply enough to fill the window.
    stage(0.1f);
    place(Ogre::Vector3(0, 5, 3));
    map->SetMaterial(material, 0, 0, 0);
    map->SetEnable(true);
    // The mirror's colour and its reflection's: the run-time shader system and the engine's own
    // programs both add the reflection to the grey surface.
    struct Drawing {
      const char* name;
      const char* scheme;
      std::array<unsigned char, 3> mirror, image;
    };
    const Drawing drawings[] = {
        {"reflection_map_generated", nullptr, {51, 51, 51}, {255, 51, 51}},
        {"reflection_map_own_programs", "KQ7_LEGACY", {51, 51, 51}, {255, 51, 51}},
    };
    for (const Drawing& drawing : drawings) {
      if (drawing.scheme) viewport->GetOgreViewPortPointer()->setMaterialScheme(drawing.scheme);
      root().Update();
      root().Update();
      const std::string frame = ::testing::TempDir() + drawing.name + ".png";
      window->WriteContentsToFile(frame);
      size_t mirrored = 0;
      const std::string expected = expectedFrame(std::string(drawing.name) + "_expected", drawing.mirror,
                                                 drawing.image, mirrored);
      EXPECT_GT(mirrored, 100u) << drawing.name;
      EXPECT_TRUE(framesMatch(frame, expected, FrameTolerance{3.0, 1.0})) << drawing.name;
    }
    tearDownStage();
  });
}

TEST_F(ReflectionMapTest, CrossingThePlaneFlipsItOnceEachWay) {
  onVm([&] {
    stage();
    map->SetMaterial(material, 0, 0, 0);
    map->SetEnable(true);
    root().Update();
    place(Ogre::Vector3(0, -3, 6));
    root().Update();
    EXPECT_TRUE(map->IsFlipped());
    root().Update();
    EXPECT_TRUE(map->IsFlipped());
    // From below, the green box's mirror image shows and the red box is cut away.
    std::vector<unsigned char> pixels = picture();
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(-0.5f, 1, 0)), GREEN);
    EXPECT_EQ(seenAt(pixels, Ogre::Vector3(0.5f, -1, 0)), NONE);
    place(Ogre::Vector3(0, 3, 6));
    root().Update();
    EXPECT_FALSE(map->IsFlipped());
    root().Update();
    EXPECT_FALSE(map->IsFlipped());
    EXPECT_EQ(seenAt(picture(), Ogre::Vector3(0.5f, -1, 0)), RED);
    // Left rendering, the map goes with its scene.
    map = nullptr;
    tearDownStage();
    root().Update();
  });
}

TEST_F(ReflectionMapTest, TheUnitIsGivenBackAProjectionCopiedAndANewSizeBound) {
  onVm([&] {
    stage();
    map->SetEnable(true);
    EXPECT_FALSE(map->GetEnable());
    map->SetMaterial(material, 0, 0, 0);
    map->SetEnable(true);
    EXPECT_EQ(unit->_getTexturePtr(), map->GetTexture());
    EXPECT_EQ(unit->getEffects().count(Ogre::TextureUnitState::ET_PROJECTIVE_TEXTURE), 1u);
    EXPECT_EQ(unit->getEffects().count(Ogre::TextureUnitState::ET_ENVIRONMENT_MAP), 0u);
    EXPECT_EQ(unit->getTextureAddressingMode().u, Ogre::TAM_CLAMP);

    Ogre::Matrix4 projection = eye->GetProjectionMatrix();
    projection[0][0] *= 0.5f;
    eye->SetCustomProjectionMatrix(true, projection);
    root().Update();
    EXPECT_TRUE(map->GetReflectionCamera()->isCustomProjectionMatrixEnabled());
    EXPECT_EQ(map->GetReflectionCamera()->getProjectionMatrix(), projection);

    for (unsigned int bad : {300u, 0u}) {
      EXPECT_EQ(errorText([&] { map->SetSize(bad); }), "Reflection map texture size must be a power of 2 number!");
      EXPECT_EQ(map->GetSize(), 256u);
    }
    const Ogre::TexturePtr first = map->GetTexture();
    map->SetSize(512);
    EXPECT_EQ(map->GetTexture()->getWidth(), 512u);
    EXPECT_TRUE(map->GetEnable());
    EXPECT_EQ(unit->_getTexturePtr(), map->GetTexture());

    map->SetEnable(false);
    EXPECT_EQ(unit->_getTexturePtr(), before);
    EXPECT_EQ(unit->getEffects().count(Ogre::TextureUnitState::ET_PROJECTIVE_TEXTURE), 0u);
    const auto envMap = unit->getEffects().find(Ogre::TextureUnitState::ET_ENVIRONMENT_MAP);
    ASSERT_NE(envMap, unit->getEffects().end());
    EXPECT_EQ(envMap->second.subtype, Ogre::TextureUnitState::ENV_PLANAR);
    const Ogre::Sampler::UVWAddressingMode& modes = unit->getTextureAddressingMode();
    EXPECT_EQ(modes.u, Ogre::TAM_MIRROR);
    EXPECT_EQ(modes.v, Ogre::TAM_WRAP);
    EXPECT_EQ(modes.w, Ogre::TAM_BORDER);

    // Deleted while it renders: the frames after it find no listener of the map.
    map->SetEnable(true);
    root().Update();
    scene->DeleteDynamicReflectionMap(map);
    map = nullptr;
    EXPECT_EQ(unit->_getTexturePtr(), before);
    root().Update();
    root().Update();
    tearDownStage();
  });
}

}  // namespace
