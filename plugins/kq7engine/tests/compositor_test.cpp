// Script compositors on a viewport: the scheme they keep and the black replacements of a scheme of
// their own, which technique the scheme listener answers, the place in the chain, the tree by index
// and name, the engine material of a pass, moving between viewports, the chain removed with the
// last one, stereo output taking the switches, and two rendered checks (a scheme that shows only
// prepared materials, a grey-level effect that leaves the frame exactly as it was when removed).
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreRenderSystem.h>
#include <OgreTechnique.h>

#include <cstring>

#include "KQ7Compositor.h"
#include "KQ7Material.h"
#include "OgreBridge.h"
#include "stereo_fixture.h"

namespace {

using Mode = KQ7::StereoManager::StereoMode;
const std::string GROUP = "KQ7/Internal";
// The name of the default scheme of OGRE's shader generator, which the spellings of "default" are
// turned into.
const std::string SHADERGEN = "ShaderGeneratorDefaultScheme";

class CompositorTest : public StereoTest {
 protected:
  // A compositor of one technique: a clear target, a render-scene target (over the chain's input
  // unless `ownScene`) and a render-quad output drawing `material` (the chain's input when none).
  static Ogre::CompositorPtr define(const std::string& name, const std::string& material = "", bool ownScene = false) {
    // OGRE throws when a group already holds a resource of this name, so a test defines each name
    // once.
    Ogre::CompositorPtr compositor = Ogre::CompositorManager::getSingleton().create(name, GROUP);
    Ogre::CompositionTechnique* technique = compositor->createTechnique();
    // Width and height are left at zero, which OGRE takes as the size of the viewport the
    // compositor runs on.
    Ogre::CompositionTechnique::TextureDefinition* texture = technique->createTextureDefinition("scene");
    texture->formatList.push_back(Ogre::PF_BYTE_RGBA);
    Ogre::CompositionTargetPass* clear = technique->createTargetPass();
    clear->setOutputName("scene");
    // Target passes run in the order they are created, so the texture is cleared before the scene
    // is drawn into it.
    clear->createPass(Ogre::CompositionPass::PT_CLEAR);
    Ogre::CompositionTargetPass* scene = technique->createTargetPass();
    scene->setOutputName("scene");
    // With IM_NONE the texture holds just the cleared background and this pass's scene. A test of
    // a scheme's colours needs that, since the chain's input would bring the ordinary colours in
    // first.
    scene->setInputMode(ownScene ? Ogre::CompositionTargetPass::IM_NONE : Ogre::CompositionTargetPass::IM_PREVIOUS);
    scene->createPass(Ogre::CompositionPass::PT_RENDERSCENE);
    Ogre::CompositionTargetPass* output = technique->getOutputTargetPass();
    // Without a material the output repeats the chain's input, so such a compositor has a full
    // structure for the tests to examine while its own texture is never shown.
    output->setInputMode(material.empty() ? Ogre::CompositionTargetPass::IM_PREVIOUS : Ogre::CompositionTargetPass::IM_NONE);
    if (!material.empty()) {
      Ogre::CompositionPass* quad = output->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
      // The material is looked up now, not when the quad is drawn, so it has to be created before
      // define is called.
      quad->setMaterial(Ogre::MaterialManager::getSingleton().getByName(material, GROUP));
      quad->setInput(0, "scene");
    }
    return compositor;
  }
  // Names of the compositors on a viewport in chain order, without the engine's own. An empty
  // answer means either no chain or one that holds just the engine's.
  static std::vector<std::string> chain(KQ7::SViewPort* v) {
    std::vector<std::string> names;
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    // Asking first matters: getCompositorChain makes a chain where there is none, and the helper
    // would then change what the tests examine.
    if (!manager.hasCompositorChain(v->GetOgreViewPortPointer())) return names;
    for (Ogre::CompositorInstance* i : manager.getCompositorChain(v->GetOgreViewPortPointer())->getCompositorInstances()) {
      // Searching backwards from position 0 can match at the very start alone, so this is a prefix
      // test: "Bloom" is kept, a name beginning with "KQ7/Internal/" is left out.
      if (i->getCompositor()->getName().rfind("KQ7/Internal/", 0) != 0) names.push_back(i->getCompositor()->getName());
    }
    return names;
  }
  // Null stands both for a viewport without a chain and for a chain without this compositor.
  static Ogre::CompositorInstance* instanceOf(Ogre::Viewport* v, const std::string& name) {
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    return manager.hasCompositorChain(v) ? manager.getCompositorChain(v)->getCompositor(name) : nullptr;
  }
  static Ogre::MaterialPtr material(const std::string& name) {
    return Ogre::MaterialManager::getSingleton().getByName(name, GROUP);
  }
  // What the material manager's listeners answer for `m` in `scheme`.
  static Ogre::Technique* missing(const std::string& scheme, Ogre::Material* m) {
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // A copy, not a reference: setActiveScheme changes the manager's own string, and the old name
    // is needed to put the scheme back.
    const std::string active = materials.getActiveScheme();
    materials.setActiveScheme(scheme);
    // The manager asks its listeners in turn and takes the first technique offered, so the answer
    // may come from a listener other than the compositor under test.
    Ogre::Technique* answer = materials._arbitrateMissingTechniqueForActiveScheme(m, 0, nullptr);
    materials.setActiveScheme(active);
    return answer;
  }
  // A fragment program of the engine's dialect in "KQ7/Internal" and a quad material drawing it.
  static Ogre::MaterialPtr quadMaterial(const std::string& name, const std::string& body) {
    Ogre::GpuProgram* program = OgreBridge::CreateGpuProgram(name + "_fp", GROUP, "glsl", false);
    // The body is pasted into the main function and may use `scene` and `uv`. Sampler slot 0
    // matches the material's single texture unit and input 0 of the quad pass in define.
    program->setSource("#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>\nSAMPLER2D(scene, 0);\n"
                       "MAIN_PARAMETERS\nIN(vec2 uv, TEXCOORD0)\nMAIN_DECLARATION\n{\n" + body + "\n}\n");
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, GROUP);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    // The quad has to cover the target whatever depth values are already there.
    pass->setDepthCheckEnabled(false);
    pass->setVertexProgram("KQ7/Internal/Hdr/Quad_vp");
    pass->setFragmentProgram(name + "_fp");
    // The unit gets no texture here; the compositor binds its own through setInput. Clamping keeps
    // the filter from fetching texels of the opposite edge at the border.
    pass->createTextureUnitState()->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    m->load();
    return m;
  }
};

