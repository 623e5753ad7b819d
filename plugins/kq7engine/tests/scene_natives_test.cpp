// The scene package as scripts call it: its rows, its events' numbers, scenes with their resource
// locations over the partitions, deletion (also from the scene's own callback), the four render
// callbacks over frames, the node, entity and animation natives with the objects they make, foreign
// model files loaded or converted into engine files, and the scene emptied for reuse.
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "KQ7Anim.h"
#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7ObjectNatives.h"
#include "KQ7PhysicWorld.h"
#include "KQ7EntityBinders.h"
#include "KQ7Scene.h"
#include "KQ7SceneEvents.h"
#include "KQ7SceneNatives.h"
#include "KQ7StereoManager.h"
#include "KQ7Skeleton.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "objects.h"
#include "package_rows.h"
#include "partitions.h"

namespace fs = std::filesystem;

namespace {

using Row = PackageRow;

// In the rows below, a constant carries this mark where a native carries its argument count, and
// its value stands in the last column; natives have 0 there.
constexpr intptr_t C = NATIVE_CONSTANT;
// A callback gets the scene, the user value u0 and an integer. The registering native takes the
// scene, the function and the user value, and returns the scene, which lets registrations nest.
const char* const CB = "fun [KQ7_SCENE fun [KQ7_SCENE u0 I] u1 u0] KQ7_SCENE";

// The converter flags are distinct powers of two from 1 to 16384, so scripts can combine them in
// one integer. For a native, the count has to match its type: KQ7SceneLoadFile has 5 for
// KQ7_SCENE, S, P, KQ7_OBJECT and I. A row added to the package, moved or retyped has to change
// here too.
const Row EXPECTED[] = {
    {"KQ7CONVERTER_SPLIT_LARGE_MESHES", C, "I", 1},
    {"KQ7CONVERTER_GEN_SMOOTH_NORMALS", C, "I", 2},
    {"KQ7CONVERTER_OPTIMIZE_MESHES", C, "I", 4},
    {"KQ7CONVERTER_OPTIMIZE_SCENEGRAPH", C, "I", 8},
    {"KQ7CONVERTER_ROTATE_X", C, "I", 16},
    {"KQ7CONVERTER_GEN_LOD", C, "I", 32},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES", C, "I", 64},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_VERYLOW", C, "I", 128},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_LOW", C, "I", 256},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_MEDIUM", C, "I", 512},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_HIGH", C, "I", 1024},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_VERYHIGH", C, "I", 2048},
    {"KQ7CONVERTER_MERGE_DIRECTORY_ANIMATIONS", C, "I", 4096},
    {"KQ7CONVERTER_REMOVE_ROOT_XZ_TRANSLATION", C, "I", 8192},
    {"KQ7CONVERTER_SKELETAL_ANIMATION_IN_PLACE", C, "I", 16384},
    {"KQ7SceneCreate", 2, "fun [Chn S] KQ7_SCENE", 0},
    {"KQ7SceneDelete", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7CbScenePreRender", 3, CB, 0},
    {"KQ7CbScenePreRenderPhysic", 3, CB, 0},
    {"KQ7CbScenePreRender2", 3, CB, 0},
    {"KQ7CbScenePostRender", 3, CB, 0},
    {"KQ7SceneLoadEntity", 4, "fun [KQ7_SCENE S S P] KQ7_OBJECT", 0},
    {"KQ7SceneLoadEntityByResourceName", 4, "fun [KQ7_SCENE S S S] KQ7_OBJECT", 0},
    {"KQ7SceneLoadEntityInBackground", 6, "fun [KQ7_SCENE S S P fun [KQ7_OBJECT u0] u1 u0] KQ7_OBJECT", 0},
    {"KQ7SceneCloneEntity", 3, "fun [KQ7_SCENE S KQ7_OBJECT] KQ7_OBJECT", 0},
    {"KQ7SceneCloneAnimation", 3, "fun [KQ7_SCENE KQ7_ANIM S] KQ7_ANIM", 0},
    {"KQ7SceneCloneAnimTrack", 4, "fun [KQ7_SCENE KQ7_OBJECT KQ7_ANIM KQ7_ANIMTRACK] KQ7_ANIMTRACK", 0},
    {"KQ7SceneGetNode", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", 0},
    {"KQ7SceneGetObject", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", 0},
    {"KQ7SceneNodeCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", 0},
    {"KQ7SceneCreateAnimationSequence", 2, "fun [KQ7_SCENE S] KQ7_ANIM", 0},
    {"KQ7SceneGetAnimation", 2, "fun [KQ7_SCENE S] KQ7_ANIM", 0},
    {"KQ7SceneGetAnimations", 1, "fun [KQ7_SCENE] [KQ7_ANIM r1]", 0},
    {"KQ7SceneGetNumAnimations", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SceneLoadFile", 5, "fun [KQ7_SCENE S P KQ7_OBJECT I] I", 0},
    {"KQ7SceneLoadFileEx", 6, "fun [KQ7_SCENE S P KQ7_OBJECT I F] I", 0},
    {"KQ7SceneConvertFile", 3, "fun [P S I] P", 0},
    {"KQ7SceneConvertFileEx", 4, "fun [P S I F] P", 0},
    {"KQ7SceneClear", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SceneSetSkyBox", 7, "fun [KQ7_SCENE KQ7_MATERIAL F [F F F F] S I I] I", 0},
    {"KQ7SceneSetSkyBoxEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SceneGetSkyBoxParameters", 1, "fun [KQ7_SCENE] [KQ7_MATERIAL F [F F F F] I I]", 0},
    {"KQ7SceneSetSkyDome", 12, "fun [KQ7_SCENE KQ7_MATERIAL F [F F F F] F F I I I S I I] I", 0},
    {"KQ7SceneSetSkyDomeEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SceneGetSkyDomeParameters", 1, "fun [KQ7_SCENE] [KQ7_MATERIAL F F F I I I [F F F F] I I]", 0},
    {"KQ7SceneSetSkyPlane", 12, "fun [KQ7_SCENE KQ7_MATERIAL F [F F F] F F F I I S I I] I", 0},
    {"KQ7SceneSetSkyPlaneEnable", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SceneGetSkyPlaneParameters", 1, "fun [KQ7_SCENE] [KQ7_MATERIAL F F F I I F [F F F] I I]", 0},
    {"KQ7SceneSetFog", 6, "fun [KQ7_SCENE I I F F F] I", 0},
    {"KQ7SceneGetFogMode", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SceneGetFogColor", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SceneGetFogDensity", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7SceneGetFogStart", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7SceneGetFogEnd", 1, "fun [KQ7_SCENE] F", 0},
    {"KQ7SceneSetAmbientLight", 2, "fun [KQ7_SCENE I] I", 0},
    {"KQ7SceneGetAmbientLight", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SceneGetMaterial", 3, "fun [KQ7_SCENE S S] KQ7_MATERIAL", 0},
    {"KQ7SceneGetTexture", 3, "fun [KQ7_SCENE S S] KQ7_TEXTURE", 0},
    {"KQ7SceneLoadResource", 4, "fun [KQ7_SCENE S P I] I", 0},
    {"KQ7SceneLoadResourceMaterial", 3, "fun [KQ7_SCENE S S] I", 0},
    {"KQ7SceneUnloadResource", 3, "fun [KQ7_SCENE S I] I", 0},
    {"KQ7SceneParseMaterialsFromGroup", 2, "fun [KQ7_SCENE S] [KQ7_MATERIAL r1]", 0},
    {"KQ7SceneParseCompositorsFromGroup", 2, "fun [KQ7_SCENE S] [S r1]", 0},
    {"KQ7SceneParseParticleSystemsFromGroup", 2, "fun [KQ7_SCENE S] [S r1]", 0},
    {"KQ7SceneParseSchemeFromGroup", 2, "fun [KQ7_SCENE S] [S r1]", 0},
    {"KQ7SceneSetMaterialsPointSize", 2, "fun [KQ7_SCENE F] KQ7_SCENE", 0},
    {"KQ7SceneSetDefaultIBL", 2, "fun [KQ7_SCENE P] I", 0},
    {"KQ7PlaneCreate", 6, "fun [KQ7_SCENE S S [F F] [I I] [F F]] KQ7_OBJECT", 0},
    {"KQ7SphereCreate", 6, "fun [KQ7_SCENE S S F I I] KQ7_OBJECT", 0},
    {"KQ7ConeCreate", 6, "fun [KQ7_SCENE S S F F I] KQ7_OBJECT", 0},
    {"KQ7OctahedronCreate", 6, "fun [KQ7_SCENE S S F F F] KQ7_OBJECT", 0},
    {"KQ7SceneSetNavigationMeshParams", 10, "fun [KQ7_SCENE F F F F F F I F F] KQ7_SCENE", 0},
    {"KQ7SceneGetNavigationMeshParams", 1, "fun [KQ7_SCENE] [F F F F F F I F F]", 0},
    {"KQ7SceneGetNavigationRandomPosition", 1, "fun [KQ7_SCENE] [F F F]", 0},
    {"KQ7SceneGetNavigationRandomPositionInCircle", 3, "fun [KQ7_SCENE [F F F] F] [F F F]", 0},
    {"KQ7SceneGetNavigationPosition", 2, "fun [KQ7_SCENE [F F F]] [F F F]", 0},
    {"KQ7SceneUpdateNavigationMesh", 1, "fun [KQ7_SCENE] I", 0},
    {"KQ7SceneSetNavigationMeshConnections", 2, "fun [KQ7_SCENE [[[F F F] [F F F] F I] r1]] I", 0},
};

TEST(ScenePackageTableTest, TheRowsAreTheConstantsThenTheNatives) {
  ExpectPackageRows(KQ7::natKQ7Scene, KQ7::natKQ7SceneCount, EXPECTED, std::size(EXPECTED));
}

// Scenes on an unplugged channel, over two partitions of the test's own; the first holds the test
// meshes: the skinned mesh and its skeleton at its root, the pose mesh in "meshes/".
class SceneNativesTest : public EngineTest {
 protected:
  // The directories are made and filled before the partitions are registered over them, and the
  // script is compiled last, inside the running VM.
  void SetUp() override {
    EngineTest::SetUp();
    // mkdtemp writes the unique name into this array, so it must be a writable array and not a
    // pointer to a literal. Each test gets a tree of its own.
    char name[] = "/tmp/kq7parts.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    parts_ = name;
    fs::create_directories(parts_ + "/one/meshes");
    fs::create_directories(parts_ + "/two");
    fs::create_directories(parts_ + "/cache");
    for (const char* file : {"skinned.mesh", "skinned.skeleton"}) {
      fs::copy_file(std::string(KQ7_TEST_MESHES) + "/" + file, parts_ + "/one/" + file);
    }
    fs::copy_file(std::string(KQ7_TEST_MESHES) + "/poses.mesh", parts_ + "/one/meshes/poses.mesh");
    onVm([&] {
      // The partitions registered earlier are dropped first, so the list afterwards holds the
      // test's own, in the order of these calls.
      SPdesallocpackdir();
      SPregistPart((parts_ + "/cache/").c_str(), "0", 0);
      SPregistPart((parts_ + "/one/").c_str(), "0", 2);
      SPregistPart((parts_ + "/two/").c_str(), "", 2);
      SPinitpack();
      // The callbacks leave their trace in `seen`. note called with "pre" and 1500 adds "pre:1500
      // ", or "pre:1500? " when the object it got is not `s`; loaded marks an object other than
      // `e` in the same way. doom deletes the scene that called it and then asks a native about
      // that scene, to record whether it still answers.
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof e = KQ7_OBJECT;;\n"
                        "var seen = \"\";;\n"
                        "var loads = 0;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"
                        "fun note(o, u, v) = set seen = strcat seen strcat u strcat \":\" strcat itoa v\n"
                        "  strcat (if o == s then \"\" else \"?\") \" \"; 0;;\n"
                        "fun doom(o, u, v) = KQ7SceneDelete o; set seen = strcat seen strcat \"doom \"\n"
                        "  if (KQ7SceneGetNumAnimations o) == nil then \"nil\" else \"live\"; 0;;\n"
                        "fun loaded(o, u) = set loads = loads + 1;\n"
                        "  set seen = strcat seen strcat u (if o == e then \"\" else \"?\"); 0;;\n"),
                0)
          << log->text();
      // This fills `chn`, the channel on which the tests create their scenes, so it has to run
      // before the first KQ7SceneCreate.
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
    });
  }
  // Undoes SetUp from the inside out: the channel goes while the engine still runs, then the
  // partitions, then the engine, and the directory tree last, when nothing uses its files any
  // more.
  void TearDown() override {
    onVm([&] {
      // Killing the channel deletes its objects, and the engine objects with them.
      evaluate("_killchannel chn");
      SPdesallocpackdir();
    });
    EngineTest::TearDown();
    fs::remove_all(parts_);
  }

  // The VM thread: a window, so that scenes can be made, and the scene "main" in `s`.
  void withMainScene() {
    // The window comes first: without one, KQ7SceneCreate answers nil and logs an error.
    window = makeRenderWindow(32, 32);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"main\""), 1) << log->text();
    scene = root().GetScene("main");
    ASSERT_NE(scene, nullptr);
    // The script's value and the root's look-up must lead to the same scene, since later checks
    // mix script calls on `s` with direct calls on `scene`.
    ASSERT_EQ(pointerOf("s"), scene);
  }
  // The native pointer held by the value of a Zelm expression.
  void* pointerOf(const std::string& expression) {
    // The expression is run for its effect too, so passing one that creates something creates it
    // on every call. The same holds for isNil and intOf.
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return zelm::pointerOf(m, result());
  }
  bool isNil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return result() == NIL;
  }
  int intOf(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return resultInt();
  }
  std::string seen() {
    // Reading also resets the trace, so each call gives what the callbacks wrote since the one
    // before. The text is copied out before the second evaluation replaces the result.
    EXPECT_EQ(evaluate("seen"), 1);
    const std::string text = resultString();
    EXPECT_EQ(evaluate("set seen = \"\""), 1);
    return text;
  }
  // The scene's registered nodes of a kind.
  int nodesOfType(KQ7::SNode::NodeType type) const {
    // The root node is not in this list: after a clear the list is empty while GetRootNode still
    // answers.
    int n = 0;
    for (const auto& entry : scene->GetNodeList()) n += entry.second->GetNodeType() == type ? 1 : 0;
    return n;
  }

  // Root of this test's files, without a trailing slash. It is also compared with paths in log
  // messages, so it has to be spelled as it was registered.
  std::string parts_;
  // window and scene are borrowed from the engine's root. They dangle once DeleteRenderWindow or
  // KQ7SceneDelete has run, so later checks go through look-ups in the root.
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
};

TEST_F(SceneNativesTest, TheSceneEventsComeAfterTheLoadedEventAndNoSceneBeforeAWindow) {
  onVm([&] {
    // The animation and object packages' loaders, which run before the scene's, take the animation's
    // and the crowd's events between.
    ASSERT_GE(KQ7::OBJECT_LOADED_EVENT, 0);
    EXPECT_EQ(KQ7::ANIMATION_END_EVENT, KQ7::OBJECT_LOADED_EVENT + 1);
    EXPECT_EQ(KQ7::OBJECT_CHARACTER_EVENT, KQ7::OBJECT_LOADED_EVENT + 2);
    // The numbers follow the order of registration, not of the frame: if the loaded event were 10,
    // the scene's events would be 13, 14, 15 and 16, with the physics one last although it runs
    // second in a frame.
    EXPECT_EQ(KQ7::SCENE_PRE_RENDER_EVENT, KQ7::OBJECT_LOADED_EVENT + 3);
    EXPECT_EQ(KQ7::SCENE_PRE_RENDER_EVENT2, KQ7::OBJECT_LOADED_EVENT + 4);
    EXPECT_EQ(KQ7::SCENE_POST_RENDER_EVENT, KQ7::OBJECT_LOADED_EVENT + 5);
    EXPECT_EQ(KQ7::SCENE_PRE_RENDER_PHYSIC_EVENT, KQ7::OBJECT_LOADED_EVENT + 6);
    EXPECT_EQ(intOf("KQ7CONVERTER_SKELETAL_ANIMATION_IN_PLACE"), 16384);

    // No window has been made in this test so far, which is what causes the refusal; the scene
    // list must stay empty.
    EXPECT_TRUE(isNil("KQ7SceneCreate chn \"early\""));
    EXPECT_TRUE(logged("KQ7SceneCreate Error: Create a window first to initialise ressources."));
    EXPECT_TRUE(root().GetSceneList().empty());
  });
}

TEST_F(SceneNativesTest, ASceneFindsFilesInEveryPartitionAndRefusedNamesLeaveNothing) {
  onVm([&] {
    withMainScene();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    std::vector<std::string> roots;
    // The expected list is read from the VM's own chain of partitions, in its order. Location i of
    // the scene's group is then compared with partition i, so order counts as well as content.
    for (auto* p = static_cast<const Packdir*>(ww->SCgetExtra("FirstPack")); p; p = p->next) roots.push_back(p->path);
    ASSERT_GE(roots.size(), 2u);
    // A reference to the group's own list. The group is destroyed with the scene further down, so
    // it must not be used after the deletion.
    const auto& locations = groups.getResourceLocationList("mainGeneral");
    ASSERT_EQ(locations.size(), roots.size());
    for (size_t i = 0; i < roots.size(); i++) {
      SCOPED_TRACE(roots[i]);
      EXPECT_EQ(locations[i].archive->getName(), roots[i]);
      EXPECT_EQ(locations[i].archive->getType(), "ZelmFileSystem");
      EXPECT_TRUE(locations[i].archive->isReadOnly());
      EXPECT_FALSE(locations[i].recursive);
      EXPECT_EQ(locations[i].archive->getName().find('\\'), std::string::npos);
    }

    // A taken name, NIL arguments and the empty name (whose group would be OGRE's "General").
    const size_t general = groups.getResourceLocationList("General").size();
    EXPECT_TRUE(isNil("KQ7SceneCreate chn \"main\""));
    EXPECT_TRUE(logged("Create a buffer first"));
    // The refused second "main" must neither replace the first scene nor add its locations to the
    // group a second time.
    EXPECT_EQ(root().GetScene("main"), scene);
    EXPECT_EQ(groups.getResourceLocationList("mainGeneral").size(), roots.size());
    EXPECT_TRUE(isNil("KQ7SceneCreate chn nil"));
    EXPECT_TRUE(isNil("KQ7SceneCreate nil \"other\""));
    EXPECT_TRUE(isNil("KQ7SceneCreate chn \"\""));
    EXPECT_EQ(root().GetSceneList().size(), 1u);
    // The scene's group is its name followed by "General", so an empty name would give exactly
    // "General". The refusal must neither destroy that group nor add locations to it, hence the
    // count taken before.
    ASSERT_TRUE(groups.resourceGroupExists("General"));
    EXPECT_EQ(groups.getResourceLocationList("General").size(), general);
    // One scene object in total: the refused creations left none behind.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7SCENETYPE), 1);
    // The root node's object hangs under the scene's, found by the root's name only by GetObject.
    const std::string rootName = scene->GetRootNode()->GetName();
    EXPECT_EQ(pointerOf("KQ7SceneGetObject s \"" + rootName + "\""), scene->GetRootNode());
    EXPECT_TRUE(isNil("KQ7SceneGetNode s \"" + rootName + "\""));
    EXPECT_TRUE(isNil("KQ7SceneGetObject s \"nobody\""));
    EXPECT_TRUE(logged("KQ7SceneGetObject : Node is NULL : nobody \n"));
    EXPECT_TRUE(isNil("KQ7SceneGetNode s \"nobody\""));

    EXPECT_EQ(intOf("KQ7SceneDelete s"), 1);
    // `s` still holds its value after the first deletion. Deleting it again answers 1 and does no
    // harm, while a nil argument answers nil.
    EXPECT_EQ(intOf("KQ7SceneDelete s"), 1);
    EXPECT_TRUE(isNil("KQ7SceneDelete nil"));
    EXPECT_TRUE(root().GetSceneList().empty());
    EXPECT_FALSE(groups.resourceGroupExists("mainGeneral"));
    // Zero includes the object of the root node, which went with the scene.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), 0);
    // A value whose scene is gone is treated like nil by the natives.
    EXPECT_TRUE(isNil("KQ7SceneNodeCreate s \"late\""));
    root().DeleteRenderWindow(window);
  });
}

TEST_F(SceneNativesTest, TheFourCallbacksRunInTheFramesOrderUntilSilenced) {
  onVm([&] {
    withMainScene();
    // A fixed clock makes the numbers in the trace predictable. It ignores its argument, so the
    // events before and after the rendering both report 1500.
    scene->SetFrameClock([](bool) { return 1500; });
    // The calls nest from the inside out. KQ7CbScenePreRender takes `s` and the first pair, @note
    // "pre", and returns the scene for KQ7CbScenePreRenderPhysic, which takes "phys"; then come
    // "pre2" and "post". The pairs after `s` therefore stand in the reverse order of the function
    // names.
    ASSERT_EQ(evaluate("KQ7CbScenePostRender KQ7CbScenePreRender2 KQ7CbScenePreRenderPhysic KQ7CbScenePreRender s"
                       " @note \"pre\" @note \"phys\" @note \"pre2\" @note \"post\""),
              1)
        << log->text();
    EXPECT_EQ(zelm::pointerOf(m, result()), scene);
    for (int frame = 0; frame < 3; frame++) root().Update();
    const std::string frame = "pre:1500 phys:1500 pre2:1500 post:1500 ";
    EXPECT_EQ(seen(), frame + frame + frame);
    // A nil function removes this one callback; the other three go on.
    ASSERT_EQ(evaluate("KQ7CbScenePreRender2 s nil 0"), 1);
    root().Update();
    EXPECT_EQ(seen(), "pre:1500 phys:1500 post:1500 ");
    // With a nil scene nothing is registered. The next frame proves it, as its trace holds no
    // "nil:" entry and the old "pre" callback still runs.
    EXPECT_TRUE(isNil("KQ7CbScenePreRender nil @note \"nil\""));
    root().Update();
    EXPECT_EQ(seen(), "pre:1500 phys:1500 post:1500 ");
    root().DeleteRenderWindow(window);
  });
}

TEST_F(SceneNativesTest, ASceneDeletedFromItsOwnCallbackFinishesTheFrame) {
  onVm([&] {
    withMainScene();
    // The sequence and the node give the scene some script objects, so the zero counts after the
    // deletion say something.
    ASSERT_EQ(evaluate("KQ7SceneCreateAnimationSequence s \"seq\""), 1);
    ASSERT_EQ(evaluate("KQ7SceneNodeCreate s \"n\""), 1);
    // doom runs at the first event of the frame, so the two notes would show up in the trace if
    // the later events still called back.
    ASSERT_EQ(evaluate("KQ7CbScenePostRender KQ7CbScenePreRender2 KQ7CbScenePreRender s"
                       " @doom \"pre\" @note \"pre2\" @note \"post\""),
              1);
    root().Update();
    // Its objects went at once, so the natives answer nil; its later callbacks did not run.
    EXPECT_EQ(seen(), "doom nil");
    // The `scene` member dangles from here on, so the checks ask the root and the VM.
    EXPECT_EQ(root().GetScene("main"), nullptr);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7SCENETYPE), 0);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), 0);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7ANIM), 0);
    // A second frame shows that nothing of the deleted scene is left to run.
    root().Update();
    EXPECT_EQ(seen(), "");
    root().DeleteRenderWindow(window);
  });
}

