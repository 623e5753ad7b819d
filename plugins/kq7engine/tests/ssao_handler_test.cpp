// The ambient-occlusion handler of a viewport: which compositors of its chain are on for each
// selection, the order of the switches off, one creation shared by viewports, stereo output taking
// the switches, a creation that fails in part or in whole, the programs compiling, the G-buffer's
// size, the scheme listener's choice for each kind of material (a widget's among them), the technique
// parameters with their refusals, and viewports coming and going.
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreGpuProgramManager.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreTechnique.h>

#include <set>

#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7SsaoHandler.h"
#include "KQ7SsaoPrograms.h"
#include "stereo_fixture.h"
#include "test_widget.h"

namespace {

using H = KQ7::SSsaoHandler;
using Mode = KQ7::StereoManager::StereoMode;
// Compositors, their materials, the G-buffer's texture and its material scheme are all named from
// this prefix. Some programs sit directly under KQ7/Internal instead, which is why internalCounts
// cannot filter on the prefix alone.
const std::string PREFIX = "KQ7/Internal/Ssao/";
const std::string GROUP = "KQ7/Internal";

// Builds on the stereo fixture's window, scene, camera and viewport, and adds ways to look at
// compositor chains and resource counts from outside the handler.
class SsaoHandlerTest : public StereoTest {
 protected:
  void TearDown() override {
    // The switch hook belongs to the handler class and not to one handler, so it would outlast the
    // test. The lambda installed in OffSwitchesEveryCompositorOffInItsOrder holds a reference to a
    // local vector, so the hook has to be gone before the base class tears its objects down.
    H::SetChainSwitch(nullptr);
    StereoTest::TearDown();
  }
  // Null stands for the fixture's own viewport. The handler pointer is dereferenced without a
  // check, so the viewport must already have been created.
  H& ssao(KQ7::SViewPort* v = nullptr) { return *(v ? v : viewport)->GetSSAOhandler(); }
  // The SSAO compositors that are on in the viewport's own chain, without the common prefix.
  static std::set<std::string> on(KQ7::SViewPort* v) {
    std::set<std::string> names;
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    // The check comes first because OGRE's getCompositorChain makes a chain for a viewport that
    // has none, and looking would then change what is being tested. No chain gives an empty set.
    if (!manager.hasCompositorChain(v->GetOgreViewPortPointer())) return names;
    for (Ogre::CompositorInstance* instance : manager.getCompositorChain(v->GetOgreViewPortPointer())->getCompositorInstances()) {
      const std::string& name = instance->getCompositor()->getName();
      // The prefix is 18 characters long, so KQ7/Internal/Ssao/Filter/Box is reported as
      // Filter/Box. Compositors of other effects are left out even when they are on.
      if (instance->getEnabled() && name.compare(0, PREFIX.size(), PREFIX) == 0) names.insert(name.substr(PREFIX.size()));
    }
    return names;
  }
  // How many of the chain's compositors are SSAO's (the HDR compositor follows them).
  static size_t inChain(KQ7::SViewPort* v) {
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    if (!manager.hasCompositorChain(v->GetOgreViewPortPointer())) return 0;
    size_t n = 0;
    for (Ogre::CompositorInstance* instance : manager.getCompositorChain(v->GetOgreViewPortPointer())->getCompositorInstances()) {
      // The comparison adds 0 or 1. Instances count whether they are enabled or not, so this tells
      // what was put in the chain, while on() tells what is switched on.
      n += instance->getCompositor()->getName().compare(0, PREFIX.size(), PREFIX) == 0;
    }
    return n;
  }
  // How many programs, materials and compositors "KQ7/Internal" holds (of SSAO's own only, when
  // `own` is set).
  static std::array<size_t, 3> internalCounts(bool own = false) {
    // The order is programs, materials, compositors, matching the managers below. Tests compare
    // whole arrays, so a leak in one kind is not hidden by a loss in another.
    std::array<size_t, 3> counts{0, 0, 0};
    Ogre::ResourceManager* managers[] = {Ogre::HighLevelGpuProgramManager::getSingletonPtr(),
                                         Ogre::MaterialManager::getSingletonPtr(),
                                         Ogre::CompositorManager::getSingletonPtr()};
    for (int i = 0; i < 3; i++) {
      for (const auto& entry : managers[i]->getResourceIterator()) {
        const std::string& name = entry.second->getName();
        // The first letter of the second text is left out on purpose of matching both spellings in
        // use: NormalPositionGenerator_VP and normalPositionAlphaRejectionGenerator_VP.
        const bool ssao = name.find("Ssao") != std::string::npos || name.find("ormalPosition") != std::string::npos;
        counts[i] += entry.second->getGroup() == GROUP && (ssao || !own);
      }
    }
    return counts;
  }
  // The window first, then `before`, then the scene and the viewport (whose handler makes the
  // shared resources).
  void stageAfter(const std::function<void()>& before) {
    window = makeRenderWindow(320, 240);
    // This has to run before CreateViewport. Once the handler has made its resources the names are
    // taken, and occupying one would itself fail instead of making the handler fail.
    before();
    scene = root().CreateScene("stereo");
    camera = scene->CreateCamera("eye");
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
  }
  // Makes a resource of a generated name first, so that the creation meets "already exists".
  static void occupy(const std::string& compositor) {
    Ogre::CompositorManager::getSingleton().create(compositor, GROUP);
  }
  // Folds an exception's description and source into one text, so that a single comparison covers
  // both. When nothing is thrown the fixed answer matches none of the expected texts and the test
  // fails with a readable difference. Exceptions of other types pass through.
  static std::string refusal(const std::function<void()>& f) {
    try {
      f();
    } catch (const KQ7::SException& e) {
      return e.GetDescription() + " @ " + e.GetSource();
    }
    return "no exception";
  }
};

// Each case starts from the default selection with the effect on, changes it through the setters
// and compares the complete set of enabled compositors. A compositor left on by mistake therefore
// fails a case just as a missing one does.
TEST_F(SsaoHandlerTest, TheSelectionDecidesWhichCompositorsAreOn) {
  using S = std::set<std::string>;
  struct Case {
    const char* what;
    std::function<void(H&)> select;
    S expected;
  };
  // What the default selection of Crytek and box filter switches on: three of the fourteen
  // compositors in the chain.
  const S crytekBox = {"Input", "Method/Crytek", "Filter/Box"};
  const Case cases[] = {
      {"the defaults", [](H&) {}, crytekBox},
      {"hemispheric", [](H& h) { h.SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC); },
       {"Input", "GBuffer/NormalPosition", "Method/Hemispheric", "Filter/Box"}},
      {"box smart with crytek", [](H& h) { h.SetFilter(H::SSAO_FILTER_BOX_SMART); },
       {"Input", "Method/Crytek", "Filter/BoxSmart"}},
      {"box smart moving to layout 2",
       [](H& h) {
         // The filter is chosen first, while Crytek is current, so BoxSmart is on when the
         // technique changes. The change must swap it for BoxSmart2, although the filter selection
         // itself stays the same.
         h.SetFilter(H::SSAO_FILTER_BOX_SMART);
         h.SetTechnique(H::SSAO_TECHNIQUE_CREASE_SHADING);
       },
       {"Input", "GBuffer/NormalPosition", "Method/CreaseShading", "Filter/BoxSmart2"}},
      {"depth with crytek", [](H& h) { h.SetDebugMode(H::SSAO_DEBUG_MODE_DEPTH); },
       {"Input", "Method/Crytek", "Filter/Box", "Output/Debug/Depth"}},
      {"depth moving to layout 2",
       [](H& h) {
         // The depth view has a second variant as well: Depth must go off and Depth2 come on when
         // the technique changes, while the plain box filter stays as it is.
         h.SetDebugMode(H::SSAO_DEBUG_MODE_DEPTH);
         h.SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC);
       },
       {"Input", "GBuffer/NormalPosition", "Method/Hemispheric", "Filter/Box", "Output/Debug/Depth2"}},
      {"back to crytek from layout 2",
       [](H& h) {
         // Going back must also switch off the G-buffer compositor that the hemispheric technique
         // brought in, otherwise it would remain in the set.
         h.SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC);
         h.SetTechnique(H::SSAO_TECHNIQUE_CRYTEK);
       },
       crytekBox},
      {"no technique after layout 2",
       [](H& h) {
         // Without a technique both the method and the G-buffer go off, but the input and the
         // chosen filter stay on.
         h.SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC);
         h.SetTechnique(H::SSAO_TECHNIQUE_NONE);
       },
       {"Input", "Filter/Box"}},
      {"no technique, no filter",
       [](H& h) {
         // Output/Merging comes on when there is no filter. With a box filter, as in the other
         // cases, it is off.
         h.SetFilter(H::SSAO_FILTER_NONE);
         h.SetTechnique(H::SSAO_TECHNIQUE_NONE);
       },
       {"Input", "Output/Merging"}},
      {"values past the largest change nothing",
       [](H& h) {
         // The casts produce numbers that belong to no selection. The setters have to leave both
         // the chain and the stored choice usable, so the default set is expected again.
         h.SetTechnique(static_cast<H::SsaoTechnique>(3));
         h.SetFilter(static_cast<H::SsaoFilter>(3));
         h.SetDebugMode(static_cast<H::SsaoDebugMode>(5));
       },
       crytekBox},
      {"the other debug views",
       [](H& h) {
         // The second view replaces the first, so Normal is missing from the expected set. Neither
         // view brings in the G-buffer compositor while Crytek is the technique.
         h.SetDebugMode(H::SSAO_DEBUG_MODE_NORMAL);
         h.SetDebugMode(H::SSAO_DEBUG_MODE_POSITION);
       },
       {"Input", "Method/Crytek", "Filter/Box", "Output/Debug/Position"}},
  };
  onVm([&] {
    stage(320, 240, false);
    H& h = ssao();
    EXPECT_TRUE(h.GetSupported());
    EXPECT_EQ(h.GetTechnique(), H::SSAO_TECHNIQUE_CRYTEK);
    EXPECT_EQ(h.GetFilter(), H::SSAO_FILTER_BOX);
    EXPECT_EQ(h.GetDebugMode(), H::SSAO_DEBUG_MODE_NONE);
    EXPECT_FALSE(h.GetEnable());
    // All fourteen compositors are put in the chain when the viewport is created, and all are off.
    // Selecting later changes which are enabled, not which are present.
    EXPECT_EQ(inChain(viewport), 14u);
    EXPECT_EQ(on(viewport), S());
    for (const Case& c : cases) {
      // Switching on comes before the selection, so that the setters act on a live chain. Changes
      // made while the effect is off are tested after the loop.
      viewport->SetSSAOEnable(true);
      c.select(h);
      EXPECT_EQ(on(viewport), c.expected) << c.what;
      // Drawing a frame makes OGRE compile and render the chain with this selection, so a
      // combination that can be switched on but not drawn shows up too.
      frame();
      viewport->SetSSAOEnable(false);
      EXPECT_EQ(on(viewport), S()) << c.what;
      // Back to the defaults for the next case; while off the setters only store.
      h.SetTechnique(H::SSAO_TECHNIQUE_CRYTEK);
      h.SetFilter(H::SSAO_FILTER_BOX);
      h.SetDebugMode(H::SSAO_DEBUG_MODE_NONE);
      EXPECT_EQ(on(viewport), S()) << c.what;
    }
    // Stored while off, applied in one go.
    h.SetTechnique(H::SSAO_TECHNIQUE_CREASE_SHADING);
    h.SetFilter(H::SSAO_FILTER_NONE);
    h.SetDebugMode(H::SSAO_DEBUG_MODE_NORMAL);
    EXPECT_EQ(on(viewport), S());
    // Enabling has to bring the three stored choices together: the G-buffer for crease shading,
    // merging because there is no filter, and the normal view on top.
    viewport->SetSSAOEnable(true);
    EXPECT_EQ(on(viewport), S({"Input", "GBuffer/NormalPosition", "Method/CreaseShading", "Output/Merging",
                               "Output/Debug/Normal"}));
  });
}

