// The material and technique wrappers: "BaseWhite" cloned, binding after a script parse, point
// size, the internal techniques' clean-up, removing techniques, the legacy scheme rule, names of
// unnamed techniques, the widget slot, colours and two scenes' wrappers of one OGRE material.
#include <cmath>

#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "OgreBridge.h"
#include "engine_fixture.h"

namespace {

// Fixture for the wrapper tests. Test bodies run inside onVm and change a material either through
// its wrapper or through the OGRE object beneath it, then read the other side, so a check covers
// both the wrapper's own state and what OGRE would draw with.
class MaterialWrappersTest : public EngineTest {
 protected:
  // The scene "s" and its own group "sGeneral" beside OGRE's "General".
  KQ7::SScene* scene(const std::string& name = "s") {
    // Looks the scene up before creating it, so repeated calls within a test give the same scene.
    // Some tests call scene() and ignore the result: they need the group "sGeneral" to exist
    // before they create an OGRE material in it.
    return root().GetScene(name) ? root().GetScene(name) : root().CreateScene(name);
  }
};

TEST_F(MaterialWrappersTest, BaseWhiteIsClonedIntoTheGroupAndNeverChangedInPlace) {
  onVm([&] {
    KQ7::SScene* s = scene();
    Ogre::MaterialPtr ogres = Ogre::MaterialManager::getSingleton().getDefaultMaterial(true);
    // The colour is copied by value before the change, so the later comparison is with the old
    // state and not with the pass itself.
    const Ogre::ColourValue before = ogres->getTechnique(0)->getPass(0)->getAmbient();
    KQ7::SMaterial* white = s->CreateMaterial("sGeneral", "BaseWhite", false);
    // "BaseWhite" is OGRE's shared default material. If the wrapper held it directly, the red
    // ambient set below would show on everything that uses the default.
    ASSERT_NE(white->getOgreMaterialPointer(), ogres);
    EXPECT_EQ(white->getOgreMaterialPointer()->getGroup(), "sGeneral");
    white->SetAmbientColor(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(ogres->getTechnique(0)->getPass(0)->getAmbient(), before);
    EXPECT_EQ(white->getOgreMaterialPointer()->getTechnique(0)->getPass(0)->getAmbient(), Ogre::ColourValue(1, 0, 0, 1));
  });
}

TEST_F(MaterialWrappersTest, AMaterialMadeWhileParsingIsBoundOnlyWhenSynchronised) {
  onVm([&] {
    KQ7::SMaterial* parsed = scene()->CreateMaterial("sGeneral", "parsed", true);
    // While the third argument is true the technique count already comes from the OGRE material,
    // yet there is no wrapper to hand out, so GetTechnique(0) is null. The other tests pass false
    // and get bound techniques at once.
    ASSERT_GE(parsed->GetNumTechniques(), 1);
    EXPECT_EQ(parsed->GetTechnique(0), nullptr);
    // Binding after a parse takes two steps: the material pointer is refreshed first, then the
    // techniques found on that material get their wrappers, which lead back up from pass to
    // technique to material.
    parsed->_UpdateOgreMaterialPointer();
    parsed->_BindTechniquesToOgre();
    ASSERT_NE(parsed->GetTechnique(0), nullptr);
    EXPECT_EQ(parsed->GetTechnique(0)->GetParentMaterial(), parsed);
    ASSERT_NE(parsed->GetTechnique(0)->GetPass(0), nullptr);
    EXPECT_EQ(parsed->GetTechnique(0)->GetPass(0)->GetTechnique(), parsed->GetTechnique(0));
  });
}

TEST_F(MaterialWrappersTest, PointSizeReachesOnlyThePassesDrawnAsPoints) {
  onVm([&] {
    KQ7::SMaterial* material = scene()->CreateMaterial("sGeneral", "points", false);
    KQ7::STechnique* technique = material->GetTechnique(0);
    // A new material starts with one technique holding one pass, so the added pass has index 1.
    technique->AddPass();
    Ogre::Pass* points = technique->GetOgreTechniquePointer()->getPass(0);
    Ogre::Pass* solid = technique->GetOgreTechniquePointer()->getPass(1);
    // Pass 0 is switched to points while pass 1 keeps its polygon mode. Pass 1 must therefore keep
    // OGRE's default point size of 1 through both setters: 4 set on the material, then 6 set on
    // the technique.
    points->setPolygonMode(Ogre::PM_POINTS);
    material->SetPointSize(4);
    EXPECT_EQ(points->getPointSize(), 4.0f);
    EXPECT_EQ(solid->getPointSize(), 1.0f);
    technique->SetPointSize(6);
    EXPECT_EQ(points->getPointSize(), 6.0f);
    EXPECT_EQ(solid->getPointSize(), 1.0f);
  });
}

TEST_F(MaterialWrappersTest, InternalTechniquesGoTogetherAndOnlyTheLightingSwitchDropsThem) {
  onVm([&] {
    // Two internal techniques in a row (the mark at the start and after a prefix), then the own one.
    scene();
    // The OGRE material is built first, and CreateMaterial then wraps the existing one of that
    // name and group. That is why the wrapper reports three techniques.
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create("internal", "sGeneral");
    ogre->getTechnique(0)->setSchemeName("KQ7/Internal/Selector");
    // The second internal technique sits directly behind the first on purpose. Once index 0 is
    // removed this one moves to index 0, and a loop that stepped on after the removal would miss
    // it.
    ogre->createTechnique()->setSchemeName("SSAO KQ7/Internal");
    ogre->createTechnique()->setName("own");
    // createTechnique gives a technique without passes. This one survives the clean-up, and the
    // colour and lighting checks below read its pass 0.
    ogre->getTechnique(2)->createPass();
    KQ7::SMaterial* material = scene()->CreateMaterial("sGeneral", "internal", false);
    ASSERT_EQ(material->GetNumTechniques(), 3);
    material->CleanUpGeneratedTechniques();
    ASSERT_EQ(ogre->getNumTechniques(), 1u);
    EXPECT_EQ(ogre->getTechnique(0)->getName(), "own");
    // The surviving technique moved from index 2 to index 0, so both the lookup by name and the
    // wrapper must follow the new index. Names are matched with case, hence -1 for "Own".
    EXPECT_EQ(material->GetTechniqueIndexByName("own"), 0);
    EXPECT_EQ(material->GetTechniqueIndexByName("Own"), -1);
    ASSERT_NE(material->GetTechnique(0), nullptr);
    EXPECT_EQ(material->GetTechnique(0)->GetOgreTechniquePointer(), ogre->getTechnique(0));

    // Colours keep the internal techniques, the lighting switch drops them; a colour is the exact
    // value on every pass.
    ogre->createTechnique()->setSchemeName("KQ7/Internal/Selector");
    material->SetAmbientColor(1.0f, 0.5f, 0.0f, 1.0f);
    // The packed colour is larger than the greatest int, so it needs the cast to be passed as one.
    material->SetDiffuseColor(static_cast<int>(0xFF000080));
    material->SetShininess(3);
    EXPECT_EQ(ogre->getNumTechniques(), 2u);
    // The 0.5 must come back exactly. A colour taken through eight bits per channel would return
    // 127/255 or 128/255 instead.
    EXPECT_EQ(ogre->getTechnique(0)->getPass(0)->getAmbient(), Ogre::ColourValue(1.0f, 0.5f, 0.0f, 1.0f));
    // The count goes from 2 to 1: the internal technique added above is dropped, while the own one
    // stays, with its lighting off and its wrapper still reachable.
    material->SetLightingEnabled(false);
    EXPECT_EQ(ogre->getNumTechniques(), 1u);
    EXPECT_FALSE(ogre->getTechnique(0)->getPass(0)->getLightingEnabled());
    ASSERT_NE(material->GetTechnique(0), nullptr);
  });
}

TEST_F(MaterialWrappersTest, RemovingATechniqueDropsItsWrapperAndKeepsTheTechnique) {
  onVm([&] {
    KQ7::SMaterial* material = scene()->CreateMaterial("sGeneral", "removed", false);
    material->AddTechnique();
    ASSERT_EQ(material->GetNumTechniques(), 2);
    ASSERT_NE(material->GetTechnique(1), nullptr);
    // Index 2 equals the count, so it is one past the end and the call changes nothing.
    material->RemoveTechnique(2);
    EXPECT_EQ(material->GetNumTechniques(), 2);
    EXPECT_NE(material->GetTechnique(1), nullptr);
    // A valid index removes the wrapper alone. The OGRE technique stays, so the count is still 2
    // and the other technique keeps index 1.
    material->RemoveTechnique(0);
    EXPECT_EQ(material->GetNumTechniques(), 2);
    EXPECT_EQ(material->GetTechnique(0), nullptr);
    // The OGRE technique carries its wrapper under the key "STechnique". The entry has to go
    // together with the wrapper, or it would still lead to a removed object.
    EXPECT_FALSE(material->getOgreMaterialPointer()->getTechnique(0)->getUserObjectBindings().getUserAny("STechnique").has_value());
    // Removing the same index again does nothing, and asking for an index past the end gives null.
    material->RemoveTechnique(0);
    EXPECT_EQ(material->GetTechnique(2), nullptr);
    // The passes of a technique the same way.
    KQ7::STechnique* technique = material->GetTechnique(1);
    ASSERT_EQ(technique->GetNumPasses(), 0);
    technique->AddPass();
    ASSERT_NE(technique->GetPass(0), nullptr);
    EXPECT_EQ(technique->GetPass(1), nullptr);
    // RemovePass follows the same rule: the pass count stays 1 and the wrapper is gone. A repeated
    // call and the far index 5 are both ignored, and an unknown pass name gives -1.
    technique->RemovePass(0);
    EXPECT_EQ(technique->GetNumPasses(), 1);
    EXPECT_EQ(technique->GetPass(0), nullptr);
    technique->RemovePass(0);
    technique->RemovePass(5);
    EXPECT_EQ(technique->GetPassIndexByName("absent"), -1);
  });
}

TEST_F(MaterialWrappersTest, DefaultSchemesBecomeTheLegacyScheme) {
  onVm([&] {
    struct Case {
      std::string scheme;
      std::string wrapped;
    };
    // The rule goes by exact spelling: "default" and "Default" are replaced, but "DEFAULT" is kept
    // as a scheme of its own. The shader generator's scheme is replaced as well.
    const Case cases[] = {{"default", "KQ7_LEGACY"},
                          {"", "KQ7_LEGACY"},
                          {"Default", "KQ7_LEGACY"},
                          {"DEFAULT", "DEFAULT"},
                          {"basic_mat", "basic_mat"},
                          {OgreBridge::ShaderGeneratorScheme(), "KQ7_LEGACY"}};
    int n = 0;
    scene();
    for (const Case& c : cases) {
      // Each case needs a material of its own, "scheme0" to "scheme5", because OGRE refuses a
      // second one with the same name in a group.
      Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create("scheme" + std::to_string(n), "sGeneral");
      // The scheme is set before the material is wrapped, since wrapping is what applies the rule.
      ogre->getTechnique(0)->setSchemeName(c.scheme);
      KQ7::SMaterial* material = scene()->CreateMaterial("sGeneral", ogre->getName(), false);
      KQ7::STechnique* technique = material->GetTechnique(0);
      EXPECT_EQ(ogre->getTechnique(0)->getSchemeName(), c.wrapped) << "scheme " << c.scheme;
      EXPECT_EQ(technique->GetOriginalScheme(), c.wrapped) << "scheme " << c.scheme;
      // SetSchemeName applies the rule too, but the original scheme stays as it was at wrapping.
      // For "basic_mat" the technique ends at "Other" while GetOriginalScheme still answers
      // "basic_mat".
      technique->SetSchemeName("Default");
      EXPECT_EQ(ogre->getTechnique(0)->getSchemeName(), "KQ7_LEGACY");
      technique->SetSchemeName("Other");
      EXPECT_EQ(ogre->getTechnique(0)->getSchemeName(), "Other");
      EXPECT_EQ(technique->GetOriginalScheme(), c.wrapped);
      n++;
    }
  });
}

TEST_F(MaterialWrappersTest, AnUnnamedTechniqueIsNamedByItsIndex) {
  onVm([&] {
    scene();
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create("named", "sGeneral");
    ogre->getTechnique(0)->setName("first");
    ogre->createTechnique();
    ogre->createTechnique();
    KQ7::SMaterial* material = scene()->CreateMaterial("sGeneral", "named", false);
    EXPECT_EQ(material->GetTechnique(0)->GetName(), "first");
    EXPECT_EQ(material->GetTechnique(1)->GetName(), "1");
    EXPECT_EQ(material->GetTechnique(2)->GetName(), "2");
    // The index serves as an answer and is not written back, so the OGRE technique remains
    // unnamed.
    EXPECT_EQ(ogre->getTechnique(2)->getName(), "");
  });
}

TEST_F(MaterialWrappersTest, AMaterialCarriesOneWidgetAtMost) {
  onVm([&] {
    KQ7::SMaterial* material = scene()->CreateMaterial("sGeneral", "widget", false);
    // These addresses point to no widget. The test stores and compares them, and they must not be
    // dereferenced.
    auto* w1 = reinterpret_cast<KQ7::SWidget*>(0x1000);
    auto* w2 = reinterpret_cast<KQ7::SWidget*>(0x2000);
    material->SetAssociatedWidget(w1);
    EXPECT_EQ(errorText([&] { material->SetAssociatedWidget(w2); }),
              "Cannot set widget on material: This material is already associated to a widget instance!");
    EXPECT_EQ(material->GetAssociatedWidget(), w1);
    // Null empties the slot, and after that another widget is accepted.
    material->SetAssociatedWidget(nullptr);
    material->SetAssociatedWidget(w2);
    EXPECT_EQ(material->GetAssociatedWidget(), w2);
    // Takes the made-up pointer off again so that it does not outlive the test on the material.
    material->SetAssociatedWidget(nullptr);
  });
}

TEST_F(MaterialWrappersTest, AMaterialOfOgresInternalGroupStaysAndItsEntitiesFallBackToBaseWhite) {
  onVm([&] {
    KQ7::SScene* s = scene();
    KQ7::SMaterial* material = s->CreateMaterial(Ogre::RGN_INTERNAL, "internalGroup", false);
    Ogre::MaterialPtr ogre = material->getOgreMaterialPointer();
    Ogre::Entity* entity = s->GetOgreScenePointer()->createEntity("cube", Ogre::SceneManager::PT_CUBE);
    entity->setMaterial(ogre);
    s->DeleteMaterial(material);
    // DeleteMaterial leaves a material of this group in OGRE's manager. In the test with two
    // scenes, the material in "General" disappears with its last wrapper.
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getByName("internalGroup", Ogre::RGN_INTERNAL), ogre);
    EXPECT_EQ(entity->getSubEntity(0)->getMaterialName(), "BaseWhite");
    // The wrapper's techniques went with it.
    EXPECT_FALSE(ogre->getTechnique(0)->getUserObjectBindings().getUserAny("STechnique").has_value());
    // The deletion above left the material registered, so the test removes it itself.
    Ogre::MaterialManager::getSingleton().remove(ogre);
  });
}

// Two scenes wrap one OGRE material: the newer wrapper holds the technique wrappers; whichever
// goes first, the other still binds its techniques and its material still draws.
TEST_F(MaterialWrappersTest, TwoScenesWrapOneMaterialAndEitherMayGoFirst) {
  // Both orders run through the same body, so each round must clean up fully: the second one
  // creates "a", "b", "shared" and the window again.
  for (const bool firstGoesFirst : {true, false}) {
    onVm([&] {
      KQ7::SWindow* window = makeRenderWindow(64, 48);
      KQ7::SScene* a = scene("a");
      KQ7::SScene* b = scene("b");
      KQ7::SMaterial* first = a->CreateMaterial("General", "shared", false);
      KQ7::STechnique* firstsTechnique = first->GetTechnique(0);
      ASSERT_NE(firstsTechnique, nullptr);
      KQ7::SMaterial* second = b->CreateMaterial("General", "shared", false);
      ASSERT_EQ(first->getOgreMaterialPointer(), second->getOgreMaterialPointer());
      ASSERT_NE(second->GetTechnique(0), nullptr);
      EXPECT_EQ(second->GetTechnique(0)->GetParentMaterial(), second);
      // Both wrappers find the same technique wrapper, and its parent is the second material, the
      // one made last.
      EXPECT_EQ(first->GetTechnique(0), second->GetTechnique(0));

      KQ7::SMaterial* survivor = firstGoesFirst ? second : first;
      KQ7::SScene* survivorScene = firstGoesFirst ? b : a;
      (firstGoesFirst ? a : b)->DeleteMaterial(firstGoesFirst ? first : second);
      Ogre::MaterialPtr shared = Ogre::MaterialManager::getSingleton().getByName("shared", "General");
      ASSERT_TRUE(shared);
      EXPECT_EQ(shared, survivor->getOgreMaterialPointer());
      ASSERT_NE(survivor->GetTechnique(0), nullptr);
      // When the second wrapper goes first, the technique wrappers it held go with it.
      // GetTechnique on the first must then bind new ones whose parent is the first.
      EXPECT_EQ(survivor->GetTechnique(0)->GetParentMaterial(), survivor);
      ASSERT_NE(survivor->GetTechnique(0)->GetPass(0), nullptr);

      // The survivor's material draws a cube filling the window in its own colour.
      survivor->SetAmbientColor(0.0f, 0.0f, 0.0f, 1.0f);
      survivor->SetDiffuseColor(0.0f, 0.0f, 0.0f, 1.0f);
      // Ambient and diffuse are black, so the green comes from self-illumination and the pixel
      // does not depend on lights in the scene.
      survivor->SetSelfIlluminationColor(0.0f, 1.0f, 0.0f, 1.0f);
      Ogre::SceneManager* manager = survivorScene->GetOgreScenePointer();
      Ogre::Camera* camera = manager->createCamera("eye");
      // OGRE's default near distance is 100, which would cut away the front face only 10 units
      // ahead.
      camera->setNearClipDistance(0.1f);
      // OGRE's prefab cube has sides of 100 units, so its front face lies at z = 50, 10 units
      // before the camera at z = 60, and more than fills the view.
      Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 60));
      eye->attachObject(camera);
      Ogre::Entity* cube = manager->createEntity("cube", Ogre::SceneManager::PT_CUBE);
      cube->setMaterial(shared);
      manager->getRootSceneNode()->attachObject(cube);
      Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
      viewport->setBackgroundColour(Ogre::ColourValue::Black);
      for (int i = 0; i < 2; i++) root().Update();
      // The middle of the 64 by 48 window. The limits leave a few steps of 255 for rounding: green
      // must be at least 248, red and blue at most 7.
      const auto centre = pixelAt(window, 32, 24);
      EXPECT_LT(centre[0], 8);
      EXPECT_GT(centre[1], 247);
      EXPECT_LT(centre[2], 8);

      // The viewport uses a camera that belongs to the surviving scene, so it is removed before
      // that scene is deleted.
      window->GetOgreRenderWindowPointer()->removeAllViewports();
      survivorScene->DeleteMaterial(survivor);
      // With its last wrapper gone the OGRE material is gone too, so the next round starts with a
      // new "shared".
      EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName("shared", "General"));
      root().DeleteScene(a);
      root().DeleteScene(b);
      root().DeleteRenderWindow(window);
    });
  }
}

}  // namespace