TEST_F(CompositorTest, SchemesNormaliseAndOnlyAnOwnSchemeMakesBlackMaterials) {
  onVm([&] {
    stage(160, 120);
    define("Bloom");
    // Asked of the render system because the name of its default scheme is not the same for each
    // of them.
    const std::string systemDefault = Ogre::Root::getSingleton().getRenderSystem()->_getDefaultViewportMaterialScheme();
    Ogre::MaterialPtr plain = Ogre::MaterialManager::getSingleton().create("CompositorTest/plain", GROUP);
    plain->load();
    // Four spellings of the default end as the shader generator's scheme, while the legacy name
    // and the empty one are kept as given. None of these six rows makes materials; "Glow" is the
    // row that does.
    const struct {
      std::string given, kept;
      bool black;
    } cases[] = {{"Default", SHADERGEN, false},   {"default", SHADERGEN, false}, {"DefaultScheme", SHADERGEN, false},
                 {systemDefault, SHADERGEN, false}, {"KQ7_LEGACY", "KQ7_LEGACY", false}, {"", "", false},
                 {"Glow", "Glow", true}};
    for (const auto& c : cases) {
      SCOPED_TRACE("scheme \"" + c.given + "\"");
      auto* compositor = new KQ7::SCompositor(viewport, "Bloom", c.given);
      EXPECT_EQ(compositor->GetScheme(), c.kept);
      EXPECT_TRUE(compositor->GetEnable());
      // The material name is built from the kept scheme, not the given one, so "Default" is looked
      // up under "Bloom/ShaderGeneratorDefaultScheme".
      EXPECT_EQ(static_cast<bool>(material("KQ7/Internal/mSchemeBlack/Bloom/" + c.kept)), c.black);
      EXPECT_EQ(static_cast<bool>(material("KQ7/Internal/mSchemeBlackTrans/Bloom/" + c.kept)), c.black);
      if (c.black) {
        EXPECT_EQ(missing("Glow", plain.get()), material("KQ7/Internal/mSchemeBlack/Bloom/Glow")->getTechnique(0));
        EXPECT_EQ(material("KQ7/Internal/mSchemeBlack/Bloom/Glow")->getGroup(), GROUP);
        // The materials are named after compositor and scheme, so a second compositor with the
        // same pair fails in its constructor. The new expression then frees the memory itself, and
        // the first compositor goes on working.
        EXPECT_EQ(EngineTest::errorText([&] { new KQ7::SCompositor(viewport, "Bloom", "Glow"); }),
                  "Resource with the name KQ7/Internal/mSchemeBlack/Bloom/Glow already exists.");
        // Off, the compositor answers for the scheme no more.
        compositor->SetEnable(false);
        // Compared with the black technique instead of null, because another listener may still
        // answer for the scheme.
        EXPECT_NE(missing("Glow", plain.get()), material("KQ7/Internal/mSchemeBlack/Bloom/Glow")->getTechnique(0));
        compositor->SetEnable(true);
      } else {
        // A null answer leaves the choice to the other listeners, so the default schemes are not
        // turned black.
        EXPECT_EQ(compositor->handleSchemeNotFound(0, c.kept, plain.get(), 0, nullptr), nullptr);
      }
      delete compositor;
      // The destructor must remove the materials it made, or the same compositor and scheme could
      // not be used again.
      EXPECT_FALSE(material("KQ7/Internal/mSchemeBlack/Bloom/" + c.kept));
      EXPECT_FALSE(material("KQ7/Internal/mSchemeBlackTrans/Bloom/" + c.kept));
      EXPECT_EQ(chain(viewport), std::vector<std::string>());
    }
  });
}

