// A texture-modulative shadow as drawn: a square between a spot light and a white plane, with caster
// and receiver materials of the test given to the scene's shadow manager; the shadow is the plane's
// colour times the scene manager's shadow colour, where the rays from the light through the square
// meet the plane, and the rest of the plane keeps its colour.
#include <cstdlib>
#include <sstream>

#include "KQ7LightingManager.h"
#include "KQ7Light.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

const int SIZE = 128;
const float VIEW = 16;  // world units across the view: 8 pixels a unit
const char* const GROUP = "ShadowFrames";

// A GLSL program of the test, made from its text.
void program(const std::string& name, Ogre::GpuProgramType type, const std::string& source) {
  Ogre::HighLevelGpuProgramPtr made =
      Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(name, GROUP, "glsl", type);
  made->setSource(source);
  made->load();
}

// Casters are drawn into the shadow texture in the colour OGRE gives the ambient light there, the
// shadow colour; receivers multiply what is drawn by the shadow texture seen from the light.
void makeShadowMaterials() {
  program("ShadowFrames/CasterVs", Ogre::GPT_VERTEX_PROGRAM,
          "#version 150\nin vec4 vertex;\nuniform mat4 worldViewProj;\n"
          "void main() { gl_Position = worldViewProj * vertex; }\n");
  program("ShadowFrames/CasterFs", Ogre::GPT_FRAGMENT_PROGRAM,
          "#version 150\nuniform vec4 ambient;\nout vec4 fragColour;\nvoid main() { fragColour = ambient; }\n");
  program("ShadowFrames/ReceiverVs", Ogre::GPT_VERTEX_PROGRAM,
          "#version 150\nin vec4 vertex;\nuniform mat4 worldViewProj;\nuniform mat4 world;\n"
          "uniform mat4 texViewProj;\nout vec4 shadowUv;\n"
          "void main() { gl_Position = worldViewProj * vertex; shadowUv = texViewProj * (world * vertex); }\n");
  program("ShadowFrames/ReceiverFs", Ogre::GPT_FRAGMENT_PROGRAM,
          "#version 150\nuniform sampler2D shadowMap;\nin vec4 shadowUv;\nout vec4 fragColour;\n"
          "void main() { fragColour = textureProj(shadowMap, shadowUv); }\n");
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  Ogre::Pass* caster = materials.create("ShadowFrames/Caster", GROUP)->getTechnique(0)->getPass(0);
  caster->setLightingEnabled(false);
  caster->setVertexProgram("ShadowFrames/CasterVs");
  caster->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                             Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  caster->setFragmentProgram("ShadowFrames/CasterFs");
  caster->getFragmentProgramParameters()->setNamedAutoConstant("ambient",
                                                               Ogre::GpuProgramParameters::ACT_AMBIENT_LIGHT_COLOUR);
  Ogre::Pass* receiver = materials.create("ShadowFrames/Receiver", GROUP)->getTechnique(0)->getPass(0);
  receiver->setLightingEnabled(false);
  receiver->setSceneBlending(Ogre::SBT_MODULATE);
  receiver->setVertexProgram("ShadowFrames/ReceiverVs");
  Ogre::GpuProgramParametersSharedPtr vs = receiver->getVertexProgramParameters();
  vs->setNamedAutoConstant("worldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vs->setNamedAutoConstant("world", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  vs->setNamedAutoConstant("texViewProj", Ogre::GpuProgramParameters::ACT_TEXTURE_VIEWPROJ_MATRIX);
  receiver->setFragmentProgram("ShadowFrames/ReceiverFs");
  // The plane's own: OGRE's white material receives no shadow.
  Ogre::MaterialPtr white = materials.create("ShadowFrames/White", GROUP);
  white->setReceiveShadows(true);
  white->setLightingEnabled(false);
  // The square casts from both faces: OGRE draws the back faces of casters into shadow textures.
  Ogre::MaterialPtr square = white->clone("ShadowFrames/Square");
  square->setCullingMode(Ogre::CULL_NONE);
  Ogre::TextureUnitState* unit = receiver->createTextureUnitState();
  unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_BORDER);
  unit->setTextureBorderColour(Ogre::ColourValue::White);
  unit->setTextureFiltering(Ogre::TFO_NONE);
}

class ShadowFramesTest : public EngineTest {};

TEST_F(ShadowFramesTest, TheTextureModulativeShadowIsThePlaneTimesTheShadowColour) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(SIZE, SIZE);
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(GROUP);
    makeShadowMaterials();
    KQ7::SScene* scene = root().CreateScene("shadowed");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue::Black);
    // As the shadow natives set them: the technique on OGRE's manager, the materials through the
    // scene's shadow manager.
    manager->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    KQ7::SShadowManager* shadows = scene->GetShadowManager();
    shadows->SetCasterMaterial(materials.getByName("ShadowFrames/Caster", GROUP));
    shadows->SetReceiverMaterial(materials.getByName("ShadowFrames/Receiver", GROUP));
    manager->setShadowFarDistance(100);

    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(VIEW, VIEW);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(100);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 0, 15));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);

    // The plane fills the view; the square, 1 by 1 at height 10 over x from 1 to 2, shadows x from
    // 2 to 4 and y from -1 to 1 under a light at height 20 above the origin.
    Ogre::Entity* plane = manager->createEntity("plane", Ogre::SceneManager::PT_PLANE);
    plane->setMaterialName("ShadowFrames/White", GROUP);
    plane->setCastShadows(false);
    KQ7::SNode* ground = scene->CreateNode("ground");
    ground->GetOgreSceneNodePointer()->attachObject(plane);
    ground->SetScale(Ogre::Vector3(0.1f, 0.1f, 1));
    Ogre::Entity* square = manager->createEntity("square", Ogre::SceneManager::PT_PLANE);
    square->setMaterialName("ShadowFrames/Square", GROUP);
    square->setCastShadows(true);
    KQ7::SNode* blocker = scene->CreateNode("blocker");
    blocker->GetOgreSceneNodePointer()->attachObject(square);
    blocker->SetScale(Ogre::Vector3(0.005f, 0.005f, 1));
    blocker->SetPosition(Ogre::Vector3(1.5f, 0, 10));

    KQ7::SLight* light = scene->CreateLight("lamp");
    light->SetType(KQ7::SLight::LT_SPOT);
    light->SetSpotlightInnerAngle(1.0f);
    light->SetSpotlightOuterAngle(1.2f);
    light->SetPosition(Ogre::Vector3(0, 0, 20));
    // A light node shines along its own +z.
    light->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3::NEGATIVE_UNIT_Z));
    for (int i = 0; i < 2; i++) root().Update();

    const std::string picture = ::testing::TempDir() + "m05_shadow.png";
    const std::string reference = ::testing::TempDir() + "m05_shadow.reference.png";
    window->WriteContentsToFile(picture);
    const Ogre::ColourValue shade = manager->getShadowColour();
    std::ostringstream command;
    command << "convert -size " << SIZE << "x" << SIZE << " xc:white +antialias -fill 'rgb(" << shade.r * 255 << ","
            << shade.g * 255 << "," << shade.b * 255 << ")' -draw 'rectangle 80,56 95,71' '" << reference << "'";
    ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
    EXPECT_TRUE(framesMatch(picture, reference, FrameTolerance{2.0, 0.5}));

    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(GROUP);
  });
}

}  // namespace
