// The scene's shadow manager: its settings as OGRE receives them, the life of its technique, the
// stencil technique's set-up and restore, and stencil shadows as drawn: a cube over a ground seen from
// above, whose shadow is the cube projected along the light onto the ground.
#include <OgreCompositorManager.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "KQ7LightingManager.h"
#include "KQ7Light.h"
#include "KQ7Scene.h"
#include "KQ7Shadow.h"
#include "KQ7ShadowCompositor.h"
#include "engine_fixture.h"

namespace {

using KQ7::SShadowManager;

// Adds nothing to the fixture; the tests build a scene of their own and delete it before they end,
// so no setting carries over.
class ShadowManagerTest : public EngineTest {};

// Reads the defaults first, then offers values out of range and expects the earlier value to
// stand, then values in range.
TEST_F(ShadowManagerTest, ANewSceneHasTheDefaultsAndTheSettersTakeOnlyWhatOgreCanUse) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    SShadowManager* shadows = scene->GetShadowManager();
    Ogre::SceneManager* ogre = scene->GetOgreScenePointer();
    EXPECT_EQ(shadows->GetShadowType(), SShadowManager::SHADOW_NONE);
    EXPECT_EQ(shadows->GetShadowQuality(), 768);
    EXPECT_EQ(shadows->GetTextureSize(), 768);
    EXPECT_EQ(shadows->GetLightingTechnique(), 2);
    EXPECT_FLOAT_EQ(shadows->GetShadowFarDistance(), 20);
    EXPECT_FLOAT_EQ(shadows->GetShadowDirectionalLightExtrusionDistance(), 50);
    EXPECT_FLOAT_EQ(shadows->GetShadowFadeStart(), 0.7f);
    EXPECT_FLOAT_EQ(shadows->GetShadowFadeEnd(), 0.9f);

    for (float ignored : {0.0f, -1.0f}) {
      shadows->SetShadowFarDistance(ignored);
      EXPECT_FLOAT_EQ(shadows->GetShadowFarDistance(), 20) << ignored;
    }
    // Checked on OGRE's manager and not through the getter: after a zero it holds 70, neither 0
    // nor the 50 that the getter gave above.
    shadows->SetShadowDirectionalLightExtrusionDistance(0);
    EXPECT_FLOAT_EQ(ogre->getShadowDirectionalLightExtrusionDistance(), 70);
    for (int ignored : {0, -5, 20000}) {
      shadows->SetTextureSize(ignored);
      EXPECT_EQ(shadows->GetTextureSize(), 768) << ignored;
    }
    // Accepted, while 20000 was refused above, so the upper limit lies between the two.
    shadows->SetTextureSize(16384);
    EXPECT_EQ(shadows->GetTextureSize(), 16384);
    shadows->SetShadowFadeStart(0.3f);
    EXPECT_FLOAT_EQ(shadows->GetShadowFadeStart(), 0.3f);
    // An ordinary material whose pass merely bears a shadow-like name. The name must not be enough
    // to count as a shadow pass, either without a technique or under the stencil one.
    Ogre::Pass* csm = Ogre::MaterialManager::getSingleton()
                          .create("CSMLookAlike", Ogre::RGN_DEFAULT)
                          ->getTechnique(0)
                          ->getPass(0);
    csm->setName("CSM/PASS");
    EXPECT_FALSE(shadows->IsShadowMaterialPass(csm));
    shadows->SetShadowType(SShadowManager::SHADOW_STENCIL);
    EXPECT_FALSE(shadows->IsShadowMaterialPass(csm));
    shadows->SetShadowType(SShadowManager::SHADOW_NONE);
    Ogre::MaterialManager::getSingleton().remove("CSMLookAlike", Ogre::RGN_DEFAULT);
    root().DeleteScene(scene);
  });
}