TEST_F(CompositorTest, TheListenerReplacesByTheFirstPassesDepthWriting) {
  onVm([&] {
    stage(160, 120);
    define("Bloom");
    KQ7::SCompositor compositor(viewport, "Bloom", "Glow");
    ASSERT_TRUE(material("KQ7/Internal/mSchemeBlack/Bloom/Glow"));
    ASSERT_TRUE(material("KQ7/Internal/mSchemeBlackTrans/Bloom/Glow"));
    Ogre::MaterialPtr opaque = Ogre::MaterialManager::getSingleton().create("CompositorTest/opaque", GROUP);
    Ogre::MaterialPtr see = Ogre::MaterialManager::getSingleton().create("CompositorTest/see", GROUP);
    // Depth writing of the first pass is the one property that separates this material from the
    // opaque one, so it alone decides which replacement is answered.
    see->getTechnique(0)->getPass(0)->setDepthWriteEnabled(false);
    Ogre::MaterialPtr empty = Ogre::MaterialManager::getSingleton().create("CompositorTest/empty", GROUP);
    // Without a first pass there is no depth setting to read; the opaque black is the expected
    // answer.
    empty->getTechnique(0)->removeAllPasses();
    for (const Ogre::MaterialPtr& m : {opaque, see, empty}) m->load();
    Ogre::Technique* black = material("KQ7/Internal/mSchemeBlack/Bloom/Glow")->getTechnique(0);
    Ogre::Technique* blackSee = material("KQ7/Internal/mSchemeBlackTrans/Bloom/Glow")->getTechnique(0);
    // Called on the compositor itself and not through the material manager, so no other listener
    // can supply the answer.
    EXPECT_EQ(compositor.handleSchemeNotFound(0, "Glow", opaque.get(), 0, nullptr), black);
    EXPECT_EQ(compositor.handleSchemeNotFound(0, "Glow", see.get(), 0, nullptr), blackSee);
    EXPECT_EQ(compositor.handleSchemeNotFound(0, "Glow", empty.get(), 0, nullptr), black);
    EXPECT_EQ(black->getSchemeName(), "Glow");
    // The fog override has to be on, otherwise the scene's fog could tint a material that must
    // stay black.
    EXPECT_FALSE(black->getPass(0)->getFogOverride() == false);
    EXPECT_TRUE(black->getPass(0)->getDepthWriteEnabled());
    EXPECT_FALSE(blackSee->getPass(0)->getDepthWriteEnabled());
    EXPECT_EQ(blackSee->getPass(0)->getAmbient(), Ogre::ColourValue::Black);
  });
}