// Records the names passed to the switch hook while the effect goes off, since the final state of
// the chain would not reveal the order.
TEST_F(SsaoHandlerTest, OffSwitchesEveryCompositorOffInItsOrder) {
  onVm([&] {
    stage(320, 240, false);
    viewport->SetSSAOEnable(true);
    std::vector<std::string> switched;
    // The vector is captured by reference and must outlive the hook. The hook is installed after
    // the effect was switched on, so the list starts with the switching off.
    H::SetChainSwitch([&](Ogre::Viewport*, const std::string& name, bool state) {
      // The prefix is cut off without a check, which relies on each name passed here beginning
      // with it.
      if (!state) switched.push_back(name.substr(PREFIX.size()));
    });
    viewport->SetSSAOEnable(false);
    // All fourteen names are expected although the default selection had three of them on:
    // switching off does not depend on what is thought to be on. The order runs from the output
    // stages back to Input, which goes last.
    EXPECT_EQ(switched, std::vector<std::string>({"Output/Merging", "Output/Debug/Position", "Output/Debug/Normal",
                                                  "Output/Debug/Depth2", "Output/Debug/Depth", "Output/Debug",
                                                  "Filter/BoxSmart2", "Filter/BoxSmart", "Filter/Box",
                                                  "Method/CreaseShading", "Method/Hemispheric", "Method/Crytek",
                                                  "GBuffer/NormalPosition", "Input"}));
  });
}

