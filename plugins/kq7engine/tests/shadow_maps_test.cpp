// The shadow-map techniques as OGRE receives them: texture counts and sizes by quality, the cascade
// split points and their errors, padding and texel snapping of the cascade cameras, the receiver
// passes and casters given to the scene's materials, and the perspective set-ups' clipping of the
// main camera, which they always give back.
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "KQ7CSMGpuConstants.h"
#include "KQ7LightingManager.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7ShadowCameraSetups.h"
#include "KQ7ShadowMaps.h"
#include "engine_fixture.h"

namespace {

using KQ7::SShadowManager;

// Each test calls stage() first and finish() last, inside the function it hands to onVm. The three
// pointers are null until stage() fills them in.
class ShadowMapsTest : public EngineTest {
 protected:
  void stage() {
    window = makeRenderWindow(64, 64);
    scene = root().CreateScene("m");
    sm = scene->GetOgreScenePointer();
  }
  // The scene goes before the window. After this, `sm` points at a scene manager that belonged to
  // the deleted scene, so nothing may use it.
  void finish() {
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  }
  // A new material of the scene with one pass, set up by `prepare` before it is wrapped.
  KQ7::SMaterial* material(const std::string& name, const std::function<void(Ogre::Material&)>& prepare = {}) {
    // OGRE gives a newly created material one technique with one pass, which is why the `prepare`
    // functions can reach for getTechnique(0)->getPass(0). OGRE throws on a second material of the
    // same name in the same group, so names must differ within a scene's group.
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, "mGeneral");
    if (prepare) prepare(*ogre);
    return scene->CreateMaterial("mGeneral", name, false);
  }
  // Counts matches instead of stopping at the first, so that a receiver pass added twice shows up
  // as 2.
  static int passesNamed(Ogre::Technique* technique, const std::string& name) {
    int count = 0;
    for (Ogre::Pass* pass : technique->getPasses()) count += pass->getName() == name;
    return count;
  }
  // Gives the first pass of that name, or null if there is none; a caller has to rule out null
  // before using it.
  static Ogre::Pass* passNamed(Ogre::Technique* technique, const std::string& name) {
    for (Ogre::Pass* pass : technique->getPasses()) {
      if (pass->getName() == name) return pass;
    }
    return nullptr;
  }
  static Ogre::Vector4 fragmentVector(Ogre::Pass* pass, const std::string& name) {
    Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    // The definition's physicalIndex is an offset into the float buffer of the program's
    // parameters. OGRE throws if the program has no constant of that name, and the constant must
    // hold at least four floats, since four are read.
    const float* at = params->getFloatPointer(params->getConstantDefinition(name).physicalIndex);
    return Ogre::Vector4(at[0], at[1], at[2], at[3]);
  }
  static Ogre::TexturePtr rgbaTexture(const std::string& name) {
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(name, "mGeneral", Ogre::TEX_TYPE_2D,
                                                                                 2, 2, 0, Ogre::PF_BYTE_RGBA);
    unsigned char texels[16] = {255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0};
    texture->getBuffer()->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_BYTE_RGBA, texels));
    return texture;
  }
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  Ogre::SceneManager* sm = nullptr;
};