TEST_F(CompositorTest, DoFGoesFirstOthersLastAndTheLastRemovedTakesTheChain) {
  onVm([&] {
    stage(160, 120);
    define("First");
    define("DoF");
    define("Last");
    KQ7::SCompositor* first = viewport->CreateCompositor("First", "");
    viewport->CreateCompositor("DoF", "");
    viewport->CreateCompositor("Last", "");
    // "DoF" was created second and still stands at the head, while the others keep the order of
    // their creation.
    EXPECT_EQ(chain(viewport), std::vector<std::string>({"DoF", "First", "Last"}));
    viewport->DeleteCompositor("DoF");
    viewport->DeleteCompositor("Last");
    EXPECT_EQ(chain(viewport), std::vector<std::string>({"First"}));
    frame();
    // The HDR and SSAO compositors stay in the chain; it goes when only the viewport's own are left
    // and those go too.
    const bool chainBefore = Ogre::CompositorManager::getSingleton().hasCompositorChain(viewport->GetOgreViewPortPointer());
    EXPECT_TRUE(chainBefore);
    // Deletion by pointer, where the two before went by name.
    viewport->DeleteCompositor(first);
    EXPECT_EQ(chain(viewport), std::vector<std::string>());
    // A compositor without viewport makes no chain and goes without one.
    Ogre::Viewport* own = window->GetOgreRenderWindowPointer()->addViewport(nullptr, 50, 0, 0, 0.5f, 0.5f);
    {
      // This viewport is made directly in OGRE, so no engine compositors sit on it, and the chain
      // must come and go with this single one.
      KQ7::SCompositor alone("First", "");
      alone.SetViewport(own);
      EXPECT_TRUE(Ogre::CompositorManager::getSingleton().hasCompositorChain(own));
      // The compositor leaves, and is destroyed at the end of the block, before its viewport is
      // removed by its Z order of 50.
      alone.SetViewport(nullptr);
      EXPECT_FALSE(Ogre::CompositorManager::getSingleton().hasCompositorChain(own));
    }
    window->GetOgreRenderWindowPointer()->removeViewport(50);
  });
}