// The blocks build on each other: each starts from the technique and settings the one before left,
// so their order matters.
TEST_F(ShadowManagerTest, TheTechniqueIsKeptReplacedRebuiltAndRestoredAsAsked) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    SShadowManager* shadows = scene->GetShadowManager();
    Ogre::SceneManager* ogre = scene->GetOgreScenePointer();
    KQ7::SLight* lamp = scene->CreateLight("lamp");

    // None without a technique never touches what was set on OGRE by hand.
    ogre->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_ADDITIVE);
    shadows->SetShadowType(SShadowManager::SHADOW_NONE);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_ADDITIVE);
    // Clears the value set by hand, so that the technique read below can only have come from the
    // shadow manager.
    ogre->setShadowTechnique(Ogre::SHADOWTYPE_NONE);

    shadows->SetShadowType(SShadowManager::SHADOW_STENCIL);
    // Kept to compare addresses. It is last used before the far distance of 40 rebuilds the
    // technique, after which it may point at a destroyed object.
    KQ7::SShadow* stencil = shadows->GetShadowTechnique();
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->GetName(), "Stencil");
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_STENCIL_MODULATIVE);
    // The same type keeps the object but the lights still take the distances.
    ogre->setShadowFarDistance(33);
    // The 33 was set on OGRE's manager directly, so the lamp can learn of it only if this repeated
    // call passes the distances on.
    shadows->SetShadowType(SShadowManager::SHADOW_STENCIL);
    EXPECT_EQ(shadows->GetShadowTechnique(), stencil);
    EXPECT_FLOAT_EQ(lamp->GetOgreLight()->getShadowFarDistance(), 33);
    // Takes effect at once, without another SetShadowType, and is then put back for the blocks
    // below.
    shadows->SetLightingTechnique(SShadowManager::ADDITIVE);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_STENCIL_ADDITIVE);
    shadows->SetLightingTechnique(SShadowManager::MODULATIVE);

    // An unchanged quality keeps the object; the far distance 40 rebuilds it and reaches the lights.
    shadows->SetShadowQuality(SShadowManager::MEDIUM);
    // The default quality is 768, and MEDIUM counts as the same value, so nothing is rebuilt.
    EXPECT_EQ(shadows->GetShadowTechnique(), stencil);
    shadows->SetShadowFarDistance(40);
    // The type is checked here and not the address, since a rebuilt object could be given the
    // address of the old one.
    EXPECT_EQ(shadows->GetShadowType(), SShadowManager::SHADOW_STENCIL);
    EXPECT_FLOAT_EQ(lamp->GetOgreLight()->getShadowFarDistance(), 40);
    shadows->SetShadowQuality(SShadowManager::HIGH);
    EXPECT_EQ(shadows->GetShadowQuality(), 1024);
    EXPECT_EQ(shadows->GetShadowType(), SShadowManager::SHADOW_STENCIL);

    // A camera set-up lives on while OGRE holds it, after its technique is gone.
    Ogre::ShadowCameraSetupPtr setup(new Ogre::DefaultShadowCameraSetup());
    shadows->GetShadowTechnique()->SetCameraSetup(setup);
    // A weak pointer sees whether the set-up is alive without keeping it so. With the test's own
    // reference dropped in the next step, what remains are the references of the technique and
    // OGRE.
    std::weak_ptr<Ogre::ShadowCameraSetup> watched = setup;
    setup.reset();

    // Moves four OGRE settings away from the values expected after the switch, so that a restore
    // that did nothing would be noticed.
    ogre->setShadowTextureCount(3);
    ogre->setShadowTexturePixelFormat(Ogre::PF_FLOAT32_R);
    ogre->setShadowTextureSelfShadow(true);
    ogre->setShadowCasterRenderBackFaces(true);
    // The number 5 must end like SHADOW_NONE: no technique object, and OGRE's own settings put
    // back.
    shadows->SetShadowType(static_cast<SShadowManager::ShadowType>(5));
    EXPECT_EQ(shadows->GetShadowTechnique(), nullptr);
    EXPECT_EQ(shadows->GetShadowType(), SShadowManager::SHADOW_NONE);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    // Three shadow textures were asked for above; one, in its plain colour format, is left.
    EXPECT_EQ(ogre->getShadowTextureConfigList().size(), 1u);
    EXPECT_EQ(ogre->getShadowTextureConfigList()[0].format, Ogre::PF_X8R8G8B8);
    EXPECT_FALSE(ogre->getShadowTextureSelfShadow());
    EXPECT_FALSE(ogre->getShadowCasterRenderBackFaces());
    EXPECT_FALSE(watched.expired());
    // Giving OGRE another set-up drops the last reference, so the watched one must expire here and
    // not earlier.
    ogre->setShadowCameraSetup(Ogre::ShadowCameraSetupPtr(new Ogre::DefaultShadowCameraSetup()));
    EXPECT_TRUE(watched.expired());

    // The shadow-map types replace the stencil technique and give OGRE their integrated texture shadows.
    for (SShadowManager::ShadowType type :
         {SShadowManager::SHADOW_LISPSM, SShadowManager::SHADOW_CSM, SShadowManager::SHADOW_PSSM}) {
      // Going back to stencil first makes each map type replace the stencil technique and not the
      // map type before it.
      shadows->SetShadowType(SShadowManager::SHADOW_STENCIL);
      shadows->SetShadowType(type);
      EXPECT_EQ(shadows->GetShadowType(), type);
      EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED) << type;
    }
    // Leaves a live technique in place, so that deleting the scene has to cope with one.
    shadows->SetShadowType(SShadowManager::SHADOW_STENCIL);
    root().DeleteScene(scene);
  });
}