// All cases share one scene. Each ends by going back to SHADOW_NONE, so the next one has to build
// its textures from nothing and can't pass on what the last one left.
TEST_F(ShadowMapsTest, EachTechniqueSetsItsTexturesByQualityAndRestoresOgre) {
  onVm([&] {
    stage();
    // `sizes` has one entry for each shadow texture, in texture order, and the textures are
    // square. An empty `line` skips the check of the log.
    struct Case {
      SShadowManager::ShadowType type;
      SShadowManager::ShadowQuality quality;
      std::vector<unsigned int> sizes;
      unsigned short fsaa;
      size_t perDirectional, perPoint;
      const char* line;
    };
    // For CSM and PSSM the quality decides the number of textures: MEDIUM gives two, and HIGH
    // gives three. Sizes never grow along the list, so the cascades nearest the viewer get the
    // finest maps. LISPSM has no cascades, and its four textures are equal.
    const Case cases[] = {
        {SShadowManager::SHADOW_CSM, SShadowManager::HIGH, {1024, 1024, 768}, 0, 3, 0, "[SShadowCSM] is supported!"},
        {SShadowManager::SHADOW_CSM, SShadowManager::MEDIUM, {768, 768}, 0, 2, 0, "[SShadowCSM] is supported!"},
        {SShadowManager::SHADOW_CSM, SShadowManager::VERYHIGH, {2048, 2048, 1536, 1024}, 0, 4, 0, ""},
        {SShadowManager::SHADOW_PSSM, SShadowManager::MEDIUM, {1152, 768}, 2, 2, 2, "[SShadowPSSM] is supported!"},
        {SShadowManager::SHADOW_PSSM, SShadowManager::HIGH, {1536, 1024, 768}, 2, 3, 3, ""},
        {SShadowManager::SHADOW_LISPSM, SShadowManager::LOW, {512, 512, 512, 512}, 2, 1, 1,
         "[SShadowLiSPSM] is supported!"},
    };
    // The support lines are OGRE log lines, which forwarding hands to the scripts' listeners; the
    // listener leaves the root however the case ends.
    struct Seen : KQ7::SLogListener {
      // The listener is added before logging is switched on, so the first forwarded line already
      // finds it. The destructor undoes the two steps in reverse.
      explicit Seen(KQ7::SRoot& root) : root(root) {
        root.AddLogListener(this);
        root.SetLogEnable(true);
      }
      ~Seen() override {
        root.SetLogEnable(false);
        root.RemoveLogListener(this);
      }
      void messageLogged(const std::string& line) override { lines.push_back(line); }
      KQ7::SRoot& root;
      std::vector<std::string> lines;
    } seen(root());
    SShadowManager* shadows = scene->GetShadowManager();
    for (const Case& c : cases) {
      // The quality is set before the type, so the technique is created with the sizes and count
      // of this row.
      shadows->SetShadowQuality(c.quality);
      scene->SetShadowType(c.type);
      // If the type was not taken on, the texture checks below would mean nothing, so the test
      // stops here.
      ASSERT_EQ(shadows->GetShadowType(), c.type) << c.quality;
      // `seen.lines` is never emptied between cases; the check asks whether the line has been
      // logged by now.
      if (*c.line) EXPECT_NE(std::find(seen.lines.begin(), seen.lines.end(), c.line), seen.lines.end()) << c.line;
      const Ogre::ShadowTextureConfigList& configs = sm->getShadowTextureConfigList();
      ASSERT_EQ(configs.size(), c.sizes.size()) << c.type << " " << c.quality;
      for (size_t i = 0; i < configs.size(); i++) {
        EXPECT_EQ(configs[i].width, c.sizes[i]) << c.type << " " << c.quality << " " << i;
        EXPECT_EQ(configs[i].height, c.sizes[i]);
        EXPECT_EQ(configs[i].fsaa, c.fsaa) << c.type;
        EXPECT_TRUE(Ogre::PixelUtil::isFloatingPoint(configs[i].format)) << c.type;
      }
      // "Integrated" means that the materials' own passes sample the shadow textures, with no
      // extra receiver pass rendered by OGRE. Modulative is expected before any lighting technique
      // is chosen in this case, and so the switch to additive below is undone again.
      EXPECT_EQ(sm->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED);
      shadows->SetLightingTechnique(SShadowManager::ADDITIVE);
      EXPECT_EQ(sm->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
      shadows->SetLightingTechnique(SShadowManager::MODULATIVE);
      EXPECT_TRUE(sm->getShadowCasterRenderBackFaces());
      EXPECT_FALSE(sm->getShadowTextureSelfShadow());
      // Switching off must reverse each setting checked above: back faces go from true to false,
      // self-shadowing from false to true, and the texture list shrinks to a single entry.
      scene->SetShadowType(SShadowManager::SHADOW_NONE);
      EXPECT_EQ(sm->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
      EXPECT_EQ(sm->getShadowTextureConfigList().size(), 1u);
      EXPECT_FALSE(sm->getShadowCasterRenderBackFaces());
      EXPECT_TRUE(sm->getShadowTextureSelfShadow());
    }
    finish();
  });
}

TEST_F(ShadowMapsTest, CascadeSplitsFollowThePracticalSchemeAndRefuseTooFew) {
  onVm([&] {
    stage();
    KQ7::StableCSMShadowCameraSetup setup(sm, &KQ7::CSMGpuConstants::getSingleton());
    // A row for n cascades holds n + 1 points. The first is 0, not the near distance 1.01 passed
    // in, and the last stays short of the far distance 21: 14 for two cascades, 10.5 for three and
    // 8.4 for four, which equals 21 * 2 / (n + 1).
    const std::vector<std::vector<float>> expected = {
        {0, 4.7334f, 14}, {0, 3.1926f, 5.7735f, 10.5f}, {0, 2.7082f, 3.894f, 5.9075f, 8.4f}};
    for (const std::vector<float>& points : expected) {
      const unsigned int count = static_cast<unsigned int>(points.size() - 1);
      setup.calculateSplitPoints(count, 1.01f, 21, 0.9999f);
      ASSERT_EQ(setup.getSplitCount(), count);
      ASSERT_EQ(setup.getSplitPoints().size(), points.size());
      // The expected values are written with four decimals, so the tolerance is one unit of the
      // last of them.
      for (size_t i = 0; i < points.size(); i++) EXPECT_NEAR(setup.getSplitPoints()[i], points[i], 1e-4) << count << " " << i;
    }
    struct Refusal {
      std::function<void()> call;
      const char* description;
      const char* source;
    };
    // Both calls ask for a single cascade: the first by its count, the second by two points, which
    // enclose just one range.
    const Refusal refusals[] = {
        {[&] { setup.calculateSplitPoints(1, 1, 20, 0.9f); }, "Cannot specify less than 2 cascades",
         "StableCSMShadowCameraSetup::calculateSplitPoints"},
        {[&] { setup.setSplitPoints({0, 5}); }, "Cannot specify less than 2 splits",
         "StableCSMShadowCameraSetup::setSplitPoints"},
    };
    for (const Refusal& r : refusals) {
      try {
        r.call();
        // Reached only when the call did not throw. An exception of another type is not caught
        // here, so it can't pass for the expected refusal.
        ADD_FAILURE() << r.description;
      } catch (const Ogre::InvalidParametersException& e) {
        EXPECT_EQ(e.getDescription(), r.description);
        EXPECT_EQ(e.getSource(), r.source);
      }
    }
    // Four is the count left by the last row of `expected`, so a refused call must leave the
    // earlier splits untouched.
    EXPECT_EQ(setup.getSplitCount(), 4u);
    finish();
  });
}

TEST_F(ShadowMapsTest, CascadeCamerasArePaddedInsideAndSnappedToWholeTexels) {
  onVm([&] {
    stage();
    scene->SetShadowType(SShadowManager::SHADOW_CSM);
    // The raw pointer is only borrowed from the technique's camera setup; it must not be used once
    // the shadow type changes.
    auto* setup = dynamic_cast<KQ7::StableCSMShadowCameraSetup*>(scene->GetShadowManager()->GetShadowTechnique()
                                                                     ->GetCameraSetup().get());
    ASSERT_NE(setup, nullptr);
    EXPECT_FLOAT_EQ(setup->getSplitPadding(), 0.5f);
    Ogre::Camera* main = sm->createCamera("main");
    main->setNearClipDistance(0.5f);
    main->setFarClipDistance(100);
    main->setAspectRatio(4.0f / 3);
    Ogre::SceneNode* eye = sm->getRootSceneNode()->createChildSceneNode();
    eye->attachObject(main);
    Ogre::Camera* texCam = sm->createCamera("shadowCam");
    // The setup places the shadow camera through its parent node, so the camera needs one, and the
    // checks below read position and orientation from this node.
    Ogre::SceneNode* texNode = sm->getRootSceneNode()->createChildSceneNode();
    texNode->attachObject(texCam);
    Ogre::Light* sun = sm->createLight("sun");
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    Ogre::SceneNode* sunNode = sm->getRootSceneNode()->createChildSceneNode();
    sunNode->attachObject(sun);
    sunNode->setDirection(Ogre::Vector3(1, -2, 0.5f), Ogre::Node::TS_WORLD);

    // Cascade 0 is padded only at its far end, the last only at its near end.
    const std::vector<float> points = setup->getSplitPoints();
    ASSERT_EQ(points.size(), 3u);
    // The width of the orthographic window serves as the measure of the range a cascade covers:
    // `place` fits the camera, then the width is read before another fit can overwrite it.
    const auto widthOf = [&](const std::function<void()>& place) {
      place();
      return texCam->getOrthoWindowWidth();
    };
    // The ranges that getShadowCamera should arrive at by itself. With a padding of 0.5, cascade 0
    // ends half a unit beyond the middle split and cascade 1 begins half a unit before it, so the
    // two overlap by one unit.
    const struct {
      size_t iteration;
      float nearSplit, farSplit;
    } pads[] = {{0, points[0], points[1] + 0.5f}, {1, points[1] - 0.5f, points[2]}};
    for (const auto& p : pads) {
      const float direct = widthOf([&] { setup->getShadowCamera(sm, main, nullptr, sun, texCam, p.iteration); });
      EXPECT_EQ(setup->getCurrentCascade(), p.iteration);
      const float expected = widthOf([&] {
        setup->getShadowCameraForCascade(sm, main, nullptr, sun, texCam, static_cast<unsigned int>(p.iteration),
                                         p.nearSplit, p.farSplit);
      });
      EXPECT_FLOAT_EQ(direct, expected) << p.iteration;
      // The bare split points must give another width. Without this, the equality above would also
      // hold if padding had no effect on the camera.
      EXPECT_NE(direct, widthOf([&] {
                  setup->getShadowCameraForCascade(sm, main, nullptr, sun, texCam,
                                                   static_cast<unsigned int>(p.iteration), points[p.iteration],
                                                   points[p.iteration + 1]);
                }))
          << p.iteration;
    }

    // The fixed seed makes a failing pose repeatable. Heights run from 0 to 20, as a spread of -30
    // to 30 is divided by 3 and raised by 10; the pitch is kept to about 0.78 radians either way.
    std::mt19937 random(82);
    std::uniform_real_distribution<float> spread(-30, 30), turn(-3.1f, 3.1f);
    // OGRE cameras look down their negative z axis, so a shadow camera looking along the light has
    // its z axis opposite to the light's direction. The light stays still, so one value serves all
    // poses.
    const Ogre::Vector3 z = -sun->getDerivedDirection().normalisedCopy();
    for (int pose = 0; pose < 100; pose++) {
      eye->setPosition(spread(random), spread(random) / 3 + 10, spread(random));
      eye->setOrientation(Ogre::Quaternion(Ogre::Radian(turn(random)), Ogre::Vector3::UNIT_Y) *
                          Ogre::Quaternion(Ogre::Radian(turn(random) / 4), Ogre::Vector3::UNIT_X));
      for (size_t cascade = 0; cascade < 2; cascade++) {
        setup->getShadowCamera(sm, main, nullptr, sun, texCam, cascade);
        ASSERT_EQ(texCam->getProjectionType(), Ogre::PT_ORTHOGRAPHIC);
        // World units covered by one texel. A window 15.36 units wide on a 768 texel map gives
        // 0.02: a camera at 0.30 is then 15 whole steps from the origin, while one at 0.31 is 15.5
        // steps and would fail below.
        const float texel = texCam->getOrthoWindowWidth() / sm->getShadowTextureConfigList()[cascade].width;
        const Ogre::Quaternion frame = texNode->_getDerivedOrientation();
        EXPECT_TRUE(frame.zAxis().positionEquals(z, 1e-4f)) << pose;
        // Undoing the camera's rotation gives its position along the axes of the shadow map. Only
        // x and y have to lie on the texel grid, because z is depth along the light. A shadow
        // camera that moved by part of a texel would make shadow edges shimmer as the viewer
        // moves.
        const Ogre::Vector3 inLight = frame.Inverse() * texNode->_getDerivedPosition();
        for (float v : {inLight.x, inLight.y}) {
          const double steps = v / texel;
          // The tolerance is a fraction of a texel, not a world distance, so it is equally strict
          // for both cascades.
          EXPECT_NEAR(steps, std::round(steps), 2e-3) << pose << " " << cascade << " " << v << " " << texel;
        }
      }
    }

    // A point light keeps its camera where it was: only the constants are brought up to date.
    sun->setType(Ogre::Light::LT_POINT);
    // Neither this position nor the perspective projection is what the poses above left behind, so
    // any placement done for the point light would show.
    texNode->setPosition(1, 2, 3);
    texCam->setProjectionType(Ogre::PT_PERSPECTIVE);
    setup->getShadowCamera(sm, main, nullptr, sun, texCam, 0);
    EXPECT_EQ(texNode->getPosition(), Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(texCam->getProjectionType(), Ogre::PT_PERSPECTIVE);
    finish();
  });
}

TEST_F(ShadowMapsTest, ReceiverPassesGoWhereShadowsCanBeSeenAndOnlyOnce) {
  onVm([&] {
    stage();
    struct Rule {
      const char* name;
      std::function<void(Ogre::Material&)> prepare;
      bool receives;
    };
    // The first material is refused for its name alone, since nothing prepares it. The others fail
    // on colour writes, on receiving shadows and on their scheme. "Rules/Plain" is the counterpart
    // that does receive, and it must stay last because made.back() is used as the probe below.
    const Rule rules[] = {
        {"Ogre/Debug/LinesMat", {}, false},
        {"Rules/NoColour", [](Ogre::Material& m) { m.getTechnique(0)->getPass(0)->setColourWriteEnabled(false); }, false},
        {"Rules/NoReceive", [](Ogre::Material& m) { m.setReceiveShadows(false); }, false},
        {"Rules/Shaft", [](Ogre::Material& m) { m.getTechnique(0)->setSchemeName("KQ7/LIGHTSHAFT"); }, false},
        {"Rules/Plain", {}, true},
    };
    std::vector<KQ7::SMaterial*> made;
    for (const Rule& r : rules) made.push_back(material(r.name, r.prepare));
    scene->SetShadowType(SShadowManager::SHADOW_CSM);
    KQ7::SShadow* csm = scene->GetShadowManager()->GetShadowTechnique();
    for (size_t i = 0; i < made.size(); i++) {
      Ogre::Technique* technique = made[i]->getOgreMaterialPointer()->getTechnique(0);
      const bool receives = rules[i].receives;
      // An earlier receiver pass goes where no new one comes; twice leaves one where one comes.
      if (!receives) technique->createPass()->setName("CSM/PASS");
      // The update is asked for through the manager and then from the technique directly. With the
      // pass SetShadowType may already have added, a receiving material has several chances to end
      // up with a duplicate.
      scene->GetShadowManager()->UpdateShadowMaterial(technique);
      csm->UpdateShadowMaterial(technique);
      EXPECT_EQ(passesNamed(technique, "CSM/PASS"), receives ? 1 : 0) << rules[i].name;
      if (!receives) continue;
      Ogre::Pass* receiver = passNamed(technique, "CSM/PASS");
      EXPECT_EQ(receiver->getFragmentProgramName(), "KQ7/FP/CSMReceiver2/basic");
      EXPECT_FALSE(receiver->getLightingEnabled());
      EXPECT_FALSE(receiver->getDepthWriteEnabled());
      // The components are those of OGRE's fog parameters: density, start, end and the reciprocal
      // of the range, here 1 / (19 - 12).
      const Ogre::Vector4 fog = fragmentVector(receiver, "fogParams");
      EXPECT_EQ(fog, Ogre::Vector4(0, 12, 19, 1.0f / 7)) << fog;
      // The scale and bias matrices sit in a shared parameter set, so one update of the set
      // reaches each pass that uses it.
      EXPECT_TRUE(receiver->getFragmentProgramParameters()->isUsingSharedParameters("params_shadowMatrixScaleBias"));
    }
    struct Owner {
      const char* pass;
      bool ownsCsm;
    };
    // One ordinary pass is renamed again and again to test ownership, which goes by the exact
    // name: "CSM/PASS2" is not CSM's.
    Ogre::Pass* probe = made.back()->getOgreMaterialPointer()->getTechnique(0)->getPass(0);
    const std::string original = probe->getName();
    for (const Owner& o : {Owner{"CSM/PASS", true}, Owner{"PSSM/PASS", false}, Owner{"LISPSM/PASS", false},
                           Owner{"CSM/PASS2", false}}) {
      probe->setName(o.pass);
      EXPECT_EQ(csm->IsShadowMaterialPass(probe), o.ownsCsm) << o.pass;
    }
    // The pass gets its own name back before the shadow type changes; under a receiver's name it
    // could be taken for one by the technique's update.
    probe->setName(original);
    scene->SetShadowType(SShadowManager::SHADOW_LISPSM);
    KQ7::SShadow* lispsm = scene->GetShadowManager()->GetShadowTechnique();
    // In this loop `ownsCsm` says whether LISPSM owns the pass.
    for (const Owner& o : {Owner{"LISPSM/PASS", true}, Owner{"PSSM/PASS", false}, Owner{"CSM/PASS", false}}) {
      probe->setName(o.pass);
      EXPECT_EQ(lispsm->IsShadowMaterialPass(probe), o.ownsCsm) << o.pass;
    }
    probe->setName(original);
    EXPECT_FALSE(lispsm->IsShadowMaterialPass(nullptr));
    finish();
  });
}

TEST_F(ShadowMapsTest, AlphaTestedMaterialsGetTheirTextureInTheReceiverAndACasterOfTheirOwn) {
  onVm([&] {
    stage();
    rgbaTexture("checker");
    // Builds a `prepare` function for one reject value. The value is captured by copy because the
    // returned function outlives this call.
    const auto alphaTested = [](float value) {
      return [value](Ogre::Material& m) {
        Ogre::Pass* pass = m.getTechnique(0)->getPass(0);
        pass->setAlphaRejectSettings(Ogre::CMPF_GREATER_EQUAL, static_cast<unsigned char>(value));
        pass->createTextureUnitState("checker");
      };
    };
    // The two materials lie on either side of the point where alpha testing starts to count for
    // shadows: 128 gets the textured receiver and its own caster, while 120 is handled like a
    // material without alpha testing.
    KQ7::SMaterial* leaves = material("Leaves", alphaTested(128));
    KQ7::SMaterial* edge = material("Edge", alphaTested(120));
    struct Case {
      SShadowManager::ShadowType type;
      SShadowManager::ShadowQuality quality;
      const char* pass;
      const char* receiver;
      // Index of the texture unit that holds the material's own texture, after those the technique
      // needs. For PSSM and LISPSM it equals the number of shadow textures, such as 2 for PSSM at
      // MEDIUM; for CSM it is one more, so 3 for two cascades.
      size_t alphaUnit;
      const char* caster;
      const char* splitPoints;
    };
    const Case cases[] = {
        {SShadowManager::SHADOW_CSM, SShadowManager::MEDIUM, "CSM/PASS", "KQ7/FP/CSMReceiver2", 3,
         "KQ7/CSM/ShadowCaster/Alpha", nullptr},
        {SShadowManager::SHADOW_CSM, SShadowManager::HIGH, "CSM/PASS", "KQ7/FP/CSMReceiver3", 4,
         "KQ7/CSM/ShadowCaster/Alpha", nullptr},
        {SShadowManager::SHADOW_PSSM, SShadowManager::MEDIUM, "PSSM/PASS", "KQ7/FP/PSSMReceiver2", 2,
         "KQ7/PSSM/ShadowCaster/Alpha", "pssmSplitPoints"},
        {SShadowManager::SHADOW_PSSM, SShadowManager::HIGH, "PSSM/PASS", "KQ7/FP/PSSMReceiver3", 3,
         "KQ7/PSSM/ShadowCaster/Alpha", "pssmSplitPoints"},
        {SShadowManager::SHADOW_LISPSM, SShadowManager::MEDIUM, "LISPSM/PASS", "KQ7/FP/LISPSMReceiver4", 4,
         "KQ7/LISPSM/ShadowCaster/Alpha", nullptr},
    };
    for (const Case& c : cases) {
      // From the second case on, the previous technique is still active here. Going from CSM
      // MEDIUM to HIGH keeps the pass name, so the receiver has to be replaced for its program to
      // change from "CSMReceiver2" to "CSMReceiver3".
      scene->GetShadowManager()->SetShadowQuality(c.quality);
      scene->SetShadowType(c.type);
      // Round 0 checks what SetShadowType did to the materials, and round 1 that a further update
      // changes nothing and adds no second pass.
      for (int round = 0; round < 2; round++) {
        Ogre::Technique* technique = leaves->getOgreMaterialPointer()->getTechnique(0);
        if (round == 1) scene->GetShadowManager()->UpdateShadowMaterial(technique);
        ASSERT_EQ(passesNamed(technique, c.pass), 1) << c.pass << " " << round;
        Ogre::Pass* receiver = passNamed(technique, c.pass);
        EXPECT_EQ(receiver->getFragmentProgramName(), c.receiver) << c.pass << " " << c.quality;
        ASSERT_GT(receiver->getNumTextureUnitStates(), c.alphaUnit);
        EXPECT_EQ(receiver->getTextureUnitState(static_cast<unsigned short>(c.alphaUnit))->getTextureName(), "checker")
            << c.receiver;
        Ogre::MaterialPtr caster = technique->getShadowCasterMaterial();
        ASSERT_TRUE(caster) << c.receiver;
        // The material's name is appended, giving "KQ7/CSM/ShadowCaster/AlphaLeaves" for example.
        // The caster holds this material's texture, so it can't be shared with a material that has
        // another one.
        EXPECT_EQ(caster->getName(), std::string(c.caster) + "Leaves");
        EXPECT_EQ(caster->getGroup(), "mGeneral");
        EXPECT_EQ(caster->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName(), "checker");
        // The receiver rejects at the material's own value, so the shadow is drawn only where the
        // material itself is visible.
        EXPECT_EQ(receiver->getAlphaRejectValue(), 128);
        if (c.splitPoints) {
          const Ogre::Vector4 points = fragmentVector(receiver, c.splitPoints);
          EXPECT_FLOAT_EQ(points.x, 0.01f);
          EXPECT_GT(points.y, points.x);
        }
        Ogre::Technique* plain = edge->getOgreMaterialPointer()->getTechnique(0);
        Ogre::Pass* basic = passNamed(plain, c.pass);
        ASSERT_NE(basic, nullptr);
        EXPECT_EQ(basic->getFragmentProgramName(), std::string(c.receiver) + "/basic");
        // With no caster set on the technique, OGRE falls back to the scene's general one.
        EXPECT_FALSE(plain->getShadowCasterMaterial()) << c.receiver;
      }
    }
    scene->SetShadowType(SShadowManager::SHADOW_PSSM);
    auto* pssm = dynamic_cast<Ogre::PSSMShadowCameraSetup*>(
        scene->GetShadowManager()->GetShadowTechnique()->GetCameraSetup().get());
    ASSERT_NE(pssm, nullptr);
    // The same 0.01 reached the receiver's split constant above, so shader and camera setup agree
    // on where the first range starts.
    EXPECT_FLOAT_EQ(pssm->getSplitPoints()[0], 0.01f);
    EXPECT_FLOAT_EQ(pssm->getSplitPadding(), 0.2f);
    EXPECT_FLOAT_EQ(pssm->getOptimalAdjustFactor(0), 10);
    EXPECT_FLOAT_EQ(pssm->getOptimalAdjustFactor(1), 1);
    finish();
  });
}

TEST_F(ShadowMapsTest, AMissingTemplateGivesNoPassAndOneWarning) {
  onVm([&] {
    stage();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string name = "KQ7/CSM/ShadowReceiver2/basic";
    Ogre::MaterialPtr kept = materials.getByName(name, Ogre::RGN_AUTODETECT);
    ASSERT_TRUE(kept);
    const std::string group = kept->getGroup();
    // The template is kept under another name while its own name is missing from the manager, so
    // it can be put back later from the copy.
    Ogre::MaterialPtr saved = kept->clone("ShadowMapsTest/Saved", true, group);
    materials.remove(kept);
    kept.reset();
    KQ7::SMaterial* first = material("Missing/First");
    KQ7::SMaterial* second = material("Missing/Second");
    // A material without passes goes through the same update, which must neither fail nor give it
    // a pass.
    KQ7::SMaterial* empty = material("Missing/NoPass", [](Ogre::Material& m) { m.getTechnique(0)->removeAllPasses(); });
    scene->SetShadowType(SShadowManager::SHADOW_CSM);
    for (KQ7::SMaterial* m : {first, second, empty}) {
      EXPECT_EQ(passesNamed(m->getOgreMaterialPointer()->getTechnique(0), "CSM/PASS"), 0);
    }
    const std::string text = log->text();
    const std::string warning = "template material " + name;
    const size_t at = text.find(warning);
    EXPECT_NE(at, std::string::npos) << text;
    // Both `first` and `second` need the missing template, yet a search starting just after the
    // first warning must find no other.
    EXPECT_EQ(text.find(warning, at + 1), std::string::npos);
    // Shadows are switched off before the template returns and on again after, so the technique
    // has to look the template up afresh. The pass that `first` then receives shows that the
    // earlier miss was not remembered.
    scene->SetShadowType(SShadowManager::SHADOW_NONE);
    saved->clone(name, true, group);
    materials.remove(saved);
    scene->SetShadowType(SShadowManager::SHADOW_CSM);
    EXPECT_EQ(passesNamed(first->getOgreMaterialPointer()->getTechnique(0), "CSM/PASS"), 1);
    EXPECT_EQ(empty->getOgreMaterialPointer()->getTechnique(0)->getNumPasses(), 0);
    finish();
  });
}

// Records the main camera's clip and the adjust factor OGRE's computation asks for, and can fail.
template <class Base>
class Probe : public Base {
 public:
  // The base class's fit calls this midway, while the main camera is still clipped. That makes it
  // the one place where the clip can be seen, as it is undone before getShadowCamera returns.
  // `main` must be set beforehand. Both values are stored before the throw, so a failing run can
  // be checked too.
  Ogre::Real getOptimalAdjustFactor() const override {
    seenFar = main->getFarClipDistance();
    seenFactor = Base::getOptimalAdjustFactor();
    if (fail) throw std::runtime_error("probe");
    return seenFactor;
  }
  const Ogre::Camera* main = nullptr;
  bool fail = false;
  mutable float seenFar = 0;
  // No factor used here is negative, so -1 means the computation never asked. The fields are
  // mutable because the override is const.
  mutable float seenFactor = -1;
};

TEST_F(ShadowMapsTest, PerspectiveSetUpsClipTheMainCameraAndAlwaysGiveItBack) {
  onVm([&] {
    stage();
    // Far below the main camera's own far distance of 300, so a clipped camera can't be confused
    // with an untouched one.
    sm->setShadowFarDistance(20);
    Ogre::Camera* main = sm->createCamera("main");
    main->setNearClipDistance(0.05f);
    main->setFarClipDistance(300);
    main->setFOVy(Ogre::Degree(50));
    Ogre::SceneNode* eye = sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 5, 10));
    eye->attachObject(main);
    eye->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_WORLD);
    Ogre::Camera* texCam = sm->createCamera("shadowCam");
    sm->getRootSceneNode()->createChildSceneNode()->attachObject(texCam);
    // As OGRE's shadow renderer does: the shadow camera culls through a camera of its own.
    Ogre::Camera* culling = sm->createCamera("cullingCam");
    sm->getRootSceneNode()->createChildSceneNode()->attachObject(culling);
    texCam->setCullingFrustum(culling);
    Ogre::Light* spot = sm->createLight("spot");
    spot->setType(Ogre::Light::LT_SPOTLIGHT);
    spot->setAttenuation(4, 1, 0, 0);
    Ogre::SceneNode* lamp = sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(3, 6, 0));
    lamp->attachObject(spot);
    lamp->setDirection(Ogre::Vector3(-0.3f, -1, 0.2f), Ogre::Node::TS_WORLD);

    // The probe sees the main camera clipped to the shadow far distance for the directional light,
    // and fails the computation there; a spot light's culling camera gets OGRE's focused fit.
    Ogre::Light* sun = sm->createLight("sun");
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    Ogre::SceneNode* sunNode = sm->getRootSceneNode()->createChildSceneNode();
    sunNode->attachObject(sun);
    sunNode->setDirection(Ogre::Vector3(1, -2, 0.5f), Ogre::Node::TS_WORLD);
    const Ogre::Matrix4 custom = Ogre::Matrix4(1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, -1.01f, -0.2f, 0, 0, -1, 0);
    struct Case {
      Ogre::Light* light;
      bool customProjection, fail;
    };
    // The cases cross both lights with and without a custom projection, and let the computation
    // fail only for the directional light. The last one leaves the custom projection off.
    for (const Case& c : {Case{spot, false, false}, Case{spot, true, false}, Case{sun, false, true},
                          Case{sun, true, true}, Case{sun, false, false}}) {
      main->setCustomProjectionMatrix(c.customProjection, c.customProjection ? custom : Ogre::Matrix4::IDENTITY);
      const Ogre::Matrix4 projection = main->getProjectionMatrix();
      Probe<KQ7::StableLISPSMShadowCameraSetup> lispsm;
      lispsm.main = main;
      lispsm.fail = c.fail;
      lispsm.setOptimalAdjustFactor(10);
      // Reset before each run, so the 4 expected for the spot light must come from this run and
      // not from the one before.
      culling->setFarClipDistance(1000);
      // In the failing cases the probe's exception must not come out of this call: the setup
      // catches it, restores the camera and logs the message looked for after the loop.
      lispsm.getShadowCamera(sm, main, nullptr, c.light, texCam, 0);
      // Two digits to label failures: "01" is a run without a custom projection whose computation
      // failed.
      const std::string what = std::to_string(c.customProjection) + std::to_string(c.fail);
      // OGRE fits a spot light's culling camera to the light's own range.
      if (c.light == spot) {
        EXPECT_FLOAT_EQ(culling->getFarClipDistance(), 4) << what;
      }
      if (c.light == sun) {
        EXPECT_FLOAT_EQ(lispsm.seenFar, 20) << what;
      }
      EXPECT_FLOAT_EQ(main->getNearClipDistance(), 0.05f) << what;
      EXPECT_FLOAT_EQ(main->getFarClipDistance(), 300) << what;
      EXPECT_FLOAT_EQ(main->getFOVy().valueDegrees(), 50) << what;
      EXPECT_EQ(main->isCustomProjectionMatrixEnabled(), c.customProjection) << what;
      // Near, far and field of view could be right while the matrix was still the clipped one, so
      // the matrix itself is compared with the one taken before the call.
      EXPECT_EQ(main->getProjectionMatrix(), projection) << what;
    }
    EXPECT_TRUE(logged("[StableLISPSMShadowCameraSetup] shadow camera failed"));
    main->setCustomProjectionMatrix(false);
    Probe<KQ7::StablePSSMShadowCameraSetup> pssm;
    pssm.main = main;
    pssm.calculateSplitPoints(3, 1, 20, 0.99f);
    // Three different factors, so the one that was seen tells which cascade the setup was working
    // on.
    const float factors[] = {10, 1, 0};
    for (size_t i = 0; i < 3; i++) pssm.setOptimalAdjustFactor(i, factors[i]);
    // The order runs backwards and then returns to 1, so each cascade's factor must follow from
    // the iteration passed in and not from the calls before it.
    for (size_t iteration : {2, 1, 0, 1}) {
      // Without this reset, a run that never asked for the factor would be judged by the previous
      // cascade's value.
      pssm.seenFactor = -1;
      pssm.getShadowCamera(sm, main, nullptr, sun, texCam, iteration);
      EXPECT_FLOAT_EQ(pssm.seenFactor, factors[iteration]) << iteration;
      EXPECT_FLOAT_EQ(main->getNearClipDistance(), 0.05f);
      EXPECT_FLOAT_EQ(main->getFarClipDistance(), 300);
    }
    finish();
  });
}

}  // namespace