TEST_F(CompositorTest, TheTreeIsFoundByIndexAndByDecimalName) {
  onVm([&] {
    stage(160, 120);
    // Made through the scene, so it has an engine material that a pass can answer. It must exist
    // before define looks it up.
    KQ7::SMaterial* wrapped = scene->CreateMaterial(GROUP, "CompositorTest/wrapped", false);
    Ogre::MaterialPtr foreign = Ogre::MaterialManager::getSingleton().create("CompositorTest/foreign", GROUP);
    // The key under which GetMaterial's answer is sought holds an int here, so a lookup that
    // trusted the key without checking the type would go wrong.
    foreign->getTechnique(0)->getUserObjectBindings().setUserAny("STechnique", Ogre::Any(42));
    define("Tree", "CompositorTest/wrapped");
    KQ7::SCompositor* tree = viewport->CreateCompositor("Tree", "");
    EXPECT_EQ(tree->GetNumCompositorTechniques(), 1u);
    EXPECT_EQ(tree->GetCompositorTechnique(1), nullptr);
    // Names are the indices written in decimal and must match exactly: "0" gives 0, while "first"
    // and, further down, "00" give -1.
    EXPECT_EQ(tree->GetCompositorTechniqueIndexByName("0"), 0);
    EXPECT_EQ(tree->GetCompositorTechniqueIndexByName("first"), -1);
    KQ7::SCompositorTechnique* technique = tree->GetCompositorTechnique(0);
    EXPECT_EQ(technique->GetName(), "0");
    EXPECT_EQ(technique->GetParentCompositor(), tree);
    // The clear target and the scene target; define creates no others besides the output.
    EXPECT_EQ(technique->GetNumCompositorTargets(), 2u);
    EXPECT_EQ(technique->GetCompositorTargetIndexByName("1"), 1);
    EXPECT_EQ(technique->GetCompositorTarget(2), nullptr);
    KQ7::SCompositorTarget* clear = technique->GetCompositorTarget(0);
    KQ7::SCompositorTarget* render = technique->GetCompositorTarget(1);
    EXPECT_EQ(clear->GetNumCompositorPasses(), 1u);
    EXPECT_EQ(clear->GetCompositorPass(1), nullptr);
    EXPECT_EQ(clear->GetCompositorPassIndexByName("00"), -1);
    EXPECT_EQ(clear->GetCompositorPass(0)->GetType(), Ogre::CompositionPass::PT_CLEAR);
    EXPECT_EQ(clear->GetCompositorPass(0)->GetMaterial(), nullptr);
    EXPECT_EQ(render->GetCompositorPass(0)->GetType(), Ogre::CompositionPass::PT_RENDERSCENE);
    EXPECT_EQ(render->GetCompositorPass(0)->GetMaterial(), nullptr);
    // The output target is not in the tree; a quad pass of a target answers its engine material.
    Ogre::CompositionTargetPass* extra =
        technique->GetOgreCompositionTechniquePointer()->getTargetPasses()[1];
    // Added after the tree was built, so the tree has no object for it and the test wraps it by
    // hand as pass 1, behind the render-scene pass.
    Ogre::CompositionPass* quad = extra->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
    quad->setMaterial(wrapped->getOgreMaterialPointer());
    KQ7::SCompositorPass quadPass(render, quad, 1);
    EXPECT_EQ(quadPass.GetMaterial(), wrapped);
    // The same wrapper is asked again after each change, which shows that GetMaterial reads the
    // pass anew and keeps no earlier answer.
    quad->setMaterial(foreign);
    EXPECT_EQ(quadPass.GetMaterial(), nullptr);
    quad->setMaterial(Ogre::MaterialManager::getSingleton().create("CompositorTest/bare", GROUP));
    // A material with no engine binding at all also gives null.
    EXPECT_EQ(quadPass.GetMaterial(), nullptr);
    // Takes the quad out again, leaving the target with its render-scene pass. The wrapper above
    // must not be asked after this.
    extra->removePass(1);
    // A name without OGRE compositor has no tree and still keeps its switch.
    KQ7::SCompositor* none = viewport->CreateCompositor("CompositorTest/none", "");
    EXPECT_EQ(none->GetNumCompositorTechniques(), 0u);
    EXPECT_EQ(none->GetCompositorTechnique(0), nullptr);
    none->SetEnable(true);
    EXPECT_TRUE(none->GetEnable());
  });
}

TEST_F(CompositorTest, MovingKeepsTheStateAcrossViewportsAndToNone) {
  onVm([&] {
    stage(160, 120);
    define("Move");
    // A second view from the same camera, in front of the first and covering its lower right
    // quarter.
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    // Both states are tried, since a move that simply switched the compositor on or off would pass
    // with one of them.
    for (bool on : {true, false}) {
      SCOPED_TRACE(on ? "enabled" : "disabled");
      KQ7::SCompositor* compositor = viewport->CreateCompositor("Move", "Glow");
      compositor->SetEnable(on);
      compositor->SetViewport(second->GetOgreViewPortPointer());
      EXPECT_EQ(compositor->GetEnable(), on);
      EXPECT_EQ(instanceOf(viewport->GetOgreViewPortPointer(), "Move"), nullptr);
      ASSERT_NE(instanceOf(second->GetOgreViewPortPointer(), "Move"), nullptr);
      // The compositor's own flag and the OGRE instance's are separate: the move makes a new
      // instance, which has to be given the state.
      EXPECT_EQ(instanceOf(second->GetOgreViewPortPointer(), "Move")->getEnabled(), on);
      compositor->SetViewport(nullptr);
      EXPECT_EQ(compositor->GetEnable(), on);
      EXPECT_EQ(instanceOf(second->GetOgreViewPortPointer(), "Move"), nullptr);
      EXPECT_EQ(compositor->GetOgreViewport(), nullptr);
      // The first viewport still owns the compositor although it has left that viewport's chain,
      // so deleting it there must work.
      viewport->DeleteCompositor(compositor);
    }
    // Made off a viewport, it joins one disabled.
    KQ7::SCompositor loose("Move", "");
    // One constructed on a viewport starts enabled, as the scheme test shows; this one starts
    // disabled, and joining a viewport does not change that.
    EXPECT_FALSE(loose.GetEnable());
    loose.SetViewport(second->GetOgreViewPortPointer());
    EXPECT_FALSE(loose.GetEnable());
    EXPECT_FALSE(instanceOf(second->GetOgreViewPortPointer(), "Move")->getEnabled());
    // Taken off before the viewport is deleted, because the compositor itself lives to the end of
    // the block.
    loose.SetViewport(nullptr);
    window->DeleteViewport(second);
  });
}