const int WIDTH = 320;
const int HEIGHT = 240;
// 320 by 240 pixels at 40 a unit show 8 by 6 units of ground.
const float PIXELS_PER_UNIT = 40;

using Frame = std::vector<unsigned char>;

// Returns the window's pixels as tightly packed rows, four bytes a pixel. PF_A8B8G8R8 is laid out
// as red, green, blue, alpha on a little-endian machine, so channel 0 is red. The size is fixed,
// so the window must be WIDTH by HEIGHT.
Frame readFrame(KQ7::SWindow* window) {
  Ogre::RenderWindow* target = window->GetOgreRenderWindowPointer();
  Frame pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
  Ogre::PixelBox box(WIDTH, HEIGHT, 1, Ogre::PF_A8B8G8R8, pixels.data());
  target->copyContentsToMemory(Ogre::Box(0, 0, WIDTH, HEIGHT), box, Ogre::RenderTarget::FB_AUTO);
  return pixels;
}

// A chain that draws the scene and then has the shadow textures rendered in its middle.
const char* const SHADOW_CHAIN =
    "compositor ShadowManagerTest/Chain\n"
    "{\n technique\n {\n  target_output\n  {\n   input previous\n"
    "   pass render_custom KQ7/ShadowTextures\n   {\n   }\n  }\n }\n}\n";

// The ground point a pixel's centre shows: x to the right, z downwards.
void groundOf(int px, int py, float& x, float& z) {
  // Holds only for the camera below, above the origin and looking straight down. Pixel (300, 120)
  // gives x = (300.5 - 160) / 40 = 3.5125 and z = 0.5 / 40 = 0.0125.
  x = (px + 0.5f - WIDTH / 2.0f) / PIXELS_PER_UNIT;
  z = (py + 0.5f - HEIGHT / 2.0f) / PIXELS_PER_UNIT;
}

// One position of the shared light, with the ground rectangle its shadow must cover, worked out by
// hand for a unit cube centred at height 1.
struct ShadowCase {
  const char* name;
  std::function<void(KQ7::SLight*)> place;
  // The shadow on the ground: x from, x to, z from, z to.
  float area[4];
};