TEST_F(SsaoHandlerTest, ViewportsShareOneCreationAndStereoOutputTakesTheSwitches) {
  onVm([&] {
    stage(320, 240, false);
    // The first viewport has already made the shared resources by now, so these counts are the
    // level that a second viewport must not raise.
    const std::array<size_t, 3> counts = internalCounts();
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(internalCounts(), counts);
    second->SetSSAOEnable(true);
    EXPECT_EQ(on(viewport), std::set<std::string>());
    // The three are the default selection. Switching the second viewport on must leave the chain
    // of the first one untouched, although both use the same compositor definitions.
    EXPECT_EQ(on(second).size(), 3u);
    // A viewport that a stereo mode shows is switched on its eyes, not on its own chain.
    viewport->RegisterStereoViewport();
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    viewport->SetSSAOEnable(true);
    // The handler remembers that it is on even though its own chain shows nothing enabled, so
    // GetEnable cannot be checked against on() while a stereo mode shows the viewport.
    EXPECT_TRUE(ssao().GetEnable());
    EXPECT_EQ(on(viewport), std::set<std::string>());
    frame();
    window->SetStereoMode(Mode::NONE);
    window->DeleteViewport(second);
  });
}

// Makes the creation fail halfway through the block for layout 2, and expects the effect to remain
// usable with Crytek.
TEST_F(SsaoHandlerTest, WithoutLayoutTwoTheMethodsOfLayoutTwoFallBackToCrytek) {
  onVm([&] {
    // The normal debug view is generated inside the layout-2 block, after the G-buffer.
    stageAfter([] { occupy(PREFIX + "Output/Debug/Normal"); });
    // Both viewports exist before the first pass of the loop. The second was created after the
    // failure, so it must arrive at the same reduced state as the viewport that met it.
    for (KQ7::SViewPort* v : {viewport, window->CreateViewport(camera, 1, 0, 0, 0.5f, 0.5f)}) {
      H& h = ssao(v);
      EXPECT_TRUE(h.GetSupported());
      EXPECT_FALSE(h.GetGBufferAvailable());
      // Seven compositors are in the chain instead of the fourteen of a full creation.
      EXPECT_EQ(inChain(v), 7u);
      v->SetSSAOEnable(true);
      h.SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC);
      // The setter does not refuse the technique but settles on Crytek, and the getter reports
      // what is really used and not what was asked for.
      EXPECT_EQ(h.GetTechnique(), H::SSAO_TECHNIQUE_CRYTEK);
      EXPECT_EQ(on(v), std::set<std::string>({"Input", "Method/Crytek", "Filter/Box"}));
      // Parameters of a method that could not be made are refused as if the technique did not
      // exist. The fallback to Crytek applies to the selection, not to parameter calls.
      EXPECT_EQ(refusal([&] { h.SetTechniqueParameterValue(H::SSAO_TECHNIQUE_HEMISPHERIC, "cSampleLengthExponent", 1); }),
                "No such SSAO technique, cannot set parameters! @ SSsaoHandler::SeTechniqueParameterValue");
    }
    // What the block made before the failure is gone again.
    EXPECT_FALSE(Ogre::CompositorManager::getSingleton().getByName(PREFIX + "GBuffer/NormalPosition", GROUP));
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName(PREFIX + "Method/Hemispheric/Material", GROUP));
    frame();
  });
}