TEST_F(CompositorTest, AStereoViewportIsSwitchedOnItsEyesAndRebuiltWhenItsChainChanges) {
  onVm([&] {
    stage(160, 120);
    define("Eyes");
    viewport->RegisterStereoViewport();
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    KQ7::SCompositor* compositor = viewport->CreateCompositor("Eyes", "");
    EXPECT_TRUE(viewport->IsStereoViewportRegistered());
    // The stereo data names the viewport of each eye. The compositor is looked for on the left
    // eye's and, separately, on the original one.
    const KQ7::StereoManager::StereoViewportData* data =
        window->GetStereoManager().GetViewportData(viewport->GetOgreViewPortPointer());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(instanceOf(data->leftViewport, "Eyes"), nullptr);
    Ogre::CompositorInstance* own = instanceOf(viewport->GetOgreViewPortPointer(), "Eyes");
    ASSERT_NE(own, nullptr);
    // The state is recorded, not assumed: what counts is that the switch reaches the eye and
    // leaves this instance as it was.
    const bool ownBefore = own->getEnabled();
    compositor->SetEnable(false);
    EXPECT_FALSE(instanceOf(data->leftViewport, "Eyes")->getEnabled());
    EXPECT_EQ(own->getEnabled(), ownBefore);
    frame();
    viewport->DeleteCompositor(compositor);
    // Fetched again instead of using the earlier pointer, because removing the compositor rebuilds
    // the stereo viewport.
    data = window->GetStereoManager().GetViewportData(viewport->GetOgreViewPortPointer());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(instanceOf(data->leftViewport, "Eyes"), nullptr);
    window->SetStereoMode(Mode::NONE);
  });
}