TEST_F(SceneNativesTest, EntitiesGetObjectsForTheirAnimationsAndSharedSkeletonsOneNode) {
  onVm([&] {
    withMainScene();
    // The counts are compared with this starting value because the scene's root node already has
    // an object.
    const int objects = OBJcountT(m, KQ7::KQ7OBJTYPE);
    ASSERT_EQ(evaluate("set e = KQ7SceneLoadEntity s nil \"posed\" _checkpack \"meshes/poses.mesh\""), 1);
    auto* posed = static_cast<KQ7::SEntity*>(pointerOf("e"));
    ASSERT_NE(posed, nullptr) << log->text();
    // The nil group of the call stands for the scene's own group.
    EXPECT_EQ(posed->GetGroupName(), "mainGeneral");
    auto* again = static_cast<KQ7::SEntity*>(
        pointerOf("KQ7SceneLoadEntityByResourceName s nil \"posed2\" \"meshes\\\\poses.mesh\""));
    ASSERT_NE(again, nullptr) << log->text();
    // The second load names the file with a backslash: the four in the C++ literal become two in
    // the script and one in its string. It must still reach the mesh loaded under the forward
    // slash, not a second copy.
    EXPECT_EQ(again->GetMesh(), posed->GetMesh());
    int animations = 0, tracks = 0;
    for (const auto& entry : posed->GetAnimations()) {
      animations++;
      tracks += entry.second->GetNumAnimationsTracks();
      // An animation without a script object has the index -1.
      EXPECT_NE(entry.second->GetZelmIndex(), -1) << entry.first;
    }
    ASSERT_GE(animations, 1);
    // The mesh is shared but the animations are not: each of the two entities has its own, with
    // their own tracks, so both counts double.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7ANIM), 2 * animations);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7ANIMTRACK), 2 * tracks);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), objects + 2);
    // A missing mesh, a taken name and a missing group name the engine's refusal.
    EXPECT_TRUE(isNil("KQ7SceneLoadEntity s nil \"lost\" _checkpack \"skinned.skeleton\""));
    EXPECT_TRUE(isNil("KQ7SceneLoadEntityByResourceName s nil \"lost\" \"nowhere.mesh\""));
    EXPECT_TRUE(isNil("KQ7SceneLoadEntity s nil \"posed\" _checkpack \"meshes/poses.mesh\""));
    EXPECT_TRUE(isNil("KQ7SceneLoadEntityByResourceName s \"Other\" \"other\" \"skinned.mesh\""));
    EXPECT_TRUE(isNil("KQ7SceneLoadEntity s nil nil _checkpack \"skinned.mesh\""));
    EXPECT_TRUE(logged("An exception has occurred: "));
    // Five loads were refused above, and none left an object behind.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), objects + 2);

    // Skeletal animations get objects with the skeleton only; two entities of one parent share one.
    ASSERT_EQ(evaluate("KQ7SceneNodeCreate s \"p\""), 1);
    KQ7::SNode* parent = scene->GetNode("p");
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(pointerOf("KQ7SceneLoadEntityByResourceName s nil \"a\" \"skinned.mesh\""), nullptr);
    ASSERT_NE(pointerOf("KQ7SceneLoadEntity s nil \"b\" _checkpack \"skinned.mesh\""), nullptr);
    const int before = OBJcountT(m, KQ7::KQ7ANIM) + OBJcountT(m, KQ7::KQ7OBJTYPE);
    // Loading the two skinned entities added no animation objects, so the count is still that of
    // the posed ones.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7ANIM), 2 * animations);
    auto* a = static_cast<KQ7::SEntity*>(scene->GetNode("a"));
    auto* b = static_cast<KQ7::SEntity*>(scene->GetNode("b"));
    // Both entities are attached before the skeleton is made, because the shared node takes its
    // name from the parent: "p" and the skeleton "skinned" give "p.skinned".
    a->AttachToParent(parent);
    b->AttachToParent(parent);
    // The new objects go on the channel of the scene's object, so they die with it when the
    // channel is killed.
    const int32_t channel = KQ7::objectChannelOf(m, KQ7::KQ7SCENETYPE, scene);
    ASSERT_EQ(KQ7::createSkeletonAnimations(m, a, true, channel), 0);
    KQ7::SNode* skeleton = scene->GetNode("p.skinned");
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(a->GetSkeleton(), skeleton);
    const int bones = static_cast<int>(static_cast<KQ7::SSkeleton*>(skeleton)->GetNumBones());
    EXPECT_EQ(bones, 2);
    const int withSkeleton = OBJcountT(m, KQ7::KQ7ANIM) + OBJcountT(m, KQ7::KQ7OBJTYPE);
    // Two bones and one animation add 2 + 1 = 3 objects.
    EXPECT_EQ(withSkeleton, before + bones + static_cast<int>(skeleton->GetAnimations().size()));
    EXPECT_EQ(skeleton->GetAnimations().size(), 1u);
    // The second entity finds the node that the first one made and shares it, so the object count
    // does not move.
    ASSERT_EQ(KQ7::createSkeletonAnimations(m, b, true, channel), 0);
    EXPECT_EQ(b->GetSkeleton(), skeleton);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7ANIM) + OBJcountT(m, KQ7::KQ7OBJTYPE), withSkeleton);
    EXPECT_EQ(nodesOfType(KQ7::SNode::TYPE_SKELETON), 1);
    // A null entity is reported as 1, where the two calls above returned 0.
    EXPECT_EQ(KQ7::createSkeletonAnimations(m, nullptr, true, channel), 1);

    // A clone of an entity without skeleton node gets one of its own; a camera is no source.
    ASSERT_NE(pointerOf("KQ7SceneLoadEntity s nil \"c\" _checkpack \"skinned.mesh\""), nullptr);
    ASSERT_NE(pointerOf("KQ7SceneCloneEntity s \"c2\" KQ7SceneGetNode s \"c\""), nullptr) << log->text();
    auto* clone = static_cast<KQ7::SEntity*>(scene->GetNode("c2"));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->GetSkeleton(), nullptr);
    EXPECT_FALSE(clone->GetSkeleton()->IsShared());
    // A skeleton that is not shared is named after its entity and not after the parent, so clones
    // do not clash.
    EXPECT_EQ(clone->GetSkeleton()->GetName(), "c2.skinned");
    EXPECT_EQ(intOf("KQ7SceneGetNumAnimations s"), static_cast<int>(scene->GetNumAnimations()));
    KQ7::SCamera* camera = scene->CreateCamera("cam");
    // The camera gets a script object so that the look-up below finds it; the clone is then
    // refused for the node's type and not for a nil argument. The new object's value is left on
    // the VM's stack, and the pull removes it.
    ASSERT_EQ(KQ7::createObject(m, channel, camera, scene), 0);
    ww->MMpull(m);
    EXPECT_TRUE(isNil("KQ7SceneCloneEntity s \"c3\" KQ7SceneGetNode s \"cam\""));
    EXPECT_TRUE(isNil("KQ7SceneCloneEntity s \"c3\" nil"));
    EXPECT_EQ(scene->GetNode("c3"), nullptr);
    root().DeleteRenderWindow(window);
  });
}