// Here the occupied name belongs to a compositor the effect cannot do without, so the whole
// creation is given up and not just the block for layout 2.
TEST_F(SsaoHandlerTest, AFailedCreationLeavesViewportsWithoutSsao) {
  onVm([&] {
    std::array<size_t, 3> before{};
    stageAfter([&] {
      occupy(PREFIX + "Output/Merging");
      // Counted after the name was occupied, so the occupying compositor is part of the level to
      // return to. The count is limited to SSAO's own names because creating a viewport may add
      // other resources to the same group.
      before = internalCounts(true);
    });
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0, 0, 0.5f, 0.5f);
    for (KQ7::SViewPort* v : {viewport, second}) {
      EXPECT_FALSE(ssao(v).GetSupported());
      EXPECT_EQ(inChain(v), 0u);
      // Enabling is accepted without an exception but has no effect, as the getter shows on the
      // next line.
      v->SetSSAOEnable(true);
      EXPECT_FALSE(ssao(v).GetEnable());
      // The technique and the parameter name are valid ones, so the refusal shows that support is
      // checked before anything about the parameter itself.
      EXPECT_EQ(refusal([&] { ssao(v).SetTechniqueParameterValue(H::SSAO_TECHNIQUE_CRYTEK, "cEdgeHighlight", 0.1f); }),
                "SSAO technique, not supported by the graphic card! @ SSsaoHandler::SeTechniqueParameterValue");
    }
    EXPECT_TRUE(logged("SSAO resources could not be created: "));
    // Nothing is left of the attempt.
    EXPECT_EQ(internalCounts(true), before);
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName(PREFIX + "Method/Crytek/Material", GROUP));
    frame();
  });
}

// How many textures OGRE holds whose names hold `part`: those of compositor instances, named after
// their definitions.
size_t texturesNamed(const std::string& part) {
  size_t n = 0;
  for (const auto& entry : Ogre::TextureManager::getSingleton().getResourceIterator()) {
    // The text may stand anywhere in the name, because OGRE builds the names of instance textures
    // around the name from the definition.
    n += entry.second->getName().find(part) != std::string::npos;
  }
  return n;
}

// Compositors never switched on hold no textures, also after the viewport changed size (OGRE 1.12
// makes a resized chain's textures for every instance), and the effect's textures come when it is
// switched on, at the size of the viewport then and after. HDR, killed when switched off, is left
// without textures by later resizes.
TEST_F(SsaoHandlerTest, EffectsHoldTexturesOnlyOnceSwitchedOnAlsoAcrossResizes) {
  onVm([&] {
    stage(320, 240, false);
    // Shrinking and growing again gives the chain two resizes before any effect was ever on. Each
    // is followed by a frame, in which OGRE would bring the chain up to date.
    viewport->SetPositionAndSize(0, 0, 0.5f, 0.5f);
    frame();
    viewport->SetPositionAndSize(0, 0, 1, 1);
    frame();
    EXPECT_EQ(texturesNamed("/Internal/Ssao/"), 0u);
    EXPECT_EQ(texturesNamed("/Internal/Hdr/"), 0u);

    viewport->SetSSAOEnable(true);
    ssao().SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC);
    frame();
    EXPECT_GT(texturesNamed("/Internal/Ssao/"), 0u);
    EXPECT_EQ(texturesNamed("/Internal/Hdr/"), 0u);
    viewport->SetPositionAndSize(0, 0, 0.5f, 0.5f);
    frame();
    // The instance is asked for its texture after the resize and the frame, since a resize
    // replaces the textures and a pointer taken earlier would show the old size.
    Ogre::CompositorInstance* gbuffer = Ogre::CompositorManager::getSingleton()
                                            .getCompositorChain(viewport->GetOgreViewPortPointer())
                                            ->getCompositor(PREFIX + "GBuffer/NormalPosition");
    ASSERT_NE(gbuffer, nullptr);
    Ogre::TexturePtr surface = gbuffer->getTextureInstance(PREFIX + "GBuffer/NormalPosition/Texture", 0);
    ASSERT_TRUE(surface);
    // Half of the 320 by 240 window is 160 by 120, and three quarters of that is 120 by 90.
    EXPECT_EQ(surface->getWidth(), 120u);
    EXPECT_EQ(surface->getHeight(), 90u);

    viewport->SetHDREnable(true);
    frame();
    EXPECT_GT(texturesNamed("/Internal/Hdr/"), 0u);
    viewport->SetHDREnable(false);
    // HDR has held textures once and is off now, so this resize tests that they do not come back.
    // SSAO is still on, which is why just the HDR names are counted afterwards.
    viewport->SetPositionAndSize(0, 0, 1, 1);
    frame();
    EXPECT_EQ(texturesNamed("/Internal/Hdr/"), 0u);
    viewport->SetSSAOEnable(false);
  });
}

