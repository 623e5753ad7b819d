// The scene's material and texture registries: creation and its refusals per resource group,
// look-ups across groups, deletion one by one, by group and all together, the point size of the
// materials and the default image-based-lighting texture.
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "engine_fixture.h"

namespace {

// The tests get their scene through scene(), which makes "s" on the first call and finds it again
// on later ones. None of them opens a window.
class SceneMaterialsTest : public EngineTest {
 protected:
  // The scene "s" and its own group "sGeneral" beside OGRE's "General".
  KQ7::SScene* scene() { return root().GetScene("s") ? root().GetScene("s") : root().CreateScene("s"); }
};

TEST_F(SceneMaterialsTest, ANameIsUniqueInItsGroupOnlyAndUnknownGroupsAreRefused) {
  onVm([&] {
    KQ7::SScene* s = scene();
    KQ7::SMaterial* first = s->CreateMaterial("General", "m", false);
    EXPECT_EQ(first->GetGroupName(), "General");
    EXPECT_EQ(first->getOgreMaterialPointer()->getGroup(), "General");
    // A second material of one name in one group throws, and the whole message is compared, so
    // rewording it in the engine breaks this test.
    EXPECT_EQ(errorText([&] { s->CreateMaterial("General", "m", false); }),
              "A material named \"m\" already exist in resource group \"General\", material creation aborted!");
    KQ7::SMaterial* second = s->CreateMaterial("sGeneral", "m", false);
    EXPECT_NE(first, second);
    // Group names are matched by case: "general" is refused although "General" exists.
    EXPECT_EQ(errorText([&] { s->CreateMaterial("general", "m", false); }),
              "No ressource group named \"general\" found, material creation aborted!");
    EXPECT_EQ(errorText([&] { s->CreateTexture("nowhere", "t", "none.png", 4, 4); }),
              "No ressource group named \"nowhere\" found, texture creation aborted!");
    EXPECT_EQ(s->GetMaterials("general"), nullptr);
    // One "m" in each of the two groups; the two refused creations added nothing.
    EXPECT_EQ(s->GetMaterials().size(), 2u);
  });
}

TEST_F(SceneMaterialsTest, LookUpsSearchOtherGroupsOnlyWhenAsked) {
  onVm([&] {
    KQ7::SScene* s = scene();
    KQ7::SMaterial* material = s->CreateMaterial("sGeneral", "only", false);
    EXPECT_EQ(s->GetMaterial("sGeneral", "only", false), material);
    EXPECT_EQ(s->GetMaterial("General", "only", false), nullptr);
    // The third argument lets the search go on into other groups. With it, asking "General" still
    // finds the material of "sGeneral"; a name held by neither group stays null.
    EXPECT_EQ(s->GetMaterial("General", "only", true), material);
    EXPECT_EQ(s->GetMaterial("General", "other", true), nullptr);
    // Techniques carry their wrapper, which leads back to the material.
    Ogre::Technique* technique = material->getOgreMaterialPointer()->getTechnique(0);
    ASSERT_NE(KQ7::TechniqueWrapperOf(technique), nullptr);
    EXPECT_EQ(KQ7::TechniqueWrapperOf(technique)->GetParentMaterial(), material);
  });
}

TEST_F(SceneMaterialsTest, TheLastDeletionOfAGroupRemovesItAndOgresMaterialGoesToo) {
  onVm([&] {
    KQ7::SScene* s = scene();
    KQ7::SMaterial* a = s->CreateMaterial("sGeneral", "a", false);
    KQ7::SMaterial* b = s->CreateMaterial("sGeneral", "b", false);
    s->DeleteMaterial(a);
    ASSERT_NE(s->GetMaterials("sGeneral"), nullptr);
    // The group's entry shrinks from two materials to one here. Once b goes as well, the look-up
    // gives null and not an empty collection, so callers must test the pointer.
    EXPECT_EQ(s->GetMaterials("sGeneral")->size(), 1u);
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName("a", "sGeneral"));
    s->DeleteMaterial(b);
    EXPECT_EQ(s->GetMaterials("sGeneral"), nullptr);
    // BaseWhite is cloned, so OGRE's own stays when the wrapper goes.
    KQ7::SMaterial* white = s->CreateMaterial("sGeneral", "BaseWhite", false);
    EXPECT_NE(white->getOgreMaterialPointer(), Ogre::MaterialManager::getSingleton().getDefaultMaterial(true));
    s->CleanGroupMaterials("sGeneral");
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getDefaultMaterial(true));
    EXPECT_TRUE(s->GetMaterials().empty());
    s->CleanGroupMaterials("nothing here");
  });
}