TEST_F(SceneNativesTest, NodesSequencesAndTheRetiredNatives) {
  onVm([&] {
    withMainScene();
    // An empty list is nil in the script language, so a scene without animations answers the same
    // as a failed call; the count tells them apart.
    EXPECT_TRUE(isNil("KQ7SceneGetAnimations s"));
    EXPECT_EQ(intOf("KQ7SceneGetNumAnimations s"), 0);
    ASSERT_EQ(evaluate("KQ7SceneCreateAnimationSequence s \"seq\""), 1);
    void* sequence = zelm::pointerOf(m, result());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence, scene->GetAnimation("seq"));
    EXPECT_EQ(pointerOf("KQ7SceneGetAnimation s \"seq\""), sequence);
    EXPECT_EQ(pointerOf("hd KQ7SceneGetAnimations s"), sequence);
    // With the head checked and the tail nil, the list holds exactly one element.
    EXPECT_TRUE(isNil("tl KQ7SceneGetAnimations s"));
    EXPECT_EQ(intOf("KQ7SceneGetNumAnimations s"), 1);
    EXPECT_TRUE(isNil("KQ7SceneGetAnimation s \"none\""));
    EXPECT_TRUE(logged("Animation not found!\n"));
    // Both a taken name and a nil name are refused, as they are for nodes below.
    EXPECT_TRUE(isNil("KQ7SceneCreateAnimationSequence s \"seq\""));
    EXPECT_TRUE(isNil("KQ7SceneCreateAnimationSequence s nil"));

    ASSERT_NE(pointerOf("KQ7SceneNodeCreate s \"n\""), nullptr);
    EXPECT_EQ(pointerOf("KQ7SceneGetNode s \"n\""), scene->GetNode("n"));
    EXPECT_EQ(pointerOf("KQ7SceneGetObject s \"n\""), scene->GetNode("n"));
    EXPECT_TRUE(isNil("KQ7SceneNodeCreate s \"n\""));
    EXPECT_TRUE(isNil("KQ7SceneNodeCreate s nil"));
    EXPECT_TRUE(isNil("KQ7SceneNodeCreate nil \"m\""));
    // A node without object is not made one by a look-up.
    scene->CreateNode("bare");
    EXPECT_TRUE(isNil("KQ7SceneGetNode s \"bare\""));

    // The retired natives leave one nil in place of their arguments.
    const int32_t depth = ww->MMgetPP(m);
    // The native is called directly, so the test has to put its three arguments on the stack
    // itself.
    for (int32_t v : {NIL, ITOO(2), ITOO(3)}) ASSERT_EQ(ww->MMpush(m, v), 0);
    EXPECT_EQ(KQ7::KQ7SceneCloneAnimation(m), 0);
    // The stack position falls as values are pushed. Three went in and one came out, so it ends
    // one below the start, and the pull after it restores the balance for the next call.
    EXPECT_EQ(ww->MMgetPP(m), depth - 1);
    EXPECT_EQ(ww->MMget(m, 0), NIL);
    ww->MMpull(m);
    // The second native takes four arguments, so four are pushed, and again one nil has to remain.
    for (int32_t v : {ITOO(1), ITOO(2), ITOO(3), ITOO(4)}) ASSERT_EQ(ww->MMpush(m, v), 0);
    EXPECT_EQ(KQ7::KQ7SceneCloneAnimTrack(m), 0);
    EXPECT_EQ(ww->MMgetPP(m), depth - 1);
    EXPECT_EQ(ww->MMget(m, 0), NIL);
    ww->MMpull(m);
    EXPECT_TRUE(logged("DEPRECATED FUNCTION Call: KQ7SceneCloneAnimTrack\n"));
    root().DeleteRenderWindow(window);
  });
}