TEST_F(SsaoHandlerTest, ProgramsCompileAndTheGBufferIsThreeQuartersOfTheViewport) {
  onVm([&] {
    stage(800, 600, false);
    Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
    std::vector<std::string> names = {"KQ7/Internal/Ssao/RenderQuad_VP", "KQ7/Internal/NormalPositionGenerator_VP",
                                      "KQ7/Internal/normalPositionAlphaRejectionGenerator_VP"};
    for (const KQ7::SsaoProgramRow& row : KQ7::SsaoPrograms()) names.push_back(row.program);
    // Three vertex programs are named above and the table supplies fourteen more. A row added to
    // or removed from the table needs this number changed.
    EXPECT_EQ(names.size(), 17u);
    for (const std::string& name : names) {
      Ogre::GpuProgramPtr program = programs.getByName(name, GROUP);
      // A missing program ends the test body here, because the checks below would go through a
      // null pointer.
      ASSERT_TRUE(program) << name;
      EXPECT_TRUE(program->isLoaded()) << name;
      EXPECT_FALSE(program->hasCompileError()) << name;
      EXPECT_EQ(program->getLanguage(), "glsl") << name;
      // GLSL programs take no target profile, so the parameter is expected to answer an empty
      // text.
      EXPECT_EQ(program->getParameter("target"), "") << name;
    }
    // A second build of a name answers the first program with its source.
    Ogre::GpuProgramPtr first = programs.getByName("KQ7/Internal/Ssao/RenderQuad_VP", GROUP);
    EXPECT_EQ(ssao().createGpuProgram("KQ7/Internal/Ssao/RenderQuad_VP", false, "nothing"), first);
    EXPECT_NE(first->getSource(), "nothing");

    viewport->SetSSAOEnable(true);
    ssao().SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC);
    frame();
    Ogre::CompositorInstance* gbuffer = Ogre::CompositorManager::getSingleton()
                                            .getCompositorChain(viewport->GetOgreViewPortPointer())
                                            ->getCompositor(PREFIX + "GBuffer/NormalPosition");
    ASSERT_NE(gbuffer, nullptr);
    const std::string texture = PREFIX + "GBuffer/NormalPosition/Texture";
    // The texture has two surfaces, which are asked for by index. Both measure three quarters of
    // 800 by 600, that is 600 by 450, and are floating point so that values outside 0 to 1 are
    // kept.
    for (size_t surface = 0; surface < 2; surface++) {
      Ogre::TexturePtr target = gbuffer->getTextureInstance(texture, surface);
      ASSERT_TRUE(target) << surface;
      EXPECT_EQ(target->getWidth(), 600u);
      EXPECT_EQ(target->getHeight(), 450u);
      EXPECT_TRUE(Ogre::PixelUtil::isFloatingPoint(target->getFormat()));
    }
  });
}

TEST_F(SsaoHandlerTest, ParametersKeepTheirRangesAndRefuseWithTheirTexts) {
  onVm([&] {
    stage(320, 240, false);
    H& h = ssao();
    const H::SsaoTechnique crytek = H::SSAO_TECHNIQUE_CRYTEK;
    EXPECT_EQ(h.GetTechniqueParameters(crytek).size(), 6u);
    EXPECT_EQ(h.GetTechniqueParameters(H::SSAO_TECHNIQUE_HEMISPHERIC).size(), 4u);
    const H::SsaoParameters crease = h.GetTechniqueParameters(H::SSAO_TECHNIQUE_CREASE_SHADING);
    ASSERT_EQ(crease.size(), 5u);
    EXPECT_EQ(crease.at("cAverager").text, "Avenger");
    EXPECT_FLOAT_EQ(crease.at("cKernelSize").minimum, 0.1f);

    // 10 is accepted and 10.5 is refused below, so the upper end belongs to the range.
    h.SetTechniqueParameterValue(crytek, "cSampleLengthWorldSpace", 10);
    EXPECT_FLOAT_EQ(h.GetTechniqueParameterValue(crytek, "cSampleLengthWorldSpace"), 10);
    Ogre::Pass* pass = Ogre::MaterialManager::getSingleton()
                           .getByName(PREFIX + "Method/Crytek/Material", GROUP)
                           ->getTechnique(0)
                           ->getPass(0);
    // Points straight into the constants of the material's pass, at the place the program gives
    // this name. It is kept so that the later check can see whether a refused call wrote there.
    const float* written = pass->getFragmentProgramParameters()->getFloatPointer(
        pass->getFragmentProgramParameters()->getConstantDefinition("cSampleLengthWorldSpace").physicalIndex);
    EXPECT_FLOAT_EQ(*written, 10);

    // The texts are compared letter for letter, including the name of the source, so rewording a
    // message in the handler means changing it here too.
    const std::string setOne = " @ SSsaoHandler::SeTechniqueParameterValue";
    struct Case {
      std::function<void()> call;
      std::string expected;
    };
    // The calls cover a value above the range, one below it, a name that differs in case alone, a
    // technique without parameters, and a name the technique does not have. Setters and getters
    // have texts of their own.
    const Case cases[] = {
        {[&] { h.SetTechniqueParameterValue(crytek, "cSampleLengthWorldSpace", 10.5f); },
         "New value for parameter cSampleLengthWorldSpace is out of range, cannot set parameter!" + setOne},
        {[&] { h.SetTechniqueParameterValue(crytek, "cSampleLengthWorldSpace", 0); },
         "New value for parameter cSampleLengthWorldSpace is out of range, cannot set parameter!" + setOne},
        {[&] { h.SetTechniqueParameterValue(crytek, "csamplelengthworldspace", 1); },
         "No parameter named csamplelengthworldspace for this SSAO technique, cannot set parameter!" + setOne},
        {[&] { h.SetTechniqueParameterValue(H::SSAO_TECHNIQUE_NONE, "cBias", 1); },
         "No such SSAO technique, cannot set parameters!" + setOne},
        {[&] { h.SetTechniqueParameters(H::SSAO_TECHNIQUE_NONE, {}); },
         "No such SSAO technique, cannot set parameters! @ SSsaoHandler::SeTechniqueParameters"},
        {[&] { h.GetTechniqueParameters(H::SSAO_TECHNIQUE_NONE); },
         "No such SSAO technique, or no parameters for this SSAO technique, cannot retrieve parameters! @ "
         "SSsaoHandler::GetTechniqueParameters"},
        {[&] { h.GetTechniqueParameterValue(H::SSAO_TECHNIQUE_NONE, "cBias"); },
         "No such SSAO technique, or no parameters for this SSAO technique, cannot retrieve parameters! @ "
         "SSsaoHandler::GetTechniqueParameterValue"},
        {[&] { h.GetTechniqueParameterValue(crytek, "cBias"); },
         "No parameter named cBias for this SSAO technique, cannot retrieve parameter! @ "
         "SSsaoHandler::GetTechniqueParameterValue"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.call), c.expected);
    // After all the refusals both the stored value and the constant in the pass must still be 10,
    // so a check that came after the write would fail here.
    EXPECT_FLOAT_EQ(h.GetTechniqueParameterValue(crytek, "cSampleLengthWorldSpace"), 10);
    EXPECT_FLOAT_EQ(*written, 10);

    // Unknown names and values out of range are passed over; the rest is set.
    H::SsaoParameters given;
    // The 0.2 in the last field is the value. The minimum and maximum given are both 0, yet 0.2 is
    // accepted, so the handler goes by its own ranges and ignores those passed in.
    given["cEdgeHighlight"] = {"", 0, 0, 0.2f};
    given["cOffsetScale"] = {"", 0, 0, 5};
    given["cUnknown"] = {"", 0, 0, 1};
    h.SetTechniqueParameters(crytek, given);
    EXPECT_FLOAT_EQ(h.GetTechniqueParameterValue(crytek, "cEdgeHighlight"), 0.2f);
    // 5 is out of range for this parameter, so it keeps its former 0.001. Unlike the setter for a
    // single value, this one raises no exception and goes on with the other entries.
    EXPECT_FLOAT_EQ(h.GetTechniqueParameterValue(crytek, "cOffsetScale"), 0.001f);

    // Only a value of the current technique marks the chain dirty: a dirty chain compiles its
    // instances again at the next frame, which sets their materials up anew.
    viewport->SetSSAOEnable(true);
    // The first frame gets the compilation caused by enabling out of the way. Without it the
    // counter below would rise for that reason and say nothing about the parameters.
    frame();
    // OGRE calls this listener when it sets up an instance's materials during compilation, so the
    // count serves as a sign that the chain was marked dirty.
    struct Setups : Ogre::CompositorInstance::Listener {
      void notifyMaterialSetup(Ogre::uint32, Ogre::MaterialPtr&) override { count++; }
      int count = 0;
    } setups;
    Ogre::CompositorInstance* method = Ogre::CompositorManager::getSingleton()
                                           .getCompositorChain(viewport->GetOgreViewPortPointer())
                                           ->getCompositor(PREFIX + "Method/Crytek");
    method->addListener(&setups);
    h.SetTechniqueParameterValue(H::SSAO_TECHNIQUE_HEMISPHERIC, "cSampleLengthExponent", 0.5f);
    frame();
    EXPECT_EQ(setups.count, 0);
    h.SetTechniqueParameterValue(crytek, "cEdgeHighlight", 0.3f);
    frame();
    // More than zero is enough, because how many setups one compilation causes depends on the
    // passes of the compositor.
    EXPECT_GT(setups.count, 0);
    // The listener is a local object, so it has to be taken off before it goes out of scope or the
    // instance would keep a dangling pointer.
    method->removeListener(&setups);
  });
}