TEST_F(SceneMaterialsTest, ASecondTextureOfOneNameIsNullAndAMissingFileLeavesNoTexture) {
  onVm([&] {
    KQ7::SScene* s = scene();
    KQ7::STexture* first = s->CreateTexture("sGeneral", "t", "no such file.png", 12, 8);
    ASSERT_NE(first, nullptr);
    // A file that cannot be read is logged and not thrown. The wrapper exists without an OGRE
    // texture, so code that uses a texture must check this pointer as well.
    EXPECT_FALSE(first->getOgreTexturePointer());
    EXPECT_TRUE(logged("An exception has occurred: "));
    // The name is taken even though the first load failed. Unlike a second material, a second
    // texture gives null and throws nothing.
    EXPECT_EQ(s->CreateTexture("sGeneral", "t", "no such file.png", 4, 4), nullptr);
    EXPECT_EQ(s->GetTexture("sGeneral", "t"), first);
    EXPECT_EQ(s->GetTexture("General", "t"), nullptr);

    Ogre::Image image(Ogre::PF_BYTE_RGBA, 3, 5);
    KQ7::STexture* fromImage = s->CreateTexture("General", "t", image);
    ASSERT_NE(fromImage, nullptr);
    EXPECT_EQ(fromImage->getOgreTexturePointer()->getHeight(), 5u);
    // A null texture is accepted and changes nothing. Deleting first, the last texture of
    // "sGeneral", then drops the entry of that group, while the "t" of "General" stays until
    // DeleteAllTextures.
    s->DeleteTexture(nullptr);
    s->DeleteTexture(first);
    EXPECT_EQ(s->GetTextures("sGeneral"), nullptr);
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().getByName("t", "sGeneral"));
    s->DeleteAllTextures();
    EXPECT_TRUE(s->GetTextures().empty());
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().getByName("t", "General"));
  });
}

TEST_F(SceneMaterialsTest, PointSizeReachesThePassesDrawnAsPointsOnly) {
  onVm([&] {
    KQ7::SScene* s = scene();
    Ogre::Pass* points = s->CreateMaterial("sGeneral", "p", false)->getOgreMaterialPointer()->getTechnique(0)->getPass(0);
    // The mode is set before the size because SetMaterialsPointSize picks the passes by their mode
    // when it is called. The two materials lie in different groups, so the call has to look beyond
    // a single group.
    points->setPolygonMode(Ogre::PM_POINTS);
    Ogre::Pass* solid = s->CreateMaterial("General", "q", false)->getOgreMaterialPointer()->getTechnique(0)->getPass(0);
    s->SetMaterialsPointSize(7.5f);
    EXPECT_EQ(points->getPointSize(), 7.5f);
    EXPECT_EQ(solid->getPointSize(), 1.0f);
  });
}

TEST_F(SceneMaterialsTest, TheDefaultLightingTextureIsClearedByAnEmptyNameAndByAFailure) {
  onVm([&] {
    KQ7::SScene* s = scene();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, 2, 2);
    // The image is registered with OGRE under this name, so SetDefaultIBL finds a texture without
    // a file on disk.
    Ogre::TextureManager::getSingleton().loadImage("ibl.png", "sGeneral", image);
    s->SetDefaultIBL("ibl.png");
    ASSERT_TRUE(s->GetDefaultIBL());
    EXPECT_EQ(s->GetDefaultIBL()->getName(), "ibl.png");
    s->SetDefaultIBL("");
    EXPECT_FALSE(s->GetDefaultIBL());
    s->SetDefaultIBL("ibl.png");
    // A valid texture was set just before, so the null result shows that a failed load clears the
    // old one and does not keep it.
    s->SetDefaultIBL("missing ibl.dds");
    EXPECT_FALSE(s->GetDefaultIBL());
    EXPECT_TRUE(logged("SScene::SetDefaultIBL error: "));
  });
}

TEST_F(SceneMaterialsTest, AClearAndTheSceneDeletionEmptyBothRegistries) {
  onVm([&] {
    KQ7::SScene* s = scene();
    s->CreateMaterial("sGeneral", "m", false);
    s->CreateTexture("General", "t", "none.png", 2, 2);
    s->clearOgreScene();
    EXPECT_TRUE(s->GetMaterials().empty());
    EXPECT_TRUE(s->GetTextures().empty());
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName("m", "sGeneral"));
    // The scene takes materials again after a clear. This one lies in "General", a group that
    // outlives the scene, so deleting the scene has to remove the material by itself.
    s->CreateMaterial("General", "m2", false);
    root().DeleteScene(s);
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName("m2", "General"));
  });
}

}  // namespace