TEST_F(SceneNativesTest, BackgroundLoadsCallBackOnceFromTheEventQueueUnlessDeleted) {
  onVm([&] {
    withMainScene();
    ASSERT_EQ(evaluate("set e = KQ7SceneLoadEntityInBackground s nil \"bg\" _checkpack \"meshes/poses.mesh\" @loaded \"u\""), 1)
        << log->text();
    auto* entity = static_cast<KQ7::SEntity*>(zelm::pointerOf(m, result()));
    ASSERT_NE(entity, nullptr);
    // The entity and its object exist at once, but the OGRE entity comes with the load. Until then
    // callers get a null pointer here, and there are no animations.
    EXPECT_EQ(entity->getOgreEntityPointer(), nullptr);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7ANIM), 0);
    EXPECT_EQ(intOf("loads"), 0);
    // The frame lets the load proceed; the callback is then delivered while the events are pumped.
    root().Update();
    ASSERT_TRUE(runEventsUntil([&] { return intOf("loads") == 1; }, 5000)) << log->text();
    // No "?" after the "u", so the callback got the very object that the native had returned.
    EXPECT_EQ(seen(), "u");
    EXPECT_GE(OBJcountT(m, KQ7::KQ7ANIM), 1);
    // One more frame and further events must not deliver the callback a second time.
    root().Update();
    runEventsFor(100);
    EXPECT_EQ(intOf("loads"), 1);

    // The mesh is loaded now: the native still returns before its callback runs.
    EXPECT_EQ(evaluate("set e = KQ7SceneLoadEntityInBackground s nil \"bg2\" _checkpack \"meshes/poses.mesh\" @loaded \"v\";"
                       " loads"),
              1);
    // `loads` was read in the same evaluation, right after the native returned. It is still 1, so
    // the callback did not run inside the call.
    EXPECT_EQ(resultInt(), 1);
    // No frame is run here: for a mesh already in memory the event queue alone brings the
    // callback.
    ASSERT_TRUE(runEventsUntil([&] { return intOf("loads") == 2; }, 5000));
    EXPECT_EQ(seen(), "v");

    // An entity whose object goes before its load ends leaves nothing and calls nothing.
    const int objects = OBJcountT(m, KQ7::KQ7OBJTYPE), entities = nodesOfType(KQ7::SNode::TYPE_ENTITY);
    ASSERT_EQ(evaluate("set e = KQ7SceneLoadEntityInBackground s nil \"gone\" _checkpack \"skinned.mesh\" @loaded \"w\"; e"), 1)
        << log->text();
    ASSERT_NE(zelm::pointerOf(m, result()), nullptr);
    // The object is deleted before the next frame, while its load is still pending. The load then
    // has to end without an entity to finish and without calling loaded with "w".
    ww->OBJdelTM(m, KQ7::KQ7OBJTYPE, result());
    root().Update();
    runEventsFor(200);
    // Still 2 from the two loads before, and the object and entity counts are back at their
    // earlier values.
    EXPECT_EQ(intOf("loads"), 2);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), objects);
    EXPECT_EQ(nodesOfType(KQ7::SNode::TYPE_ENTITY), entities);
    EXPECT_EQ(scene->GetNode("gone"), nullptr);
    root().DeleteRenderWindow(window);
  });
}