// Calls the listener directly with prepared materials instead of rendering them, so the technique
// it makes can be examined for each kind.
TEST_F(SsaoHandlerTest, TheSchemeListenerChoosesTheGBufferTechniqueOfAMaterial) {
  const std::string scheme = PREFIX + "GBuffer/NormalPosition";
  // prepare changes a new material before it is loaded, and check examines the technique the
  // listener made for it. Both get the same texture, so a check can tell whether it was carried
  // over.
  struct Case {
    const char* name;
    std::function<void(Ogre::Material*, Ogre::Pass*, const Ogre::TexturePtr&)> prepare;
    std::function<void(Ogre::Technique*, const Ogre::TexturePtr&)> check;
  };
  auto fragmentOf = [](Ogre::Technique* t) { return t->getPass(0)->getFragmentProgramName(); };
  // The outcome for ordinary materials. Several cases share it, to show that a special setting did
  // not lead to a special technique.
  auto solid = [&](Ogre::Technique* t, const Ogre::TexturePtr&) {
    EXPECT_EQ(t->getSchemeName(), scheme);
    EXPECT_EQ(t->getPass(0)->getName(), "KQ7/SSAO/NORMAPPASS");
    EXPECT_EQ(fragmentOf(t), "KQ7/InternalNormalPositionGenerator_FP");
    EXPECT_EQ(t->getPass(0)->getPolygonMode(), Ogre::PM_SOLID);
  };
  auto withTexture = [](Ogre::Pass* p, const Ogre::TexturePtr& texture, unsigned char reject) {
    p->createTextureUnitState()->setTexture(texture);
    p->setAlphaRejectSettings(Ogre::CMPF_GREATER_EQUAL, reject);
  };
  const Case cases[] = {
      {"opaque", [](Ogre::Material*, Ogre::Pass*, const Ogre::TexturePtr&) {}, solid},
      {"no shadows received", [](Ogre::Material* m, Ogre::Pass*, const Ogre::TexturePtr&) { m->setReceiveShadows(false); },
       [&](Ogre::Technique* t, const Ogre::TexturePtr&) {
         // The material still gets a pass, but one that writes no colour, so it leaves nothing in
         // the G-buffer's surfaces.
         EXPECT_EQ(t->getPass(0)->getName(), "KQ7/SSAO/TRANSPARENT/NORMALPASS");
         EXPECT_FALSE(t->getPass(0)->getColourWriteEnabled());
       }},
      {"alpha rejection 128",
       [&](Ogre::Material*, Ogre::Pass* p, const Ogre::TexturePtr& texture) {
         // 128 leads to the alpha variant while 120 in the next case gives the ordinary one, so
         // having an alpha texture and rejection is not enough: the value has to be high enough.
         withTexture(p, texture, 128);
         // OGRE culls clockwise by default, so finding anticlockwise in the new pass proves that
         // the mode was copied from the material.
         p->setCullingMode(Ogre::CULL_ANTICLOCKWISE);
       },
       [&](Ogre::Technique* t, const Ogre::TexturePtr& texture) {
         EXPECT_EQ(t->getName(), scheme + "/AlphaRejection");
         EXPECT_EQ(fragmentOf(t), "KQ7/InternalNormalPositionAlphaGenerator_FP");
         EXPECT_EQ(t->getPass(0)->getTextureUnitState(0)->_getTexturePtr(), texture);
         EXPECT_EQ(t->getPass(0)->getCullingMode(), Ogre::CULL_ANTICLOCKWISE);
       }},
      {"alpha rejection 120", [&](Ogre::Material*, Ogre::Pass* p, const Ogre::TexturePtr& texture) { withTexture(p, texture, 120); },
       solid},
      {"another type bound as STechnique",
       [&](Ogre::Material* m, Ogre::Pass* p, const Ogre::TexturePtr& texture) {
         withTexture(p, texture, 0);
         // An int is stored under the name the engine uses for its own technique object. The
         // listener has to notice the type and treat the material as an ordinary one instead of
         // reading the number as a pointer.
         m->getTechnique(0)->getUserObjectBindings().setUserAny("STechnique", Ogre::Any(7));
       },
       solid},
      {"points of size 3",
       [](Ogre::Material*, Ogre::Pass* p, const Ogre::TexturePtr&) {
         p->setPolygonMode(Ogre::PM_POINTS);
         p->setPolygonModeOverrideable(false);
         // A point size of 3 differs from the default of 1, so it can be found in the new pass
         // only if it was copied along with the polygon mode.
         p->setPointSize(3);
       },
       [&](Ogre::Technique* t, const Ogre::TexturePtr&) {
         EXPECT_EQ(fragmentOf(t), "KQ7/InternalNormalPositionGenerator_FP");
         EXPECT_EQ(t->getPass(0)->getPolygonMode(), Ogre::PM_POINTS);
         EXPECT_FLOAT_EQ(t->getPass(0)->getPointSize(), 3);
       }},
  };
  onVm([&] {
    stage(320, 240, false);
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "ssaoAlpha", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    int n = 0;
    for (const Case& c : cases) {
      // The running number gives each material a name of its own, since OGRE refuses a second one
      // with the same name in a group.
      Ogre::MaterialPtr material =
          Ogre::MaterialManager::getSingleton().create("ssaoListener" + std::to_string(n++), Ogre::RGN_DEFAULT);
      c.prepare(material.get(), material->getTechnique(0)->getPass(0), texture);
      material->load();
      Ogre::Technique* made = ssao().handleSchemeNotFound(0, scheme, material.get(), 0, nullptr);
      ASSERT_NE(made, nullptr) << c.name;
      // The checks read pass 0 straight away, so a technique without passes has to stop the test
      // first.
      ASSERT_GT(made->getNumPasses(), 0u) << c.name;
      c.check(made, texture);
      // Asked again, the material answers the technique it has now.
      EXPECT_EQ(ssao().handleSchemeNotFound(0, scheme, material.get(), 0, nullptr), made) << c.name;
      size_t inScheme = 0;
      for (Ogre::Technique* t : material->getTechniques()) inScheme += t->getSchemeName() == scheme;
      EXPECT_EQ(inScheme, 1u) << c.name;
    }
    // A widget's material takes alpha rejection from an alpha texture whatever its rejection value.
    Ogre::MaterialPtr carrier = Ogre::MaterialManager::getSingleton().create("ssaoWidgetCarrier", Ogre::RGN_DEFAULT);
    Ogre::Pass* shown = carrier->getTechnique(0)->getPass(0);
    shown->setLightingEnabled(false);
    shown->createTextureUnitState("blackpix.jpg");
    // The alpha texture becomes the second unit, behind a JPEG that has no alpha. The rejection
    // value of 0 gives an ordinary technique for a material without a widget, as the case with the
    // foreign type shows.
    withTexture(shown, texture, 0);
    KQ7::SMaterial* wrapped = scene->CreateMaterial(Ogre::RGN_DEFAULT, "ssaoWidgetCarrier", false);
    {
      // The widget lives in this block alone. The association checked on the next line is what
      // sets this material apart from those in the table.
      TestWidget widget(scene, "ssaoWidget", 8, 8, wrapped, 0, 0, 0);
      ASSERT_EQ(wrapped->GetAssociatedWidget(), &widget);
      carrier->load();
      Ogre::Technique* made = ssao().handleSchemeNotFound(0, scheme, carrier.get(), 0, nullptr);
      ASSERT_NE(made, nullptr);
      ASSERT_GT(made->getNumPasses(), 0u);
      EXPECT_EQ(fragmentOf(made), "KQ7/InternalNormalPositionAlphaGenerator_FP");
      // Unit 0 of the new pass holds the texture that was unit 1 of the material, so the listener
      // searched for the unit with alpha and did not just take the first.
      EXPECT_EQ(made->getPass(0)->getTextureUnitState(0)->_getTexturePtr(), texture);
    }
    // Asked as OGRE asks in its frame, with its own active scheme name, the G-buffer scheme stays
    // active and the material gets its G-buffer technique.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string before = materials.getActiveScheme();
    Ogre::MaterialPtr framed = materials.create("ssaoListenerInFrame", Ogre::RGN_DEFAULT);
    framed->load();
    materials.setActiveScheme(scheme);
    // getActiveScheme answers a reference to the manager's own string. If the listener switched
    // the active scheme while working, the name it was given would change under it, which a call
    // with a separate string could not reveal.
    Ogre::Technique* inFrame = ssao().handleSchemeNotFound(0, materials.getActiveScheme(), framed.get(), 0, nullptr);
    EXPECT_EQ(materials.getActiveScheme(), scheme);
    // The former scheme is put back before the assertions, because a failed one leaves the lambda
    // at once and the G-buffer scheme would stay active.
    materials.setActiveScheme(before);
    ASSERT_NE(inFrame, nullptr);
    EXPECT_EQ(inFrame->getSchemeName(), scheme);
    ASSERT_GT(inFrame->getNumPasses(), 0u);
    EXPECT_EQ(fragmentOf(inFrame), "KQ7/InternalNormalPositionGenerator_FP");
    // Another scheme gets an empty technique.
    Ogre::MaterialPtr other = Ogre::MaterialManager::getSingleton().create("ssaoListenerOther", Ogre::RGN_DEFAULT);
    Ogre::Technique* empty = ssao().handleSchemeNotFound(0, "Elsewhere", other.get(), 0, nullptr);
    ASSERT_NE(empty, nullptr);
    // Something has to be returned even for a scheme the listener does not serve. A technique
    // without passes draws nothing in it.
    EXPECT_EQ(empty->getNumPasses(), 0u);
  });
}