// For each light it draws a frame without shadows and one with them, and compares the two pixel by
// pixel against the expected rectangle. The unshadowed frame gives the lit colours, so none are
// written into the test.
TEST_F(ShadowManagerTest, StencilShadowsAreTheCubeProjectedAlongTheLightOntoTheGround) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(WIDTH, HEIGHT);
    KQ7::SScene* scene = root().CreateScene("stencil");
    Ogre::SceneManager* ogre = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue::White);

    Ogre::Camera* camera = ogre->createCamera("eye");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    // An orthographic view keeps the scale equal at every height, so the cube hides exactly its
    // own footprint and pixels map to the ground linearly.
    camera->setOrthoWindow(WIDTH / PIXELS_PER_UNIT, HEIGHT / PIXELS_PER_UNIT);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(100);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 10, 0));
    // Looking straight down with -z up the picture.
    eye->SetOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);

    ASSERT_TRUE(Ogre::CompositorManager::getSingleton().hasCustomCompositionPass("KQ7/ShadowTextures"));
    // The stream reads the literal in place and does not free it; the cast is needed because the
    // constructor takes a pointer to non-const memory.
    Ogre::DataStreamPtr script(new Ogre::MemoryDataStream(const_cast<char*>(SHADOW_CHAIN), strlen(SHADOW_CHAIN)));
    Ogre::CompositorManager::getSingleton().parseScript(script, Ogre::RGN_DEFAULT);
    Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().create("StencilWhite", Ogre::RGN_DEFAULT);
    // Without lighting the ground has the same white in both frames wherever the light stands, and
    // the shadow is the only thing that can darken it.
    white->setLightingEnabled(false);
    Ogre::Entity* plane = ogre->createEntity("ground", Ogre::SceneManager::PT_PLANE);
    plane->setMaterial(white);
    // Leaves the cube as the one caster.
    plane->setCastShadows(false);
    KQ7::SNode* ground = scene->CreateNode("groundNode");
    ground->GetOgreSceneNodePointer()->attachObject(plane);
    ground->SetOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    // OGRE's prefab plane is 200 units wide, so this makes 20 by 20, more than the 8 by 6 in view.
    // The prefab cube is 100 wide and is scaled by 0.01 to a unit.
    ground->SetScale(Ogre::Vector3(0.1f, 0.1f, 1));
    Ogre::Entity* cube = ogre->createEntity("cube", Ogre::SceneManager::PT_CUBE);
    cube->setMaterial(white);
    cube->setCastShadows(true);
    KQ7::SNode* box = scene->CreateNode("cubeNode");
    box->GetOgreSceneNodePointer()->attachObject(cube);
    box->SetScale(Ogre::Vector3(0.01f, 0.01f, 0.01f));
    // The cube now spans heights 0.5 to 1.5, the two heights the expected areas are worked out
    // from.
    box->SetPosition(Ogre::Vector3(0, 1, 0));
    KQ7::SLight* light = scene->CreateLight("sun");

    const ShadowCase cases[] = {
        {"directional",
         [](KQ7::SLight* l) {
           l->SetType(KQ7::SLight::LT_DIRECTIONAL);
           // Light falling along (1, -1, 0) moves x by the height it drops. The corner at x -0.5
           // and height 0.5 lands at 0, the one at x 0.5 and height 1.5 at 2; z stays within half
           // a unit.
           l->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3(1, -1, 0).normalisedCopy()));
         },
         {0, 2, -0.5f, 0.5f}},
        // From (0, 4, 0) the top face at height 1.5 lands 1.6 times as wide, the bottom 8/7.
        {"point", [](KQ7::SLight* l) {
           l->SetType(KQ7::SLight::LT_POINT);
           // The top face gives the outline: 0.5 * 4 / (4 - 1.5) = 0.8.
           l->SetPosition(Ogre::Vector3(0, 4, 0));
         },
         {-0.8f, 0.8f, -0.8f, 0.8f}},
    };
    const Ogre::ColourValue shade = ogre->getShadowColour();
    for (const ShadowCase& c : cases) {
      // The light is placed before the unshadowed frame, so the two frames differ in the shadow
      // type alone.
      c.place(light);
      scene->SetShadowType(SShadowManager::SHADOW_NONE);
      for (int i = 0; i < 2; i++) root().Update();
      const Frame plain = readFrame(window);
      scene->SetShadowType(SShadowManager::SHADOW_STENCIL);
      for (int i = 0; i < 2; i++) root().Update();
      window->WriteContentsToFile(::testing::TempDir() + "stencil_" + c.name + ".png");
      const Frame shadowed = readFrame(window);
      // One pixel, 0.025 units. Pixels this close to an edge may fall on either side, so they
      // count as neither inside nor outside.
      const float margin = 1.0f / PIXELS_PER_UNIT;
      int inside = 0, outside = 0, wrongInside = 0, wrongOutside = 0;
      for (int py = 0; py < HEIGHT; py++) {
        for (int px = 0; px < WIDTH; px++) {
          float x, z;
          groundOf(px, py, x, z);
          // From above the cube hides this ground, so its pixels say nothing about the shadow on
          // the ground and are skipped.
          const bool underCube = std::fabs(x) < 0.5f + margin && std::fabs(z) < 0.5f + margin;
          const bool inShadow = x > c.area[0] + margin && x < c.area[1] - margin && z > c.area[2] + margin &&
                                z < c.area[3] - margin;
          const bool outShadow = x < c.area[0] - margin || x > c.area[1] + margin || z < c.area[2] - margin ||
                                 z > c.area[3] + margin;
          const size_t at = (static_cast<size_t>(py) * WIDTH + px) * 4;
          if (underCube) continue;
          for (int channel = 0; channel < 3; channel++) {
            const int lit = plain[at + channel];
            const int seen = shadowed[at + channel];
            const float channelShade = channel == 0 ? shade.r : channel == 1 ? shade.g : shade.b;
            // Three steps are allowed for rounding: a lit 255 under a shade of 0.25 should read
            // 64, and 61 to 67 pass. Outside the shadow no difference is allowed.
            if (inShadow && std::abs(seen - static_cast<int>(std::lround(lit * channelShade))) > 3) wrongInside++;
            if (outShadow && seen != lit) wrongOutside++;
          }
          inside += inShadow;
          outside += outShadow;
        }
      }
      // Guards against an empty comparison, which would report no wrong pixels. The directional
      // shadow has about 1.45 * 0.95 * 1600 = 2200 pixels left clear of the cube and the margins.
      EXPECT_GT(inside, 1000) << c.name;
      EXPECT_GT(outside, 10000) << c.name;
      EXPECT_EQ(wrongInside, 0) << c.name;
      EXPECT_EQ(wrongOutside, 0) << c.name;
      // A ground point near x 3.5, outside both areas. It must be white: in an all-black frame the
      // checks above would hold without any shadow.
      EXPECT_EQ(plain[(120 * WIDTH + 300) * 4], 255) << c.name;

      // The shadow textures' pass in a chain changes neither frame.
      Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
      Ogre::CompositorInstance* chain = compositors.addCompositor(viewport, "ShadowManagerTest/Chain");
      ASSERT_NE(chain, nullptr);
      // A compositor is added disabled and draws nothing until this call.
      compositors.setCompositorEnabled(viewport, "ShadowManagerTest/Chain", true);
      for (int i = 0; i < 2; i++) root().Update();
      EXPECT_TRUE(readFrame(window) == shadowed) << c.name;
      scene->SetShadowType(SShadowManager::SHADOW_NONE);
      for (int i = 0; i < 2; i++) root().Update();
      EXPECT_TRUE(readFrame(window) == plain) << c.name;
      // Runs the operation directly as well, outside a frame and with shadows off. It is made from
      // the chain instance, so it has to run before the chain is removed.
      KQ7::ShadowCompositorRenderOperation operation(chain);
      operation.execute(ogre, root().GetOgreRenderSystem());
      compositors.removeCompositor(viewport, "ShadowManagerTest/Chain");
      for (int i = 0; i < 2; i++) root().Update();
      // The direct run must leave nothing behind that shows in a later frame.
      EXPECT_TRUE(readFrame(window) == plain) << c.name;
    }

    // The viewport refers to the scene's camera, so it goes first; the material goes after the
    // scene whose entities use it.
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
    Ogre::MaterialManager::getSingleton().remove("StencilWhite", Ogre::RGN_DEFAULT);
    Ogre::CompositorManager::getSingleton().remove("ShadowManagerTest/Chain", Ogre::RGN_DEFAULT);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