// Foreign models: what the import made gets objects under the parent's, a skinned entity its own
// skeleton node with bones and a playing animation; files the importer cannot take answer NIL.
TEST_F(SceneNativesTest, ModelFilesLoadWithObjectsForWhatTheImportMadeAndBadFilesAnswerNil) {
  // The test needs the importer's sample models installed in this directory.
  const std::string models = "/usr/share/assimp/models/";
  fs::create_directories(parts_ + "/one/models/invalid");
  // The files lose their subdirectories on the way: "Collada/duck.dae" becomes "models/duck.dae".
  // The model's texture lands beside it.
  for (const char* file : {"Collada/duck.dae", "Collada/duckCM.tga", "glTF2/simple_skin/simple_skin.gltf"}) {
    fs::copy_file(models + file, parts_ + "/one/models/" + fs::path(file).filename().string());
  }
  std::vector<std::string> invalid;
  for (const auto& entry : fs::directory_iterator(models + "invalid")) {
    const std::string name = entry.path().filename().string();
    // The machine looks files up by their lower-case names. The file whose material is missing is
    // a whole model without it.
    std::string lower = name;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "OutOfMemory.off" || name == "readme.txt") continue;
    fs::copy_file(entry.path(), parts_ + "/one/models/invalid/" + lower);
    // malformed2.obj is copied but left out of the list, since it is expected to load; it is tried
    // separately after the loop.
    if (name != "malformed2.obj") invalid.push_back(lower);
  }
  // Whether a message written after the first `from` begins with the text.
  const auto saidSince = [&](size_t from, const std::string& text) {
    // `from` is the number of messages before the call under test, so the search starts at the
    // first new one. The size check covers a call that logged nothing. rfind with position 0
    // matches only at the start of a line.
    const std::vector<std::string> messages = log->messages();
    return messages.size() > from && std::any_of(messages.begin() + from, messages.end(), [&](const std::string& line) {
             return line.rfind(text, 0) == 0;
           });
  };
  onVm([&] {
    withMainScene();
    ASSERT_EQ(evaluate("set e = KQ7SceneNodeCreate s \"holder\""), 1) << log->text();
    KQ7::SNode* holder = scene->GetNode("holder");
    ASSERT_NE(holder, nullptr);
    const size_t before = scene->GetNodeList().size();
    // A nil parent, a nil scene and a nil file are each refused before a node is made.
    EXPECT_TRUE(isNil("KQ7SceneLoadFile s nil _checkpack \"models/duck.dae\" nil 0"));
    EXPECT_TRUE(isNil("KQ7SceneLoadFile nil nil _checkpack \"models/duck.dae\" e 0"));
    EXPECT_TRUE(isNil("KQ7SceneLoadFile s nil nil e 0"));
    EXPECT_EQ(scene->GetNodeList().size(), before);

    const int objects = OBJcountT(m, KQ7::KQ7OBJTYPE);
    // Nil flags are accepted here and load the file; they do not count as a missing argument.
    EXPECT_EQ(intOf("KQ7SceneLoadFile s nil _checkpack \"models/duck.dae\" e nil"), 1) << log->text();
    const size_t made = scene->GetNodeList().size() - before;
    ASSERT_GT(made, 0u);
    // Every new node got exactly one script object, neither fewer nor more.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), objects + static_cast<int>(made));
    int entities = 0;
    for (const auto& entry : scene->GetNodeList()) {
      SCOPED_TRACE(entry.first);
      // A negative index would mean that the node has no script object.
      EXPECT_GE(ww->OBJfindTH(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(entry.second)), 0);
      KQ7::SNode* up = entry.second;
      while (up && up != holder) up = up->GetParentSceneNode();
      // The loop above climbs from the node until it meets the holder or runs out of parents. A
      // node that the import hung elsewhere in the scene would end at null and fail here.
      EXPECT_TRUE(entry.second == holder || up == holder);
      if (entry.second->GetNodeType() != KQ7::SNode::TYPE_ENTITY) continue;
      entities++;
      auto* entity = static_cast<KQ7::SEntity*>(entry.second);
      // The mesh belongs to the scene's own group.
      EXPECT_EQ(entity->getOgreEntityPointer()->getMesh()->getGroup(), "mainGeneral");
    }
    EXPECT_GE(entities, 1);

    // The Ex form without a scale loads as the plain form does, with 2.0 twice as large.
    const auto duckSize = [&](const std::string& holderName) {
      // No frame has been drawn since the load, so the world transforms are brought up to date by
      // hand, children included. Without this, the boxes below could still show old positions and
      // scales.
      Ogre::SceneNode* under = scene->GetNode(holderName)->GetOgreSceneNodePointer();
      under->_update(true, false);
      // A new box is empty, so the first merge simply takes over the first entity's box.
      Ogre::AxisAlignedBox box;
      for (const auto& entry : scene->GetNodeList()) {
        KQ7::SNode* up = entry.second;
        while (up && up->GetName() != holderName) up = up->GetParentSceneNode();
        // Entities outside the named holder are skipped, as are nodes that are not entities and
        // have no box to merge.
        if (!up || entry.second->GetNodeType() != KQ7::SNode::TYPE_ENTITY) continue;
        box.merge(static_cast<KQ7::SEntity*>(entry.second)->getOgreEntityPointer()->getWorldBoundingBox(true));
      }
      return box.getSize();
    };
    ASSERT_EQ(evaluate("KQ7SceneNodeCreate s \"unscaled\"; KQ7SceneNodeCreate s \"doubled\"; 0"), 1);
    EXPECT_EQ(intOf("KQ7SceneLoadFileEx s nil _checkpack \"models/duck.dae\" KQ7SceneGetNode s \"unscaled\" 0 nil"), 1);
    EXPECT_EQ(intOf("KQ7SceneLoadFileEx s nil _checkpack \"models/duck.dae\" KQ7SceneGetNode s \"doubled\" 0 2.0"), 1);
    // The holder is measured while the duck is the only model under it; the skinned model loaded
    // further down hangs under the same node and would enlarge the box.
    const Ogre::Vector3 plain = duckSize("holder");
    EXPECT_GT(plain.length(), 0.0f);
    // Sizes are compared and not positions, within a tolerance that allows for rounding in the
    // transforms.
    EXPECT_TRUE(duckSize("unscaled").positionEquals(plain, 1e-3f)) << duckSize("unscaled") << " " << plain;
    EXPECT_TRUE(duckSize("doubled").positionEquals(plain * 2.0f, 1e-3f)) << duckSize("doubled") << " " << plain;

    // The skeleton node is "<entity>.<skeleton>".
    const size_t beforeSkin = scene->GetNodeList().size();
    EXPECT_EQ(intOf("KQ7SceneLoadFileEx s nil _checkpack \"models/simple_skin.gltf\" e 0 nil"), 1)
        << log->text();
    KQ7::SEntity* skinned = nullptr;
    for (const auto& entry : scene->GetNodeList()) {
      if (entry.second->GetNodeType() != KQ7::SNode::TYPE_ENTITY) continue;
      auto* entity = static_cast<KQ7::SEntity*>(entry.second);
      // The ducks have no skeleton, so this picks out the entity of the file just loaded without
      // knowing the name that the import gave it.
      if (entity->getOgreEntityPointer()->hasSkeleton()) skinned = entity;
    }
    ASSERT_NE(skinned, nullptr);
    EXPECT_GT(scene->GetNodeList().size(), beforeSkin);
    EXPECT_EQ(skinned->getOgreEntityPointer()->getMesh()->getGroup(), "mainGeneral");
    const std::string skeletonName =
        skinned->GetName() + "." + skinned->getOgreEntityPointer()->getSkeleton()->getName();
    KQ7::SNode* skeletonNode = scene->GetNode(skeletonName);
    ASSERT_NE(skeletonNode, nullptr) << skeletonName;
    ASSERT_EQ(skeletonNode->GetNodeType(), KQ7::SNode::TYPE_SKELETON);
    auto* skeleton = static_cast<KQ7::SSkeleton*>(skeletonNode);
    ASSERT_FALSE(skeleton->GetBones().empty());
    for (const auto& bone : skeleton->GetBones()) {
      EXPECT_GE(ww->OBJfindTH(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(bone.second)), 0) << bone.first;
    }
    ASSERT_FALSE(skeleton->GetAnimations().empty());
    for (const auto& entry : skeleton->GetAnimations()) {
      KQ7::SAnim* animation = entry.second;
      SCOPED_TRACE(animation->GetName());
      EXPECT_GE(ww->OBJfindTH(m, KQ7::KQ7ANIM, reinterpret_cast<intptr_t>(animation)), 0);
      // An imported animation is on and looping at once, without a call from the script.
      EXPECT_TRUE(animation->GetEnable());
      EXPECT_TRUE(animation->GetLoop());
    }

    // Files the importer cannot read, or that hold nothing.
    for (const std::string& name : invalid) {
      SCOPED_TRACE(name);
      // Nodes and messages are counted anew for each file, so a message about an earlier file
      // cannot satisfy the check.
      const size_t nodes = scene->GetNodeList().size(), lines = log->messages().size();
      EXPECT_TRUE(isNil("KQ7SceneLoadFile s nil _checkpack \"models/invalid/" + name + "\" e 0"));
      // Two messages are accepted because a bad file can fail in two ways: it cannot be read, or
      // it can be read but holds nothing to load.
      EXPECT_TRUE(saidSince(lines, "KQ7SceneLoadFile : File not valid: " + parts_ + "/one/models/invalid/" + name) ||
                  saidSince(lines, "KQ7SceneLoadFile : Unsupported format or nothing to load"))
          << log->text();
      // A refused file must leave no node in the scene, not even an empty one.
      EXPECT_EQ(scene->GetNodeList().size(), nodes);
    }
    EXPECT_EQ(intOf("KQ7SceneLoadFile s nil _checkpack \"models/invalid/malformed2.obj\" e 0"), 1);
    const size_t lines = log->messages().size();
    EXPECT_TRUE(isNil("KQ7SceneLoadFileEx s nil _checkpack \"models/invalid/empty.obj\" e 0 2.0"));
    // The Ex form has to report under its own name. The prefix "KQ7SceneLoadFile :" would not
    // match, since "Ex" follows the name here.
    EXPECT_TRUE(saidSince(lines, "KQ7SceneLoadFileEx : File not valid: ") ||
                saidSince(lines, "KQ7SceneLoadFileEx : Unsupported format or nothing to load"))
        << log->text();
    root().DeleteRenderWindow(window);
  });
}