// Viewports with SSAO on made and deleted in turn: the first makes the shared resources, the
// others find them, and none leaves a chain behind.
void viewportsComeAndGo(KQ7::SWindow* window, KQ7::SCamera* camera, int count,
                        const std::function<std::array<size_t, 3>()>& counts,
                        const std::function<void()>& frame) {
  std::array<size_t, 3> first{};
  for (int i = 0; i < count; i++) {
    KQ7::SViewPort* v = window->CreateViewport(camera, 1, 0, 0, 0.5f, 0.5f);
    v->SetSSAOEnable(true);
    v->GetSSAOhandler()->SetTechnique(H::SSAO_TECHNIQUE_HEMISPHERIC);
    frame();
    Ogre::Viewport* ogre = v->GetOgreViewPortPointer();
    // The level is taken after the first viewport has been switched on and drawn. For that round
    // the comparison below is trivial; from the second on, it shows whether anything was made
    // again.
    if (i == 0) first = counts();
    EXPECT_EQ(counts(), first) << i;
    window->DeleteViewport(v);
    frame();
    // The pointer was taken before the viewport was deleted and serves here as a key for the
    // lookup alone. It must not be dereferenced any more.
    EXPECT_FALSE(Ogre::CompositorManager::getSingleton().hasCompositorChain(ogre)) << i;
  }
}

