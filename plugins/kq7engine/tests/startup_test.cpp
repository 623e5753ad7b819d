// Renderer start-up through the first render window: groups, archives, shared parameters, default
// materials, the bone marker, the frame of the benchmark scene and the shader dialect.
#include "bench_scene.h"
#include "engine_fixture.h"
#include "KQ7ZELM.h"

namespace {

// Checks the renderer's start-up from outside, through the engine's root object, OGRE's singletons
// and the captured log. Each test hands its body to onVm and starts the renderer itself, either by
// making a render window or by calling InitRenderer with a null window, before it touches any OGRE
// manager. The first two tests compare the state these two ways leave behind. The last two load
// the same vertex shader file from different resource groups, once expecting a clean compile and a
// matching frame, once expecting a compile error.
class StartupTest : public EngineTest {};

TEST_F(StartupTest, TheFirstWindowSetsTheRendererUp) {
  onVm([&] {
    // A failed ASSERT returns from the lambda only, so whatever follows the onVm call would still
    // run.
    ASSERT_NE(KQ7::zelmRoot, nullptr) << log->text();
    EXPECT_TRUE(logged(" > OpenGL renderer selected")) << log->text();
    EXPECT_TRUE(logged("Rendering Stereo mode : Mono"));
    // Read before the window exists: together with the same check after makeRenderWindow it shows
    // that making the window is what initialises the renderer.
    EXPECT_FALSE(root().IsRenderInitialised());
    KQ7::SWindow* window = makeRenderWindow(160, 120);
    EXPECT_TRUE(logged("SWindow Creating X11 window")) << log->text();
    EXPECT_TRUE(root().IsRenderInitialised());
    EXPECT_EQ(root().GetPrimaryOgreWindow(), window->GetOgreRenderWindowPointer());
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // The flag is the expected global pool membership. Resources of a group outside the pool are
    // found only when that group is named, as the lookups in KQ7/Internal below do.
    const std::pair<const char*, bool> pools[] = {{"KQ7/Internal", false}, {"KQ7/Internal/DynResource", false},
                                                  {"KQ7/Internal/GlobalPool", true}, {"Hydrax", true},
                                                  {"SkyX", true}, {"KQ7/Internal/EntitySelector", true}};
    for (const auto& pool : pools) {
      ASSERT_TRUE(groups.resourceGroupExists(pool.first)) << pool.first;
      EXPECT_EQ(groups.isResourceGroupInGlobalPool(pool.first), pool.second) << pool.first;
    }
    EXPECT_TRUE(groups.resourceExists(Ogre::RGN_INTERNAL, "OgreUnifiedShader.h"));
    EXPECT_TRUE(groups.resourceExists(Ogre::RGN_INTERNAL, "FFPLib_Common.glsl"));
    EXPECT_TRUE(groups.resourceExists("KQ7/Internal", "bluehigh.ttf"));
    EXPECT_TRUE(logged(">>> Ogre Supported shader syntax glsl150")) << log->text();
    for (const char* name : {"BaseWhite", "BaseWhiteNoLighting"}) {
      Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_INTERNAL);
      ASSERT_TRUE(material) << name;
      EXPECT_TRUE(material->isLoaded()) << name;
      Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
      EXPECT_EQ(pass->getFragmentProgramName(), "KQ7/Internal/Default_fp");
      // Both materials share the fragment program and differ in the vertex program alone. The
      // std::string makes this a comparison of text, not of pointers.
      EXPECT_EQ(pass->getVertexProgramName(), std::string(name) == "BaseWhite" ? "KQ7/Internal/Default_vp"
                                                                               : "KQ7/Internal/Default_nolight_vp");
    }
    Ogre::MeshPtr bone = Ogre::MeshManager::getSingleton().getByName("KQ7/Bone/Helper/Mesh", "KQ7/Internal");
    ASSERT_TRUE(bone);
    EXPECT_TRUE(bone->isLoaded());
    EXPECT_EQ(bone->getNumSubMeshes(), 1);
    // The box of the marker's six vertices: its tip above, its long point below.
    EXPECT_EQ(bone->getBounds().getMinimum(), Ogre::Vector3(-0.1f, -1.0f, -0.1f));
    EXPECT_EQ(bone->getBounds().getMaximum(), Ogre::Vector3(0.1f, 0.1f, 0.1f));
    // The count is read from the shared vertex data, so the marker's geometry has to be stored
    // there and not in the sub-mesh.
    EXPECT_EQ(bone->sharedVertexData->vertexCount, 6u);
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("KQ7/Bone/Helper/Material", "KQ7/Internal"));
    const Ogre::GpuConstantDefinitionMap& camera = root().GetCameraParameters()->getConstantDefinitions().map;
    EXPECT_TRUE(camera.count("cameraProjection") && camera.count("cameraParams"));
    EXPECT_TRUE(root().GetSlicePlaneParameters()->getConstantDefinitions().map.count("slicePlane"));
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getActiveScheme(), "ShaderGeneratorDefaultScheme");
    // A second set-up only shows the primary window again.
    const size_t groupsBefore = groups.getResourceGroups().size();
    // With a primary window already present, the null argument must not lead to a dummy window:
    // the group count and the primary window stay as they were.
    root().InitRenderer(nullptr);
    EXPECT_EQ(groups.getResourceGroups().size(), groupsBefore);
    EXPECT_EQ(root().GetPrimaryOgreWindow(), window->GetOgreRenderWindowPointer());
  });
}