// A clear takes every script object of what the scene holds (and what has none) and leaves the
// scene, its root node's object and a scene that takes new content at once; twice in a row too.
TEST_F(SceneNativesTest, AClearDeletesTheContentsObjectsAndKeepsTheSceneForReuse) {
  onVm([&] {
    withMainScene();
    for (const char* made : {"KQ7CameraCreate s \"cam\"", "KQ7LightCreate s \"lamp\"",
                             "KQ7SceneNodeCreate s \"plain\"", "KQ7MaterialCreate s \"m\" nil",
                             "KQ7SceneCreateAnimationSequence s \"seq\"", "KQ7PhysicsMaterialCreate s \"metal\"",
                             "set e = KQ7SceneLoadEntity s nil \"posed\" _checkpack \"meshes/poses.mesh\""}) {
      // Each expression must have made something, or the empty counts after the clear would prove
      // nothing.
      ASSERT_FALSE(isNil(made)) << made << "\n" << log->text();
    }
    // Engine objects without script objects: a node, a physics material and a pair of two.
    scene->CreateNode("bare");
    KQ7::SPhysicWorld* world = scene->GetPhysicsWorld();
    ASSERT_NE(world, nullptr);
    KQ7::SMaterialID* wood = world->CreatePhysicMaterialID("wood");
    // The pair joins a material that has a script object with one that has none, so the clear
    // meets both kinds at once.
    world->CreatePhysicMaterialPair(world->GetPhysicMaterialID("metal"), wood);
    // The stereo mode belongs to the window and not to the scene, yet the clear has to put it back
    // to NONE, as checked below.
    window->SetStereoMode(KQ7::StereoManager::ANAGLYPH_RC);

    EXPECT_EQ(intOf("KQ7SceneClear s"), 1) << log->text();
    EXPECT_TRUE(scene->GetNodeList().empty());
    EXPECT_TRUE(world->GetMaterialIDs().empty());
    EXPECT_TRUE(world->GetMaterialPairs().empty());
    EXPECT_EQ(window->GetStereoMode(), KQ7::StereoManager::NONE);
    // The one object left is that of the root node, which the clear keeps.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), 1);
    for (int type : {KQ7::KQ7MATERIAL, KQ7::KQ7ANIM, KQ7::KQ7ANIMTRACK, KQ7::KQ7PHYSICSMATERIALTYPE,
                     KQ7::KQ7PHYSICSMATERIALPAIR}) {
      EXPECT_EQ(OBJcountT(m, type), 0) << type;
    }
    // `e` still holds the value of the deleted entity, and natives answer nil for it.
    EXPECT_TRUE(isNil("KQ7ObjectGetName e"));
    EXPECT_EQ(pointerOf("s"), scene);
    EXPECT_EQ(root().GetScene("main"), scene);
    EXPECT_NE(KQ7::objectValueOf(m, KQ7::KQ7OBJTYPE, scene->GetRootNode()), NIL);

    // The second clear finds nothing to delete and still has to succeed.
    EXPECT_EQ(intOf("KQ7SceneClear s"), 1) << log->text();
    EXPECT_TRUE(isNil("KQ7SceneClear nil"));
    // Loading the mesh used before the clear, and drawing a frame with it, shows that no leftover
    // name or resource gets in the way.
    EXPECT_NE(pointerOf("KQ7SceneLoadEntity s nil \"again\" _checkpack \"meshes/poses.mesh\""), nullptr) << log->text();
    root().Update();
    root().DeleteRenderWindow(window);
  });
}

