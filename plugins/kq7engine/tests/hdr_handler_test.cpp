// The HDR handler of viewports: one shared definition, logic and group for any number of viewports,
// each with its instance and listener; the definition's textures and passes; the switch, the
// instance holding no textures while off and staying in its place; a failed creation; the shared
// amounts reaching every listener; the bloom kernel's numbers; the chain going with the last
// instance; stereo output taking the switch; a new definition after a new root.
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreTechnique.h>

#include "KQ7HdrHandler.h"
#include "KQ7HdrLogic.h"
#include "OgreBridge.h"
#include "stereo_fixture.h"

namespace {

using H = KQ7::SHdrHandler;
using Mode = KQ7::StereoManager::StereoMode;
const std::string GROUP = "KQ7/Internal";
// Prefix of the texture names in the definition. The tests append a suffix to look up one texture,
// as in TEXTURE + "lum2", and search for the bare prefix to count the textures that exist.
const std::string TEXTURE = "KQ7/Internal/Hdr/Input/Texture/";

// Fixture for the HDR tests. Its helpers reach the handler, the listener and the shared definition
// behind a viewport, and build small materials whose shader constants can be read back after a
// listener has written them.
class HdrHandlerTest : public StereoTest {
 protected:
  // The three amounts are static members of the handler and so outlive a test. They are put back
  // here because a later test relies on them: the effect amount is expected to be 0.3 without
  // having been set.
  void TearDown() override {
    H::mBlurAmount = 0.2f;
    H::mEffectAmount = 0.3f;
    H::mGamma = 1.0f;
    StereoTest::TearDown();
  }
  static H& hdr(KQ7::SViewPort* v) { return *v->GetHDRhandler(); }
  // The shared logic finds the listener by compositor instance, so each viewport leads to its own.
  // The cast is unchecked and holds as long as the logic registers only SHdrListener objects; a
  // null result stays null, which the tests check before using it.
  static KQ7::SHdrListener* listenerOf(KQ7::SViewPort* v) {
    return static_cast<KQ7::SHdrListener*>(H::GetLogic()->GetListener(hdr(v).GetInstance()));
  }
  // Walks all compositor resources and adds one for each whose name is that of the HDR definition.
  // The result tells none (0) from one shared definition (1) and from one made per viewport (2 or
  // more).
  static size_t hdrCompositors() {
    size_t n = 0;
    for (const auto& entry : Ogre::CompositorManager::getSingleton().getResourceIterator()) {
      n += entry.second->getName() == H::COMPOSITOR;
    }
    return n;
  }
  // A copy of the tone-mapping material with a program declaring `uniforms` only.
  static Ogre::MaterialPtr toneMapping(const std::string& name, const std::string& uniforms, const std::string& use) {
    Ogre::GpuProgram* program = OgreBridge::CreateGpuProgram(name + "_fp", GROUP, "glsl", false);
    // The uniforms text is pasted into the OGRE_UNIFORMS block and the use text into the vec4 that
    // forms the output colour. Using each declared uniform there matters, since a GLSL compiler
    // may drop an unused one and its constant could then not be found.
    program->setSource("#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>\nOGRE_UNIFORMS(\n" + uniforms +
                       "\n)\nMAIN_PARAMETERS\nIN(vec2 uv, TEXCOORD0)\nMAIN_DECLARATION\n{\n    gl_FragColor = vec4(" + use +
                       ");\n}\n");
    // Cloning keeps the registered tone-mapping material unchanged; only the copy gets the new
    // fragment program.
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName("Ogre/Compositor/HDR/ToneMapping", GROUP)->clone(
        name, true, GROUP);
    m->getTechnique(0)->getPass(0)->setFragmentProgram(name + "_fp");
    // Loading the material loads its program too, which makes the named constants available to the
    // listener and to constant().
    m->load();
    return m;
  }
  // Reads back the first float of a named constant in the material's first pass. The false
  // argument stops Ogre from throwing on an unknown name, and -1 is returned instead, a value none
  // of the tests expects.
  static float constant(const Ogre::MaterialPtr& m, const std::string& name) {
    Ogre::GpuProgramParametersSharedPtr p = m->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    const Ogre::GpuConstantDefinition* d = p->_findNamedConstantDefinition(name, false);
    return d ? *p->getFloatPointer(d->physicalIndex) : -1.0f;
  }
};

TEST_F(HdrHandlerTest, TwoViewportsShareOneDefinitionAndLogicEachWithItsInstanceAndListener) {
  onVm([&] {
    stage(160, 120, false);
    // Z-order 1 places this viewport above the first, and the four fractions give it the lower
    // right quarter of the window.
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(H::IsCompositorCreated());
    EXPECT_EQ(hdrCompositors(), 1u);
    EXPECT_EQ(KQ7::SHdrLogic::Alive(), 1);
    ASSERT_TRUE(hdr(viewport).GetSupported());
    ASSERT_NE(hdr(viewport).GetInstance(), nullptr);
    ASSERT_NE(hdr(second).GetInstance(), nullptr);
    EXPECT_NE(hdr(viewport).GetInstance(), hdr(second).GetInstance());
    ASSERT_NE(listenerOf(viewport), nullptr);
    ASSERT_NE(listenerOf(second), nullptr);
    EXPECT_NE(listenerOf(viewport), listenerOf(second));
    // The definition: twelve floating-point textures, twelve target passes and the output.
    Ogre::CompositionTechnique* technique = hdr(viewport).GetInstance()->getTechnique();
    EXPECT_EQ(technique->getCompositorLogicName(), "KQ7/Internal/Hdr/Logic");
    ASSERT_EQ(technique->getTextureDefinitions().size(), 12u);
    for (Ogre::CompositionTechnique::TextureDefinition* d : technique->getTextureDefinitions()) {
      SCOPED_TRACE(d->name);
      ASSERT_EQ(d->formatList.size(), 1u);
      EXPECT_EQ(d->formatList[0], Ogre::PF_FLOAT32_RGB);
    }
    EXPECT_EQ(technique->getTextureDefinition(TEXTURE + "lum2")->width, 16u);
    // In Ogre a width of 0 means the texture takes its width from the viewport's target, unlike
    // the fixed 16 of lum2.
    EXPECT_EQ(technique->getTextureDefinition(TEXTURE + "Previous")->width, 0u);
    ASSERT_EQ(technique->getTargetPasses().size(), 12u);
    // Identifiers by target index. The first entry is only a placeholder, because target 0 has no
    // pass to ask; the zeros at 6 to 8 are real expectations, for passes that keep identifier 0.
    const Ogre::uint32 ids[] = {0, 994, 993, 992, 991, 990, 0, 0, 0, 800, 701, 700};
    for (size_t i = 0; i < 12; i++) {
      Ogre::CompositionTargetPass* target = technique->getTargetPasses()[i];
      EXPECT_FALSE(target->getShadowsEnabled());
      EXPECT_EQ(target->getPasses().size(), i == 0 ? 0u : 1u);
      if (i > 0) {
        EXPECT_EQ(target->getPass(0)->getIdentifier(), ids[i]) << i;
      }
    }
    // Target 0 needs no pass of its own: this input mode fills it with what the chain has rendered
    // before this compositor.
    EXPECT_EQ(technique->getTargetPasses()[0]->getInputMode(), Ogre::CompositionTargetPass::IM_PREVIOUS);
    EXPECT_TRUE(technique->getTargetPasses()[1]->getPass(0)->getAutomaticColour());
    EXPECT_EQ(technique->getTargetPasses()[7]->getPass(0)->getInput(1).name, TEXTURE + "adaptLastLum");
    // 1000 marks the final pass, the identifier on which the listener writes the amounts into the
    // material.
    EXPECT_EQ(technique->getOutputTargetPass()->getPass(0)->getIdentifier(), 1000u);
    EXPECT_EQ(technique->getOutputTargetPass()->getPass(0)->getInput(3).name, TEXTURE + "key");
    // The instance is the last of the chain, after SSAO's.
    Ogre::CompositorChain* chain = Ogre::CompositorManager::getSingleton().getCompositorChain(viewport->GetOgreViewPortPointer());
    EXPECT_EQ(chain->getCompositorInstances().back(), hdr(viewport).GetInstance());
    EXPECT_FALSE(hdr(viewport).GetInstance()->getEnabled());
    frame();
    // The first viewport still uses the definition, so removing the second must leave it
    // registered.
    window->DeleteViewport(second);
    EXPECT_EQ(hdrCompositors(), 1u);
  });
}

TEST_F(HdrHandlerTest, SwitchingTwiceChangesNothingAndTheLastInstanceTakesTheChain) {
  onVm([&] {
    stage(160, 120, false);
    viewport->SetHDREnable(true);
    viewport->SetHDREnable(true);
    EXPECT_TRUE(viewport->GetHDREnable());
    EXPECT_TRUE(hdr(viewport).GetInstance()->getEnabled());
    frame();
    viewport->SetHDREnable(false);
    EXPECT_FALSE(hdr(viewport).GetInstance()->getEnabled());
    // A viewport's deletion takes its chain with the last instance.
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    // The pointer is taken before the deletion and serves afterwards only as a lookup key for the
    // chain; it must not be dereferenced then.
    Ogre::Viewport* ogre = second->GetOgreViewPortPointer();
    EXPECT_TRUE(Ogre::CompositorManager::getSingleton().hasCompositorChain(ogre));
    window->DeleteViewport(second);
    EXPECT_FALSE(Ogre::CompositorManager::getSingleton().hasCompositorChain(ogre));
  });
}

TEST_F(HdrHandlerTest, SwitchedOffTheInstanceHoldsNoTexturesAndGetsThemBackInItsPlace) {
  onVm([&] {
    stage(160, 120, false);
    // Counts textures whose name contains the prefix anywhere, since Ogre builds the names of
    // instance textures around the name in the definition.
    auto textures = [] {
      size_t n = 0;
      for (const auto& entry : Ogre::TextureManager::getSingleton().getResourceIterator()) {
        n += entry.second->getName().find(TEXTURE) != std::string::npos;
      }
      return n;
    };
    Ogre::CompositorChain* chain = Ogre::CompositorManager::getSingleton().getCompositorChain(viewport->GetOgreViewPortPointer());
    // Both values are taken while HDR is still off. The texture count is a baseline, so the rounds
    // below check a difference of twelve, one per texture definition, and not an absolute number.
    const size_t place = chain->getCompositorPosition(H::COMPOSITOR), before = textures();
    // The second round shows that switching off leaves the instance able to build its textures
    // again, at the same position and with its listener still registered.
    for (int round = 0; round < 2; round++) {
      viewport->SetHDREnable(true);
      frame();
      EXPECT_EQ(textures(), before + 12) << round;
      viewport->SetHDREnable(false);
      frame();
      EXPECT_EQ(textures(), before) << round;
      EXPECT_FALSE(hdr(viewport).GetInstance()->getAlive()) << round;
      EXPECT_EQ(chain->getCompositorPosition(H::COMPOSITOR), place) << round;
      EXPECT_NE(listenerOf(viewport), nullptr) << round;
    }
    viewport->SetHDREnable(true);
    frame();
    EXPECT_TRUE(hdr(viewport).GetInstance()->getEnabled());
    EXPECT_NE(hdr(viewport).GetInstance()->getTextureInstance(TEXTURE + "lum0", 0), nullptr);
  });
}

TEST_F(HdrHandlerTest, AFailedCreationLeavesViewportsWithoutHdrAndNothingBehind) {
  onVm([&] {
    // The scene is built step by step here, because the material has to be removed before the
    // first viewport is created.
    window = makeRenderWindow(160, 120);
    // A material of the definition is missing.
    Ogre::MaterialManager::getSingleton().remove("Ogre/Compositor/HDR/AutoKey", GROUP);
    scene = root().CreateScene("hdr");
    camera = scene->CreateCamera("eye");
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    // The second viewport is checked too, so a failure met by the first must not leave a half-made
    // definition that the next would take for a usable one.
    for (KQ7::SViewPort* v : {viewport, second}) {
      EXPECT_FALSE(hdr(v).GetSupported());
      v->SetHDREnable(true);
      EXPECT_FALSE(v->GetHDREnable());
      EXPECT_EQ(hdr(v).GetInstance(), nullptr);
    }
    EXPECT_TRUE(logged("HDR resources could not be created: "));
    EXPECT_EQ(hdrCompositors(), 0u);
    EXPECT_EQ(KQ7::SHdrLogic::Alive(), 0);
    EXPECT_FALSE(Ogre::CompositorManager::getSingleton().hasCompositorLogic("KQ7/Internal/Hdr/Logic"));
    frame();
  });
}

TEST_F(HdrHandlerTest, TheBloomKernelHasItsNumbers) {
  onVm([&] {
    stage(160, 120, false);
    KQ7::SHdrListener* l = listenerOf(viewport);
    ASSERT_NE(l, nullptr);
    // The offsets below are whole steps of 1/128: sample 1 lies at 0.0078125, sample 7 at 7/128 =
    // 0.0546875 and sample 8 at -1/128.
    EXPECT_EQ(l->GetBloomSize(), 128);
    const float* w = l->GetSampleWeights();
    const float* h = l->GetHorizontalOffsets();
    const float* v = l->GetVerticalOffsets();
    // Each sample takes four floats, so sample i starts at i * 4. Sample 0 is the centre, 1 to 7
    // go one way and 8 to 14 mirror them. Horizontal offsets use the first float, vertical ones
    // the second.
    EXPECT_NEAR(h[1 * 4], 0.0078125, 1e-7);
    EXPECT_NEAR(h[7 * 4], 0.0546875, 1e-7);
    EXPECT_NEAR(h[8 * 4], -0.0078125, 1e-7);
    EXPECT_NEAR(v[8 * 4 + 1], -0.0078125, 1e-7);
    EXPECT_NEAR(v[7 * 4 + 1], 0.0546875, 1e-7);
    const struct {
      int sample;
      double weight;
    } weights[] = {{0, 0.07979}, {1, 0.09776}, {8, 0.09776}, {7, 0.03743}, {14, 0.03743}};
    // The weights fit a normal density of deviation 5, multiplied by 1.25 except at the centre.
    // The centre is 0.07979, sample 1 is 1.25 * 0.0797885 * exp(-1/50) = 0.09776 and sample 7 is
    // 1.25 * 0.0797885 * exp(-49/50) = 0.03743. That is why the centre weighs less than its
    // neighbours.
    for (const auto& c : weights) {
      for (int k = 0; k < 3; k++) EXPECT_NEAR(w[c.sample * 4 + k], c.weight, 1e-5) << c.sample;
      EXPECT_EQ(w[c.sample * 4 + 3], 1.0f);
    }
    for (int i = 0; i < 15; i++) {
      EXPECT_EQ(h[i * 4 + 1], 0.0f);
      EXPECT_EQ(v[i * 4], 0.0f);
      EXPECT_EQ(h[i * 4 + 2] + h[i * 4 + 3] + v[i * 4 + 2] + v[i * 4 + 3], 0.0f);
    }
  });
}

TEST_F(HdrHandlerTest, TheAmountsOfOneViewportReachEveryListenerAndOnlyDeclaredNames) {
  onVm([&] {
    stage(160, 120, false);
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    // Gamma is set through one viewport and blur through the other, yet both listeners must
    // deliver both values. The negative blur is expected to arrive unclamped.
    second->SetHDRGamma(2.2f);
    viewport->SetHDRBlurAmount(-3.0f);
    Ogre::MaterialPtr full = toneMapping("HdrHandlerTest/full", "uniform float blurAmount;\nuniform float effectAmount;\n"
                                         "uniform float gamma;", "blurAmount, effectAmount, gamma, 1.0");
    // This program declares neither blurAmount nor effectAmount, so the listener has to skip names
    // the material lacks.
    Ogre::MaterialPtr gammaOnly = toneMapping("HdrHandlerTest/gamma", "uniform float gamma;", "gamma");
    for (KQ7::SViewPort* v : {viewport, second}) {
      listenerOf(v)->notifyMaterialRender(1000, full);
      EXPECT_FLOAT_EQ(constant(full, "gamma"), 2.2f);
      EXPECT_FLOAT_EQ(constant(full, "blurAmount"), -3.0f);
      EXPECT_FLOAT_EQ(constant(full, "effectAmount"), 0.3f);
      listenerOf(v)->notifyMaterialRender(1000, gammaOnly);
      EXPECT_FLOAT_EQ(constant(gammaOnly, "gamma"), 2.2f);
    }
    // Other passes are not the final one.
    H::mGamma = 1.5f;
    listenerOf(viewport)->notifyMaterialRender(999, full);
    EXPECT_FLOAT_EQ(constant(full, "gamma"), 2.2f);
    window->DeleteViewport(second);
  });
}

TEST_F(HdrHandlerTest, AStereoViewportIsSwitchedOnItsEyes) {
  onVm([&] {
    stage(160, 120, false);
    viewport->RegisterStereoViewport();
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    const KQ7::StereoManager::StereoViewportData* data =
        window->GetStereoManager().GetViewportData(viewport->GetOgreViewPortPointer());
    ASSERT_NE(data, nullptr);
    viewport->SetHDREnable(true);
    // The viewport reports HDR as on although its own instance stays disabled; in stereo the
    // enabled instance sits in the chain of the eye's viewport.
    EXPECT_TRUE(viewport->GetHDREnable());
    EXPECT_FALSE(hdr(viewport).GetInstance()->getEnabled());
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    ASSERT_TRUE(manager.hasCompositorChain(data->leftViewport));
    ASSERT_NE(manager.getCompositorChain(data->leftViewport)->getCompositor(H::COMPOSITOR), nullptr);
    EXPECT_TRUE(manager.getCompositorChain(data->leftViewport)->getCompositor(H::COMPOSITOR)->getEnabled());
    frame();
    // Stereo is ended before the fixture's teardown. The data pointer obtained above is not used
    // past this point.
    window->SetStereoMode(Mode::NONE);
  });
}

TEST_F(HdrHandlerTest, AfterANewRootTheDefinitionIsMadeAgainAndTheFirstLogicIsGone) {
  onVm([&] { stage(160, 120, false); });
  EXPECT_EQ(KQ7::SHdrLogic::Alive(), 1);
  // The qualified call runs only the base teardown in the middle of the test, which takes the root
  // down. The fixture's own TearDown still runs at the end, against the engine booted below.
  onVm([&] { PluginTest::TearDown(); });
  // The created flag has to fall with the root. If it stayed set, the next viewport would take the
  // definition as present and not build it.
  EXPECT_FALSE(H::IsCompositorCreated());
  EXPECT_EQ(KQ7::SHdrLogic::Alive(), 0);
  bootEngine();
  onVm([&] {
    stage(160, 120, false);
    EXPECT_TRUE(H::IsCompositorCreated());
    EXPECT_EQ(KQ7::SHdrLogic::Alive(), 1);
    EXPECT_NE(listenerOf(viewport), nullptr);
    // Switching on and rendering a frame exercises the new definition and logic, beyond their mere
    // existence.
    viewport->SetHDREnable(true);
    frame();
  });
}

}  // namespace
