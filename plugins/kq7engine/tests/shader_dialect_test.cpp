// The engine's shader dialect beyond positions: vertex inputs named normal and uv reach the
// fragment program through their semantics' slots, and two samplers bound by name to units 0 and 1
// read their own textures.
#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreManualObject.h>
#include <OgreTextureManager.h>

#include "KQ7Camera.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "engine_fixture.h"

namespace {

// Adds no state to EngineTest; the quad, material and textures are made inside the test and the
// textures are removed by hand at its end.
class ShaderDialectTest : public EngineTest {};

// Gives each of the four texels the same colour, so the sampled value depends neither on the
// coordinates nor on filtering. The manager keeps the texture under its name until it is removed.
Ogre::TexturePtr plainTexture(const std::string& name, const Ogre::ColourValue& colour) {
  Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
      name, "KQ7/Internal", Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
  // One 32-bit word per RGBA texel. The pixel box only points at this memory, so the vector must
  // live until the blit is done.
  std::vector<Ogre::uint32> pixels(4);
  Ogre::PixelBox box(2, 2, 1, Ogre::PF_BYTE_RGBA, pixels.data());
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++) box.setColourAt(colour, x, y, 0);
  texture->getBuffer()->blitFromMemory(box);
  return texture;
}

TEST_F(ShaderDialectTest, NormalsTextureCoordinatesAndTwoSamplersReachTheFragments) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    KQ7::SScene* scene = root().CreateScene("dialect");
    KQ7::SViewPort* viewport = window->CreateViewport(scene->CreateCamera("eye"), 0, 0, 0, 1, 1);
    // Has to come before the programs load, since their source files are looked up by name in this
    // group.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(KQ7_TEST_SHADERS, "FileSystem", "KQ7/Internal");
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    const struct {
      const char* name;
      const char* file;
      Ogre::GpuProgramType type;
    } sources[] = {{"KQ7Test/Quad_vp", "unified_quad_vp.glsl", Ogre::GPT_VERTEX_PROGRAM},
                   {"KQ7Test/Quad_fp", "unified_quad_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM},
                   {"KQ7Test/Samplers_fp", "unified_samplers_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM}};
    for (const auto& source : sources) {
      Ogre::HighLevelGpuProgramPtr program = programs.createProgram(source.name, "KQ7/Internal", "glsl", source.type);
      program->setSourceFile(source.file);
      program->load();
      EXPECT_FALSE(program->hasCompileError()) << source.file;
    }
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("KQ7Test/Quad", "KQ7/Internal");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setVertexProgram("KQ7Test/Quad_vp");
    pass->setFragmentProgram("KQ7Test/Quad_fp");
    // Lets the quad show whichever way its winding faces.
    pass->setCullingMode(Ogre::CULL_NONE);
    Ogre::ManualObject* quad = scene->GetOgreScenePointer()->createManualObject("quad");
    quad->begin("KQ7Test/Quad", Ogre::RenderOperation::OT_TRIANGLE_LIST, "KQ7/Internal");
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners) {
      quad->position(corner[0], corner[1], 0);
      // The four corners carry equal normals and coordinates, so interpolation leaves them
      // unchanged and the choice of pixel inside the quad does not matter.
      quad->normal(1, 0, 0);
      quad->textureCoord(0.25f, 0.75f);
    }
    quad->quad(0, 1, 2, 3);
    quad->end();
    // An infinite box keeps the quad from being culled, wherever the camera stands.
    quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    scene->GetOgreScenePointer()->getRootSceneNode()->attachObject(quad);
    for (int i = 0; i < 2; i++) root().Update();
    auto pixel = pixelAt(window, 32, 24);
    // The pixel is the normal's x, then u, then v: 1 gives 255, 0.25 * 255 = 63.75 rounds to 64,
    // and 0.75 * 255 = 191.25 rounds to 191.
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 64);
    EXPECT_EQ(pixel[2], 191);

    Ogre::TexturePtr red = plainTexture("KQ7Test/Red", Ogre::ColourValue::Red);
    Ogre::TexturePtr green = plainTexture("KQ7Test/Green", Ogre::ColourValue::Green);
    // Set before the constants below, because the parameters belong to the program in use.
    pass->setFragmentProgram("KQ7Test/Samplers_fp");
    // Units are numbered in order of creation: red becomes unit 0 and green unit 1.
    pass->createTextureUnitState()->setTexture(red);
    pass->createTextureUnitState()->setTexture(green);
    pass->getFragmentProgramParameters()->setNamedConstant("uTex", 0);
    pass->getFragmentProgramParameters()->setNamedConstant("uTex2", 1);
    for (int i = 0; i < 2; i++) root().Update();
    pixel = pixelAt(window, 32, 24);
    EXPECT_EQ(pixel[0], 0);
    // With both samplers on unit 0 just red texels would be read, which hold no green.
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);

    // The quad and the viewport go before the scene that owns the quad and the camera.
    scene->GetOgreScenePointer()->destroyManualObject(quad);
    window->DeleteViewport(viewport);
    root().DeleteScene(scene);
    Ogre::TextureManager::getSingleton().remove(red);
    Ogre::TextureManager::getSingleton().remove(green);
  });
}

}  // namespace