// A conversion writes "<first writable partition>/<directory>/<name>/<name>.scene" with its files,
// its name cleaned of blanks; refused directories (with their reasons) and a taken temporary group
// write nothing, and a conversion that fails half-way leaves the older output as it was.
TEST_F(SceneNativesTest, AConversionWritesItsTreeUnderTheFirstPartitionOrNothing) {
  const std::string models = "/usr/share/assimp/models/Collada/";
  fs::create_directories(parts_ + "/one/models");
  // The copy gets a blank in its name on purpose: "my car" must come out as "my_car" for both the
  // directory and the scene file. The texture keeps its name, because the model refers to it.
  fs::copy_file(models + "duck.dae", parts_ + "/one/models/my car.dae");
  fs::copy_file(models + "duckCM.tga", parts_ + "/one/models/duckCM.tga");
  onVm([&] {
    withMainScene();
    // The roots end with a slash, so directories are appended to them without one.
    const std::string first = KQ7::partitionRoots().front();
    const fs::path tree = first + "cars/my_car";
    const auto treeFiles = [&] {
      std::vector<std::string> files;
      if (!fs::exists(tree)) return files;
      for (const auto& entry : fs::recursive_directory_iterator(tree)) files.push_back(entry.path().string());
      // Directory iteration has no fixed order, so the list is sorted to let two snapshots be
      // compared. A missing tree gives an empty list.
      std::sort(files.begin(), files.end());
      return files;
    };
    ASSERT_EQ(evaluate("KQ7SceneConvertFile _checkpack \"models/my car.dae\" \"cars\" nil"), 1) << log->text();
    ASSERT_NE(result(), NIL) << log->text();
    const std::string scenePath = resultString();
    // The returned path uses forward slashes, hence generic_string.
    EXPECT_EQ(scenePath, (tree / "my_car.scene").generic_string());
    EXPECT_TRUE(fs::is_regular_file(scenePath));
    const std::vector<std::string> written = treeFiles();
    EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                            [](const std::string& f) { return fs::path(f).extension() == ".mesh"; }));
    // Nothing but the finished tree may stand in the directory, so no temporary output was left
    // beside it.
    for (const auto& entry : fs::directory_iterator(first + "cars")) {
      EXPECT_EQ(entry.path().filename(), "my_car");
    }
    EXPECT_FALSE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("KQ7CONVERTER/my_car"));

    // Refused directories, each with its reason; a link in the partition that leads out of it too.
    fs::create_directory(parts_ + "/elsewhere");
    fs::create_directory_symlink(parts_ + "/elsewhere", first + "out");
    // Each case pairs the directory argument with the line expected in the log. "/tmp" is taken as
    // an absolute path and not joined to the partition, as its line shows. The four backslashes of
    // the third case become two in the script and one in the string.
    const struct {
      const char* directory;
      std::string line;
    } refused[] = {
        {"../x", "KQ7SceneConvertFile : ../x : a \"..\" step"},
        {"cars/../..", "KQ7SceneConvertFile : cars/../.. : a \"..\" step"},
        {"a\\\\b", "KQ7SceneConvertFile : a\\b : a backslash"},
        {"/tmp", "KQ7SceneConvertFile : /tmp/my_car/my_car.scene : outside the partitions"},
        {"out/cars", "KQ7SceneConvertFile : " + first + "out/cars/my_car/my_car.scene : a link out of the partitions"},
    };
    for (const auto& c : refused) {
      SCOPED_TRACE(c.directory);
      EXPECT_TRUE(isNil(std::string("KQ7SceneConvertFile _checkpack \"models/my car.dae\" \"") + c.directory +
                        "\" 0"));
      EXPECT_TRUE(logged(c.line)) << log->text();
    }
    // The link's target is still empty, so the refusal came before anything was written through
    // the link.
    EXPECT_TRUE(fs::is_empty(parts_ + "/elsewhere"));
    // This removes the link itself and not the directory that it points to.
    fs::remove(first + "out");
    // The root ends with a slash, so the first parent_path only strips that and the second goes
    // one level up: "/p/one/" gives "/p/one" and then "/p". There "../x" would have landed.
    EXPECT_FALSE(fs::exists(fs::path(first).parent_path().parent_path() / "x"));
    EXPECT_TRUE(isNil("KQ7SceneConvertFile nil \"cars\" 0"));
    EXPECT_TRUE(isNil("KQ7SceneConvertFile _checkpack \"models/my car.dae\" nil 0"));

    // A taken temporary group, then a texture that cannot be read: the older tree stays.
    const auto before = fs::last_write_time(scenePath);
    // The test takes the name of the temporary group itself, so the conversion has to give up. The
    // group is destroyed afterwards to let the next conversion get further before it fails.
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup("KQ7CONVERTER/my_car", false);
    EXPECT_TRUE(isNil("KQ7SceneConvertFileEx _checkpack \"models/my car.dae\" \"cars\" 0 nil"));
    EXPECT_TRUE(logged("Resource group already exist?: ")) << log->text();
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup("KQ7CONVERTER/my_car");
    // Files may grow no larger than the mesh needs: the texture's copy fails.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered. An ordinary process cannot raise its hard limit again, so
    // lowering that one would make the restoring call fail.
    const rlimit small{200000, limit.rlim_max};
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the conversion can handle, so this has to come
    // before the limit is set.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so the outcome is only stored here. It is checked
    // after the limit and the signal handler are back in place.
    const int32_t failed = evaluate("KQ7SceneConvertFileEx _checkpack \"models/my car.dae\" \"cars\" 0 1.0") == 1
                               ? result()
                               : 0;
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(failed, NIL) << log->text();
    // The same files as after the first conversion, and below the same time on the scene file: the
    // failed run neither added to the older tree nor rewrote its scene.
    EXPECT_EQ(treeFiles(), written);
    EXPECT_EQ(fs::last_write_time(scenePath), before);
    // The half-made output of the failed run must be gone as well, not just kept out of the
    // finished tree.
    for (const auto& entry : fs::directory_iterator(first + "cars")) {
      EXPECT_EQ(entry.path().filename(), "my_car");
    }
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