TEST_F(CompositorTest, AnOwnSchemeShowsPreparedMaterialsAndHidesTheRestInBlack) {
  onVm([&] {
    stage(160, 120, false);
    // A replaced material and the empty background then both read as 0, 0, 0, so any other colour
    // comes from a material of the scheme.
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue::Black);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    // Three quads facing the camera: a glowing one left, a plain one in front of a glowing one right,
    // and one that writes no depth in front of a glowing one in the middle. The front ones are drawn
    // first, so that only depth decides what the back ones cover.
    Ogre::MaterialPtr glow = material("KQ7/Internal/DefaultColor")->clone("CompositorTest/glow", true, GROUP);
    // The new technique copies the first one's pass and differs in scheme and colour, so red
    // appears only if the "Glow" technique was chosen.
    Ogre::Technique* glowing = glow->createTechnique();
    *glowing->createPass() = *glow->getTechnique(0)->getPass(0);
    glowing->setSchemeName("Glow");
    glowing->getPass(0)->setAmbient(1, 0, 0);
    glow->load();
    Ogre::MaterialPtr plain = material("KQ7/Internal/DefaultColor")->clone("CompositorTest/plainGreen", true, GROUP);
    plain->getTechnique(0)->getPass(0)->setAmbient(0, 1, 0);
    // Cloned after the colour was set, so this one is green too: green in the frame would mean
    // that a material outside the scheme was drawn as itself.
    Ogre::MaterialPtr see = plain->clone("CompositorTest/noDepth", true, GROUP);
    see->getTechnique(0)->getPass(0)->setDepthWriteEnabled(false);
    const struct {
      const char* name;
      Ogre::MaterialPtr material;
      Ogre::Vector3 at;
    } quads[] = {{"left", glow, {-1.2f, 0, -4}},  {"rightBack", glow, {1.2f, 0, -5}},
                 {"rightFront", plain, {1.2f, 0, -4}}, {"middleBack", glow, {0, 0, -5}},
                 {"middleFront", see, {0, 0, -4}}};
    for (const auto& q : quads) {
      Ogre::Entity* entity = manager->createEntity(q.name, Ogre::SceneManager::PT_PLANE);
      entity->setMaterial(q.material);
      // The queue is chosen by the entity's name, so a new front quad needs "Front" in its name to
      // be drawn ahead of the main queue.
      if (std::string(q.name).find("Front") != std::string::npos) entity->setRenderQueueGroup(Ogre::RENDER_QUEUE_1);
      Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(q.at);
      // OGRE's prefab plane is 200 units wide, so it becomes 0.8 wide. With centres 1.2 apart,
      // neighbours at the same depth leave a gap of 0.4.
      node->setScale(Ogre::Vector3(0.004f));
      node->attachObject(entity);
    }
    // The shader hands the texture through unchanged, so the pixels read back are those the scheme
    // drew. It has to come before define, which looks the material up.
    quadMaterial("CompositorTest/copy", "gl_FragColor = texture2D(scene, uv);");
    define("Glow", "CompositorTest/copy", true);
    viewport->CreateCompositor("Glow", "Glow");
    const Frame f = shot("compositor_glow");
    auto expectPixel = [&](int x, int y, int r, int g, int b, const char* what) {
      SCOPED_TRACE(what);
      const unsigned char* p = f.at(x, y);
      EXPECT_NEAR(p[0], r, 2);
      EXPECT_NEAR(p[1], g, 2);
      EXPECT_NEAR(p[2], b, 2);
    };
    // In a frame 160 by 120 the three samples lie at x 32, 128 and 80 on row 60, one for each
    // group of quads.
    expectPixel(f.width / 2 - 48, f.height / 2, 255, 0, 0, "a material of the scheme shows");
    // The black front quad writes depth, so the red one behind it, drawn later, is rejected.
    expectPixel(f.width / 2 + 48, f.height / 2, 0, 0, 0, "another material is black and hides");
    // The front quad is drawn first without leaving depth, so the red one behind it is drawn over
    // it.
    expectPixel(f.width / 2, f.height / 2, 255, 0, 0, "a material writing no depth hides nothing");
    expectPixel(2, 2, 0, 0, 0, "the background");
  });
}

TEST_F(CompositorTest, AGreyLevelEffectAndItsRemovalGiveTheFrameBack) {
  onVm([&] {
    stage(160, 120);
    // Taken before the compositor exists; both comparisons below are made against this frame.
    const Frame before = shot("compositor_before_grey");
    quadMaterial("CompositorTest/grey",
                 "vec3 c = texture2D(scene, uv).rgb;\n"
                 "gl_FragColor = vec4(vec3(dot(c, vec3(0.299, 0.587, 0.114))), 1.0);");
    define("Grey", "CompositorTest/grey");
    KQ7::SCompositor* grey = viewport->CreateCompositor("Grey", "");
    const Frame grayFrame = shot("compositor_grey");
    size_t coloured = 0, changed = 0;
    for (int y = 0; y < before.height; y++) {
      for (int x = 0; x < before.width; x++) {
        const unsigned char* p = grayFrame.at(x, y);
        // The comparison adds 0 or 1 to the count. Equal weights in all three channels make a
        // pixel grey, for example pure red gives about 76 in each, and a difference of 2 is
        // allowed for rounding.
        coloured += std::abs(p[0] - p[1]) > 2 || std::abs(p[1] - p[2]) > 2;
        // Three bytes are compared, leaving out alpha, which the shader sets to 1 and which says
        // nothing about the colour.
        changed += std::memcmp(p, before.at(x, y), 3) != 0;
      }
    }
    EXPECT_EQ(coloured, 0u);
    // Without this check an already grey scene, or an effect that never ran on one, would pass the
    // test above.
    EXPECT_GT(changed, 1000u);
    viewport->DeleteCompositor(grey);
    const Frame after = shot("compositor_after_grey");
    // Compared byte for byte, alpha included and with no tolerance: anything the effect left
    // behind in the viewport's state would show.
    EXPECT_EQ(after.rgba, before.rgba);
  });
}

}  // namespace