TEST_F(StartupTest, TheHiddenDummyWindowUnblocksTheSceneManagerFactories) {
  onVm([&] {
    // No window has been made in this test, so the primary window found next can only come from
    // this call.
    root().InitRenderer(nullptr);
    ASSERT_NE(root().GetPrimaryOgreWindow(), nullptr);
    EXPECT_EQ(root().GetPrimaryOgreWindow()->getName(), "OgreDummyWindow");
    EXPECT_TRUE(root().IsRenderInitialised());
    Ogre::SceneManager* octree = root().GetOgreRootPointer()->createSceneManager("OctreeSceneManager", "octree");
    EXPECT_NE(octree, nullptr);
    root().GetOgreRootPointer()->destroySceneManager(octree);
  });
}

// The benchmark's scene at 320 x 240 with a box drawn by the dialect's programs.
TEST_F(StartupTest, TheReferenceFrame) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(320, 240);
    Ogre::Root& ogre = *root().GetOgreRootPointer();
    BenchScene scene = buildBenchScene(ogre, *window->GetOgreRenderWindowPointer());
    // Beside the engine's programs, where their header is found.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(KQ7_TEST_SHADERS, "FileSystem", "KQ7/Internal");
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    Ogre::HighLevelGpuProgramPtr vp = programs.createProgram("KQ7Test/Box_vp", "KQ7/Internal", "glsl", Ogre::GPT_VERTEX_PROGRAM);
    vp->setSourceFile("unified_box_vp.glsl");
    Ogre::HighLevelGpuProgramPtr fp =
        programs.createProgram("KQ7Test/Box_fp", "KQ7/Internal", "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    fp->setSourceFile("unified_box_fp.glsl");
    // Loading here compiles both programs before the material refers to them, so a broken shader
    // shows up in the two checks below and not first as a wrong picture.
    vp->load();
    fp->load();
    EXPECT_FALSE(vp->hasCompileError());
    EXPECT_FALSE(fp->hasCompileError());
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("KQ7Test/Box", "KQ7/Internal");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setVertexProgram("KQ7Test/Box_vp");
    pass->setFragmentProgram("KQ7Test/Box_fp");
    // OGRE refills this matrix for each object it draws, whereas the tint below is set once and
    // stays.
    pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                             Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
    pass->getVertexProgramParameters()->setNamedConstant("tint", Ogre::Vector4(0.45f, 0.1f, 0.05f, 1.0f));
    Ogre::ManualObject* box = scene.scene->createManualObject("box");
    box->begin("KQ7Test/Box", Ogre::RenderOperation::OT_TRIANGLE_LIST, "KQ7/Internal");
    // Half the side: the square is 1.2 wide and, with its node at (0.9, 0.3, 0), spans x from 0.3
    // to 1.5 and y from -0.3 to 0.9 at z = 1.
    const float h = 0.6f;
    box->position(-h, -h, 1);
    box->position(h, -h, 1);
    box->position(h, h, 1);
    box->position(-h, h, 1);
    // Becomes the triangles 0, 1, 2 and 2, 3, 0, counter-clockwise seen from +Z, which OGRE's
    // default culling keeps for a viewer on that side.
    box->quad(0, 1, 2, 3);
    box->end();
    scene.scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0.9f, 0.3f, 0))->attachObject(box);
    for (int i = 0; i < 3; i++) root().Update();
    const auto background = pixelAt(window, 2, 2);
    // Red 0.2 of 255 is exactly 51 and blue 0.4 is exactly 102, so these two channels need no
    // tolerance.
    EXPECT_EQ(background[0], 51);
    // The green of the clear colour, 0.3 of 255, lies halfway between 76 and 77: Mesa's software
    // renderer takes 76 in the x86-64 build and 77 in the i386 one.
    EXPECT_NEAR(background[1], 76.5, 0.5);
    EXPECT_EQ(background[2], 102);
    EXPECT_TRUE(frameMatches(window, "e01_reference"));
    // The box belongs to the scene manager, so it has to go while that still exists.
    scene.scene->destroyManualObject(box);
    destroyBenchScene(ogre, *window->GetOgreRenderWindowPointer(), scene);
  });
}

// The dialect needs the engine's header: against the one OGRE ships the same text fails.
TEST_F(StartupTest, TheDialectFailsAgainstOgresOwnHeader) {
  onVm([&] {
    makeRenderWindow(64, 48);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Kept out of the global pool, this group's files and programs stay apart from those of
    // KQ7/Internal.
    groups.createResourceGroup("KQ7Debian", false);
    groups.addResourceLocation(OGRE_MEDIA_DIR "/ShadowVolume", "FileSystem", "KQ7Debian");
    groups.addResourceLocation(KQ7_TEST_SHADERS, "FileSystem", "KQ7Debian");
    groups.initialiseResourceGroup("KQ7Debian");
    Ogre::HighLevelGpuProgramPtr vp = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
        "KQ7Debian/Box_vp", "KQ7Debian", "glsl", Ogre::GPT_VERTEX_PROGRAM);
    vp->setSourceFile("unified_box_vp.glsl");
    // The load may throw or merely record the failure. Either is accepted, as the verdict rests on
    // the error flag read afterwards.
    try {
      vp->load();
    } catch (const Ogre::Exception&) {
    }
    EXPECT_TRUE(vp->hasCompileError());
  });
}

}  // namespace