TEST_F(SsaoHandlerTest, TwentyViewportsMakeTheSharedResourcesOnce) {
  onVm([&] {
    stage(160, 120, false);
    // internalCounts is wrapped in a lambda because its default argument is lost when the function
    // itself is passed on as a callable without parameters.
    viewportsComeAndGo(window, camera, 20, [] { return internalCounts(); }, [&] { frame(); });
  });
}

TEST_F(SsaoHandlerTest, AFewViewportsMakeTheSharedResourcesOnce) {
  onVm([&] {
    stage(160, 120, false);
    // The same course as with twenty viewports in three rounds, which is enough to have a first
    // one and others that find its resources.
    viewportsComeAndGo(window, camera, 3, [] { return internalCounts(); }, [&] { frame(); });
  });
}

// Notes, when a viewport leaves the window, what compositor chain its handler left behind.
struct ChainAtRemoval : Ogre::RenderTargetListener {
  // removed tells a viewport that left without a chain from a notification that did not come at
  // all; both would leave chain false.
  bool removed = false, chain = false;
  std::vector<std::string> names;
  void viewportRemoved(const Ogre::RenderTargetViewportEvent& event) override {
    removed = true;
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    // Asked before getCompositorChain, which would make a chain where none is left and spoil the
    // answer.
    chain = manager.hasCompositorChain(event.source);
    if (!chain) return;
    for (Ogre::CompositorInstance* instance : manager.getCompositorChain(event.source)->getCompositorInstances()) {
      // The names are copied, because the instances may be destroyed as soon as the viewport is
      // gone.
      names.push_back(instance->getCompositor()->getName());
    }
  }
};

TEST_F(SsaoHandlerTest, TheChainStaysOnlyWhileAnotherCompositorIsOnIt) {
  const bool others[] = {false, true};
  onVm([&] {
    stage(320, 240, false);
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    Ogre::CompositorPtr other = manager.create("ssaoNeighbour", Ogre::RGN_DEFAULT);
    // The neighbour takes the previous image as its input and passes it on. It needs this
    // technique to be usable, since OGRE does not add a compositor without a supported one.
    other->createTechnique()->getOutputTargetPass()->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
    Ogre::RenderTarget* target = window->GetOgreRenderWindowPointer();
    for (const bool withOther : others) {
      KQ7::SViewPort* v = window->CreateViewport(camera, 1, 0, 0, 0.5f, 0.5f);
      v->SetSSAOEnable(true);
      if (withOther) {
        // The neighbour is added but not enabled, so its presence alone must be enough to keep the
        // chain.
        ASSERT_NE(manager.addCompositor(v->GetOgreViewPortPointer(), "ssaoNeighbour"), nullptr);
      }
      frame();
      ChainAtRemoval watch;
      target->addListener(&watch);
      window->DeleteViewport(v);
      // The listener comes off before the assertion. A failed assertion leaves the lambda, and the
      // render target would then hold a pointer to a destroyed local.
      target->removeListener(&watch);
      ASSERT_TRUE(watch.removed);
      EXPECT_EQ(watch.chain, withOther);
      if (withOther) {
        // The list covers the whole chain and not just SSAO's names, so the HDR compositor must
        // have left it by then as well.
        EXPECT_EQ(watch.names, std::vector<std::string>({"ssaoNeighbour"}));
      }
    }
  });
}

}  // namespace
