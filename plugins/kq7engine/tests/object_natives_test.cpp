// The object, camera, entity and log packages as scripts call them: transforms and their matrix,
// the refusals (zero quaternions, unknown spaces, links that would loop or span two scenes),
// exceptions answered NIL, cameras, entities and skeletons, picking, character events and OGRE's
// log lines delivered to a script function.
#include <filesystem>
#include <thread>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7EntityNatives.h"
#include "KQ7LogNatives.h"
#include "KQ7ObjectNatives.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "objects.h"
#include "partitions.h"

namespace fs = std::filesystem;

namespace {

// A scene "main" on an unplugged channel, over a partition holding the skinned test mesh at its
// root and a copy of its skeleton in "bones/".
class ObjectNativesTest : public EngineTest {
 protected:
  // Builds a temporary tree with "one" for the data and "cache" beside it, registers both as
  // partitions and compiles the script side of the fixture. The assertions inside the lambda end
  // only the lambda, not SetUp itself.
  void SetUp() override {
    EngineTest::SetUp();
    // mkdtemp writes the final name over the XXXXXX, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/kq7objects.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    parts_ = name;
    // copy_file does not create missing directories, so the tree must exist before the copies.
    fs::create_directories(parts_ + "/one/bones");
    fs::create_directories(parts_ + "/cache");
    for (const char* file : {"skinned.mesh", "skinned.skeleton"}) {
      fs::copy_file(std::string(KQ7_TEST_MESHES) + "/" + file, parts_ + "/one/" + file);
    }
    fs::copy_file(std::string(KQ7_TEST_MESHES) + "/skinned.skeleton", parts_ + "/one/bones/skinned.skeleton");
    onVm([&] {
      SPdesallocpackdir();
      SPregistPart((parts_ + "/cache/").c_str(), "0", 0);
      SPregistPart((parts_ + "/one/").c_str(), "0", 2);
      SPinitpack();
      // These script variables are how C++ and script share objects: tests set them with one
      // evaluate and name them in later ones. The callbacks leave their trace in `seen`: note adds
      // the user text, the code, a "?" if the object is not `a`, and a space, so code 2 on `a`
      // with "c" gives "c2 ". line adds "user:text|".
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof chn2 = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof s2 = KQ7_SCENE;;\n"
                        "typeof a = KQ7_OBJECT;;\n"
                        "typeof b = KQ7_OBJECT;;\n"
                        "typeof c = KQ7_OBJECT;;\n"
                        "typeof e = KQ7_OBJECT;;\n"
                        "typeof cam = KQ7_OBJECT;;\n"
                        "typeof vp = KQ7_VIEWPORT;;\n"
                        "var seen = \"\";;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; set chn2 = _openchannel nil nil nil; 0;;\n"
                        "fun note(o, u, v) = set seen = strcat seen strcat u strcat itoa v\n"
                        "  strcat (if o == a then \"\" else \"?\") \" \"; 0;;\n"
                        "fun line(l, u) = set seen = strcat seen strcat u strcat \":\" strcat l \"|\"; 0;;\n"),
                0)
          << log->text();
      // The channels are opened by calling a compiled function, since nearly all the tests create
      // their scene or register their callback on them.
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
    });
  }
  // The channels are closed while the VM still runs and the directory is removed last, after the
  // base class has shut down, so no file disappears under an engine that may still use it. The
  // results of _killchannel are ignored because one test has already closed chn itself.
  void TearDown() override {
    onVm([&] {
      evaluate("_killchannel chn");
      evaluate("_killchannel chn2");
      SPdesallocpackdir();
    });
    EngineTest::TearDown();
    fs::remove_all(parts_);
  }

  // The VM thread: a window, the scene "main" in `s` and the plain nodes a, b and c.
  void withScene() {
    // The window comes before the scene. Its size sets the numbers in the picking test, where the
    // middle pixel is (32, 24). A fatal assertion in this helper returns from the helper alone,
    // and the calling test carries on.
    window = makeRenderWindow(64, 48);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"main\""), 1) << log->text();
    scene = root().GetScene("main");
    ASSERT_NE(scene, nullptr);
    // One string serves as script variable and as node name, so `a` in script and GetNode("a") in
    // C++ are the same node.
    for (const char* node : {"a", "b", "c"}) {
      ASSERT_EQ(evaluate(std::string("set ") + node + " = KQ7SceneNodeCreate s \"" + node + "\""), 1);
      ASSERT_FALSE(isNil(node)) << log->text();
    }
  }
  // A camera "cam" looking down -Z from (0, 0, 10), shown by a viewport of the window that has its
  // object in `vp`.
  void withViewport() {
    // Needs `s`, `scene` and `window` to be set already, either by withScene or by the test
    // itself.
    ASSERT_EQ(evaluate("set cam = KQ7CameraCreate s \"cam\""), 1);
    // pointerOf returns a bare address, so this cast rests on the expression having answered a
    // camera.
    auto* camera = static_cast<KQ7::SCamera*>(pointerOf("cam"));
    ASSERT_NE(camera, nullptr) << log->text();
    camera->SetPosition(Ogre::Vector3(0, 0, 10));
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    // A viewport created from C++ has no script object, so one is made by hand: the scene's
    // channel is pushed first, then the pointer, and OBJcreate builds the object from them. The
    // MMpull after it takes the remaining value off the stack, which would otherwise stay there
    // for the evaluations that follow.
    ASSERT_EQ(ww->MMpush(m, KQ7::objectChannelOf(m, KQ7::KQ7SCENETYPE, scene)), 0);
    ASSERT_EQ(zelm::pushPointer(m, viewport), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7VPTYPE, reinterpret_cast<intptr_t>(viewport), -1, 0), 0);
    ww->MMpull(m);
    // Going through the native proves that the new object is found from the camera, and leaves it
    // in a variable for later calls.
    ASSERT_EQ(evaluate("set vp = KQ7CameraGetViewport cam"), 1);
    ASSERT_EQ(pointerOf("vp"), viewport);
  }
  void* pointerOf(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return zelm::pointerOf(m, result());
  }
  // A failed evaluation and a NIL answer are different things: the first is reported as an error
  // here, the second is the value being asked about.
  bool isNil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    return result() == NIL;
  }
  int intOf(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    return resultInt();
  }
  // The float components of a tuple answer (NIL components as NaN); empty for NIL.
  std::vector<float> floatsOf(const std::string& expression) {
    // The words are read straight from the tuple's block in VM memory, so nothing may be evaluated
    // between the call and the end of the loop.
    EXPECT_EQ(evaluate(expression), 1) << expression << log->text();
    std::vector<float> out;
    if (result() == NIL) return out;
    const int32_t block = OTOP(result());
    for (int i = 0; i < ww->MMsize(m, block); i++) {
      const int32_t word = ww->MMfetch(m, block, i);
      // NIL has to be tested first and becomes NaN, which makes EXPECT_NEAR fail against any
      // expected number; a missing component therefore can't pass as zero.
      out.push_back(word == NIL ? NAN : word == ITOO(0) ? 0.0f : OTOF(word));
    }
    return out;
  }
  // The length check is fatal because the loop indexes both vectors; a NIL answer comes as an
  // empty vector and stops there. Natives that answer a single float are wrapped in a one-element
  // tuple by the callers, as in "[KQ7CameraGetFocalLength cam]".
  void expectFloats(const std::string& expression, const std::vector<float>& expected, float tolerance = 1e-5f) {
    const std::vector<float> got = floatsOf(expression);
    ASSERT_EQ(got.size(), expected.size()) << expression;
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], expected[i], tolerance) << expression << " at " << i;
  }
  // The text is copied out before the second evaluate, which replaces the result. Emptying `seen`
  // lets the next check see just what arrived since this one.
  std::string seen() {
    EXPECT_EQ(evaluate("seen"), 1);
    const std::string text = resultString();
    EXPECT_EQ(evaluate("set seen = \"\""), 1);
    return text;
  }
  // TearDown does not delete the window, so tests that make one call this as their last step,
  // still inside onVm.
  void finish() { root().DeleteRenderWindow(window); }
  // Finds a native in the package's table by its script name, for calls whose arguments can't be
  // written in script. A name that is not in the table gives nullptr.
  static NativeFunction entityNative(const std::string& name) {
    for (size_t i = 0; i < KQ7::natKQ7EntityCount; i++) {
      if (name == KQ7::natKQ7Entity[i].name) return reinterpret_cast<NativeFunction>(KQ7::natKQ7Entity[i].value);
    }
    return nullptr;
  }

  // Kept without a slash at the end; users of the path add their own.
  std::string parts_;
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
};

TEST_F(ObjectNativesTest, TheLocalMatrixHoldsTheScaleOnItsDiagonalAndZeroQuaternionsAreTheIdentity) {
  onVm([&] {
    withScene();
    // This is a quarter turn about y, whose matrix has the diagonal 0, 1, 0 and the off-diagonal
    // terms 1 and -1. With scale 2 the local matrix therefore shows 2, 2, 2 beside an unscaled 1
    // and -1, while the world matrix shows 0, 2, 0 beside 2 and -2. The position fills the last
    // column of both.
    EXPECT_EQ(intOf("KQ7ObjectSetOrientation a [0.0 0.70710678 0.0 0.70710678]"), 1);
    EXPECT_EQ(intOf("KQ7ObjectSetScale a [2.0 2.0 2.0]"), 1);
    EXPECT_EQ(intOf("KQ7ObjectSetPosition a [1.0 2.0 3.0]"), 1);
    // The scale replaces the rotation's diagonal; the rotation's other terms stay unscaled.
    expectFloats("KQ7ObjectGetMatrix a", {2, 0, 1, 1, 0, 2, 0, 2, -1, 0, 2, 3, 0, 0, 0, 1});
    // The world matrix of a node under the root is its full transform, rotation times scale.
    expectFloats("KQ7ObjectGetWorldMatrix a", {0, 0, 2, 1, 0, 2, 0, 2, -2, 0, 0, 3, 0, 0, 0, 1});

    // Quaternions cross scalar last both ways; all-zero ones are the identity; AddOrientation
    // passes its quaternion as given.
    EXPECT_EQ(intOf("KQ7ObjectSetOrientation b [0.0 0.0 1.2 1.6]"), 1);
    // The input has length 2, since 1.2 and 1.6 are the sides of a right triangle with hypotenuse
    // 2, so it comes back divided by 2.
    expectFloats("KQ7ObjectGetOrientation b", {0, 0, 0.6f, 0.8f});
    EXPECT_EQ(intOf("KQ7ObjectSetOrientation b [0.0 0.0 0.0 0.0]"), 1);
    expectFloats("KQ7ObjectGetOrientation b", {0, 0, 0, 1});
    EXPECT_EQ(intOf("KQ7ObjectSetOrientation b [0.0 0.0 0.0 2.0]"), 1);
    expectFloats("KQ7ObjectGetOrientation b", {0, 0, 0, 1});
    EXPECT_EQ(intOf("KQ7ObjectSetGlobalOrientation b [0.0 0.0 0.0 0.0]"), 1);
    expectFloats("KQ7ObjectGetGlobalOrientation b", {0, 0, 0, 1});
    // A NIL component refuses the whole quaternion; it is not read as zero.
    EXPECT_TRUE(isNil("KQ7ObjectSetOrientation b [0.0 nil 0.0 1.0]"));

    // Spaces other than 0, 1 and 2 and the zero translation move nothing.
    const Ogre::Vector3 before = scene->GetNode("a")->GetPosition();
    // The list covers natives that move, turn and aim, with a space above the range, below it and
    // NIL, because each of them has to check its argument.
    for (const char* refused : {"KQ7ObjectTranslate a [1.0 0.0 0.0] 3", "KQ7ObjectTranslate a [1.0 0.0 0.0] nil",
                                "KQ7ObjectTranslate a [0.0 0.0 0.0] 0", "KQ7ObjectRotateYaw a 1.0 3",
                                "KQ7ObjectRotate a 1.0 [0.0 1.0 0.0] (-1)", "KQ7ObjectSetDirection a [1.0 0.0 0.0] 3",
                                "KQ7ObjectLookAt a [1.0 0.0 0.0] 7"}) {
      EXPECT_TRUE(isNil(refused)) << refused;
    }
    // The position is compared exactly, and the orientation after it, because the refused calls
    // must not have touched either.
    EXPECT_EQ(scene->GetNode("a")->GetPosition(), before);
    expectFloats("KQ7ObjectGetOrientation a", {0, 0.70710678f, 0, 0.70710678f});
    // The node is turned about y, so a move along y gives the same result whichever frame it is
    // made in: 2 + 1 = 3.
    EXPECT_EQ(intOf("KQ7ObjectTranslate a [0.0 1.0 0.0] 1"), 1);
    expectFloats("KQ7ObjectGetPosition a", {1, 3, 3});

    // Only 1 sets the inherit flag; NIL and destroyed objects answer NIL.
    EXPECT_EQ(intOf("KQ7ObjectSetInheritOrientation c 2"), 1);
    // The setter answered 1 for the value 2 as well, so its answer does not tell whether the flag
    // was set; only reading it back does.
    EXPECT_EQ(intOf("KQ7ObjectGetInheritOrientation c"), 0);
    EXPECT_EQ(intOf("KQ7ObjectSetInheritOrientation c 1"), 1);
    EXPECT_EQ(intOf("KQ7ObjectGetInheritOrientation c"), 1);
    for (const char* native : {"KQ7ObjectGetPosition", "KQ7ObjectGetMatrix", "KQ7ObjectGetName", "KQ7ObjectGetType",
                               "KQ7ObjectNbOfChild", "KQ7ObjectGetChildren", "KQ7ObjectDestroy"}) {
      EXPECT_TRUE(isNil(std::string(native) + " nil")) << native;
    }
    EXPECT_EQ(intOf("KQ7ObjectDestroy c"), 1);
    // The script variable still holds its object after the node is gone, so the natives have to
    // tell this state from a NIL argument. The log lines below do so: "Node is NIL" for the
    // argument, "Node is NULL" for an object without a node.
    EXPECT_EQ(scene->GetNode("c"), nullptr);
    EXPECT_TRUE(isNil("KQ7ObjectGetPosition c"));
    EXPECT_TRUE(isNil("KQ7ObjectTranslate c [1.0 0.0 0.0] 0"));
    EXPECT_TRUE(logged("KQ7ObjectTranslate Node is NULL\n"));
    EXPECT_TRUE(isNil("KQ7ObjectSetInitialState nil"));
    EXPECT_TRUE(logged("KQ7ObjectSetInitialState : Node is NIL\n"));
    EXPECT_TRUE(isNil("KQ7ObjectSetInitialState c"));
    EXPECT_TRUE(logged("KQ7ObjectSetInitialState : Node is NULL \n"));
    EXPECT_EQ(intOf("KQ7ObjectGetType a"), KQ7::SNode::TYPE_NODE);
    EXPECT_EQ(evaluate("KQ7ObjectGetName b"), 1);
    EXPECT_EQ(resultString(), "b");
    finish();
  });
}

TEST_F(ObjectNativesTest, LinksRefuseLoopsAndOtherScenesAndADirectChildSwaps) {
  onVm([&] {
    withScene();
    KQ7::SNode* na = scene->GetNode("a");
    KQ7::SNode* nb = scene->GetNode("b");
    KQ7::SNode* nc = scene->GetNode("c");
    // A node without children answers NIL, which is also the empty list in script.
    EXPECT_TRUE(isNil("KQ7ObjectGetChildren a"));
    EXPECT_TRUE(isNil("KQ7ObjectLink a a"));
    EXPECT_TRUE(logged("KQ7ObjectLink can't link an object to himslef!\n"));
    // a > b > c: a under its grandchild is refused, the tree unchanged.
    EXPECT_EQ(intOf("KQ7ObjectLink b a"), 1);
    EXPECT_EQ(intOf("KQ7ObjectLink c b"), 1);
    // The refusal is made with a log line and NIL, so a script sees no exception, and both links
    // must survive it.
    EXPECT_TRUE(isNil("KQ7ObjectLink a c"));
    EXPECT_TRUE(logged("KQ7ObjectLink can't link an object to one of its children!\n"));
    EXPECT_EQ(nb->GetParentSceneNode(), na);
    EXPECT_EQ(nc->GetParentSceneNode(), nb);
    EXPECT_EQ(pointerOf("KQ7ObjectGetParent c"), nb);
    EXPECT_EQ(pointerOf("hd KQ7ObjectGetChildren a"), nb);
    // The head was b, and nothing follows it: c is a grandchild and is not listed.
    EXPECT_TRUE(isNil("tl KQ7ObjectGetChildren a"));
    // Under its direct child the two swap places.
    EXPECT_EQ(intOf("KQ7ObjectLink a b"), 1);
    // The former child is now the parent. The engine does this by taking the node away from its
    // parent first, so no loop exists at any moment.
    EXPECT_EQ(na->GetParentSceneNode(), nb);
    EXPECT_NE(nb->GetParentSceneNode(), na);
    // NIL goes back to the scene's root; another scene's node is refused.
    EXPECT_EQ(intOf("KQ7ObjectLink a nil"), 1);
    EXPECT_EQ(na->GetParentSceneNode(), scene->GetRootNode());
    EXPECT_EQ(pointerOf("KQ7ObjectGetParent a"), scene->GetRootNode());
    // The second scene is on the same channel, so it is the scene and not the channel that makes
    // the link below fail.
    ASSERT_EQ(evaluate("set s2 = KQ7SceneCreate chn \"other\""), 1);
    ASSERT_EQ(evaluate("set e = KQ7SceneNodeCreate s2 \"far\""), 1);
    ASSERT_FALSE(isNil("e"));
    EXPECT_TRUE(isNil("KQ7ObjectLink a e"));
    EXPECT_EQ(na->GetParentSceneNode(), scene->GetRootNode());
    EXPECT_EQ(pointerOf("KQ7ObjectGetScene e"), root().GetScene("other"));
    EXPECT_EQ(pointerOf("KQ7ObjectGetSceneRoot s"), scene->GetRootNode());
    // Three children, one of them without object.
    ASSERT_EQ(intOf("KQ7ObjectLink b a"), 1);
    ASSERT_EQ(intOf("KQ7ObjectLink c a"), 1);
    scene->CreateNode("bare")->AttachToParent(na);
    EXPECT_EQ(intOf("KQ7ObjectNbOfChild a"), 3);
    int listed = 0, nils = 0;
    ASSERT_EQ(evaluate("KQ7ObjectGetChildren a"), 1);
    // The list is walked in VM memory: field 0 of a cell is the element, field 1 the next cell.
    // Nothing is evaluated inside the loop, as that would replace the result and could move the
    // list.
    for (int32_t list = result(); list != NIL; list = ww->MMfetch(m, OTOP(list), 1)) {
      listed++;
      nils += ww->MMfetch(m, OTOP(list), 0) == NIL ? 1 : 0;
    }
    EXPECT_EQ(listed, 3);
    // "bare" was created from C++ and has no script object. It still takes its place in the list,
    // as NIL, so the length agrees with KQ7ObjectNbOfChild.
    EXPECT_EQ(nils, 1);
    EXPECT_EQ(intOf("KQ7ObjectRemoveAllChildren a"), 1);
    EXPECT_EQ(intOf("KQ7ObjectNbOfChild a"), 0);
    finish();
  });
}

TEST_F(ObjectNativesTest, ExceptionsInsideNativesAreLoggedAndAnswerNil) {
  onVm([&] {
    withScene();
    // A plain node throws when asked for its own bounding box. The native must catch this, since
    // the exception may not run through the VM's C code.
    EXPECT_TRUE(isNil("KQ7ObjectGetBoundingBoxInfo a 0"));
    EXPECT_TRUE(logged("An exception has occurred: "));
    ASSERT_EQ(evaluate("set cam = KQ7CameraCreate s \"cam\""), 1);
    ASSERT_FALSE(isNil("cam"));
    // Names are shared by all kinds of node in a scene: a second "cam" is refused, and so is a
    // camera called "a", which is a plain node.
    EXPECT_TRUE(isNil("KQ7CameraCreate s \"cam\""));
    EXPECT_TRUE(logged("An exception has occurred : "));
    EXPECT_TRUE(isNil("KQ7CameraCreate s \"a\""));
    EXPECT_TRUE(isNil("KQ7CameraCreate nil \"x\""));
    // The script goes on.
    EXPECT_EQ(intOf("KQ7ObjectSetPosition a [1.0 0.0 0.0]"), 1);
    // An entity has a box of its own.
    ASSERT_EQ(evaluate("set e = KQ7SceneLoadEntity s nil \"e\" _checkpack \"skinned.mesh\""), 1);
    ASSERT_FALSE(isNil("e")) << log->text();
    // The pattern takes the first of the three answers; the sum only asks for a box that is not
    // empty, without tying the test to the mesh's dimensions.
    const std::vector<float> box = floatsOf("let KQ7ObjectGetBoundingBoxInfo e 0 -> [size _ _] in size");
    ASSERT_EQ(box.size(), 3u);
    EXPECT_GT(box[0] + box[1] + box[2], 0.0f);
    finish();
  });
}

TEST_F(ObjectNativesTest, CameraSettersRefuseWhatThePackageRefuses) {
  onVm([&] {
    withScene();
    ASSERT_EQ(evaluate("set cam = KQ7CameraCreate s \"cam\""), 1);
    auto* camera = static_cast<KQ7::SCamera*>(pointerOf("cam"));
    ASSERT_NE(camera, nullptr);
    // The OGRE camera is kept at hand because some setters answer 1 without taking the value, and
    // its state shows what really happened.
    Ogre::Camera* ogre = camera->GetOgreCameraPointer();
    EXPECT_EQ(intOf("KQ7CameraSetFocalLength cam 2.0"), 1);
    EXPECT_TRUE(isNil("KQ7CameraSetFocalLength cam 0.0"));
    // Both spellings are natives and work on the same camera value; the refused 0.0 and nil leave
    // the 2.0 in place, and the second spelling then replaces it with 3.0.
    EXPECT_TRUE(isNil("KQ7CameraSetFocalLenght cam nil"));
    expectFloats("[KQ7CameraGetFocalLength cam]", {2.0f});
    EXPECT_EQ(intOf("KQ7CameraSetFocalLenght cam 3.0"), 1);
    expectFloats("[KQ7CameraGetFocalLenght cam]", {3.0f});
    // NIL is not refused here, unlike for the focal length: it sets the bias to 1.0. Zero and
    // negative values are refused.
    EXPECT_EQ(intOf("KQ7CameraSetLODbias cam nil"), 1);
    expectFloats("[KQ7CameraGetLODbias cam]", {1.0f});
    EXPECT_TRUE(isNil("KQ7CameraSetLODbias cam (0.0 -. 1.0)"));
    EXPECT_TRUE(isNil("KQ7CameraSetLODbias cam 0.0"));
    EXPECT_EQ(intOf("KQ7CameraSetPolygonMode cam 8"), 1);
    // The value 2 is answered with 1, yet the mode read back is still 8.
    EXPECT_EQ(intOf("KQ7CameraSetPolygonMode cam 2"), 1);
    EXPECT_EQ(intOf("KQ7CameraGetPolygonMode cam"), 8);
    EXPECT_TRUE(isNil("KQ7CameraSetPolygonMode cam nil"));
    EXPECT_TRUE(isNil("KQ7CameraSetProjectionType cam (-1)"));
    EXPECT_TRUE(isNil("KQ7CameraSetProjectionType cam nil"));
    // The two refused calls left the type the camera started with.
    EXPECT_EQ(intOf("KQ7CameraGetProjectionType cam"), 1);
    EXPECT_EQ(intOf("KQ7CameraSetProjectionType cam 4"), 1);
    EXPECT_EQ(intOf("KQ7CameraGetProjectionType cam"), 4);
    EXPECT_EQ(intOf("KQ7CameraSetOrthoWindow cam 8.0 6.0"), 1);
    expectFloats("KQ7CameraGetOrthoWindow cam", {8.0f, 6.0f});
    EXPECT_TRUE(isNil("KQ7CameraSetOrthoWindow cam nil 6.0"));
    EXPECT_EQ(intOf("KQ7CameraSetNearClipDistance cam 0.5"), 1);
    EXPECT_TRUE(isNil("KQ7CameraSetNearClipDistance cam 0.0"));
    expectFloats("[KQ7CameraGetNearClipDistance cam]", {0.5f});
    EXPECT_EQ(intOf("KQ7CameraSetFarClipDistance cam 50.0"), 1);
    expectFloats("[KQ7CameraGetFarClipDistance cam]", {50.0f});
    // A NIL offset counts as 0.0, so one axis can be given alone.
    EXPECT_EQ(intOf("KQ7CameraSetFrustumOffset cam 0.25 nil"), 1);
    expectFloats("KQ7CameraGetFrustumOffset cam", {0.25f, 0.0f});
    // The cases alternate between on and off, so each one has to change what the one before it
    // left: 0 and 1 switch the ratio on, -2 and nil switch it off.
    for (const auto& c : {std::make_pair("0", true), std::make_pair("(-2)", false), std::make_pair("1", true),
                          std::make_pair("nil", false)}) {
      EXPECT_EQ(intOf(std::string("KQ7CameraSetAutoAspectRatio cam ") + c.first), 1);
      EXPECT_EQ(ogre->getAutoAspectRatio(), c.second) << c.first;
    }
    // A custom projection, read back row by row; a singular one is refused with its line; NIL
    // goes back to OGRE's own.
    EXPECT_EQ(intOf("KQ7CameraSetProjectionMatrix cam [[1.0 0.0 0.0 0.0] [0.0 2.0 0.0 0.0] [0.0 0.0 (0.0 -. 1.0) (0.0 -. 0.2)] [0.0 0.0 (0.0 -. 1.0) 0.0]]"), 1);
    EXPECT_TRUE(ogre->isCustomProjectionMatrixEnabled());
    EXPECT_EQ(ogre->getProjectionMatrix()[1][1], 2.0f);
    expectFloats("let KQ7CameraGetProjectionMatrix cam -> [_ r _ _] in r", {0, 2, 0, 0});
    // The answer is 1 although the matrix is not taken. The log line and the 2.0 still in row 1,
    // where this matrix has 3.0, are what show the refusal.
    EXPECT_EQ(intOf("KQ7CameraSetProjectionMatrix cam [[1.0 0.0 0.0 0.0] [0.0 3.0 0.0 0.0] nil [0.0 0.0 0.0 1.0]]"), 1);
    EXPECT_TRUE(logged("KQ7CameraSetProjectionMatrix matrix error : "));
    EXPECT_EQ(ogre->getProjectionMatrix()[1][1], 2.0f);
    EXPECT_EQ(intOf("KQ7CameraSetProjectionMatrix cam nil"), 1);
    EXPECT_FALSE(ogre->isCustomProjectionMatrixEnabled());
    // Other kinds of node are no cameras.
    for (const char* native : {"KQ7CameraGetFOVy a", "KQ7CameraSetFOVy a 1.0", "KQ7CameraGetDirection a",
                               "KQ7CameraGetProjectionType a", "KQ7CameraGetViewport cam"}) {
      EXPECT_TRUE(isNil(native)) << native;
    }
    // The camera was never moved in this test, so a point on the negative z axis keeps it looking
    // straight ahead with y up.
    EXPECT_EQ(intOf("KQ7CameraLookAt cam [0.0 0.0 (0.0 -. 5.0)]"), 1);
    expectFloats("KQ7CameraGetDerivedDirection cam", {0, 0, -1});
    expectFloats("KQ7CameraGetDerivedUp cam", {0, 1, 0});
    finish();
  });
}

TEST_F(ObjectNativesTest, PickingAndScreenPositionsThroughAViewport) {
  onVm([&] {
    withScene();
    withViewport();
    // Empty background: no object, no material, no sub-entity.
    ASSERT_EQ(evaluate("KQ7ObjectGetInfo vp 10 10"), 1);
    ASSERT_NE(result(), NIL);
    const int32_t info = OTOP(result());
    EXPECT_EQ(ww->MMfetch(m, info, 0), NIL);
    EXPECT_EQ(ww->MMfetch(m, info, 1), NIL);
    EXPECT_EQ(ww->MMfetch(m, info, 2), ITOO(-1));
    EXPECT_TRUE(isNil("KQ7ObjectGetInfoEx vp 10 10"));
    EXPECT_TRUE(isNil("KQ7ObjectGetInfo vp nil 10"));
    // An entity under the middle pixel, found by the window's ray cast: the entity itself, the
    // script's object of its sub-entity's material (one of the scene's), sub-entity 0.
    ASSERT_EQ(evaluate("set e = KQ7SceneLoadEntity s nil \"skinned\" _checkpack \"skinned.mesh\""), 1);
    ASSERT_NE(pointerOf("e"), nullptr) << log->text();
    // The material is given to the entity so that the pick has a script object to return for it.
    EXPECT_EQ(intOf("let KQ7MaterialCreate s \"picked\" nil -> mat in KQ7EntitySetMaterial e mat nil"), 1);
    EXPECT_EQ(intOf("KQ7ObjectSetPosition e [0.0 (0.0 -. 0.5) 0.0]"), 1);
    // A frame is run after the changes so that the pick works on a scene that has been updated.
    root().Update();
    // The number says which part went wrong: 1 for another object, 2 for no material, 3 for a
    // material other than the one the entity reports, and 10 plus the index when all agree, so 10
    // means sub-entity 0.
    EXPECT_EQ(intOf("let KQ7ObjectGetInfo vp 32 24 -> [o mat i] in\n"
                    "  if o != e then 1 else if mat == nil then 2\n"
                    "  else if mat != KQ7EntityGetMaterialByIndex e 0 then 3 else 10 + i"),
              10)
        << log->text();
    EXPECT_EQ(intOf("KQ7ObjectSetPosition e [0.0 100.0 0.0]"), 1);
    // A node on the camera's axis is at the middle of the view; one behind it has no place.
    expectFloats("KQ7ObjectGetScreenCoord a vp", {0.5f, 0.5f}, 1e-4f);
    ASSERT_EQ(evaluate("KQ7ObjectGetScreenPixelCoord a vp"), 1);
    ASSERT_NE(result(), NIL);
    // The middle at 0.5 in both directions gives 0.5 * 64 = 32 and 0.5 * 48 = 24.
    EXPECT_EQ(ww->MMfetch(m, OTOP(result()), 0), ITOO(32));
    EXPECT_EQ(ww->MMfetch(m, OTOP(result()), 1), ITOO(24));
    // The camera stands at z = 10 and looks towards smaller z, so z = 20 is behind it.
    EXPECT_EQ(intOf("KQ7ObjectSetPosition b [0.0 0.0 20.0]"), 1);
    EXPECT_TRUE(isNil("KQ7ObjectGetScreenCoord b vp"));
    EXPECT_EQ(pointerOf("KQ7CameraGetViewport cam"), pointerOf("vp"));
    finish();
  });
}

// A red unlit square of side 2 at the origin, seen through an orthographic camera whose window of
// 8 x 6 units fills 160 x 120 pixels: 20 pixels a unit, the square over pixels 60..99 x 40..79.
TEST_F(ObjectNativesTest, AnOrthographicCameraShowsTheSquareWhereItsWindowPutsIt) {
  // This test sets up its own window and scene instead of calling withScene, because the expected
  // picture depends on a window of 160 x 120.
  onVm([&] {
    window = makeRenderWindow(160, 120);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"main\""), 1);
    scene = root().GetScene("main");
    ASSERT_NE(scene, nullptr);
    withViewport();
    // Black is also the ground of the reference picture, so the whole frame can be compared.
    window->GetViewport(0)->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue::Black);
    EXPECT_EQ(intOf("KQ7CameraSetProjectionType cam 4"), 1);
    EXPECT_EQ(intOf("KQ7CameraSetAutoAspectRatio cam 0"), 1);
    // The window of 8 x 6 has the same 4:3 shape as the 160 x 120 pixels, so both directions come
    // to 20 pixels a unit.
    EXPECT_EQ(intOf("KQ7CameraSetOrthoWindow cam 8.0 6.0"), 1);
    expectFloats("KQ7CameraGetOrthoWindow cam", {8.0f, 6.0f});
    Ogre::MaterialPtr red = Ogre::MaterialManager::getSingleton().create("OrthoRed", "mainGeneral");
    Ogre::Pass* pass = red->getTechnique(0)->getPass(0);
    // Without lighting the colour of the vertices reaches the picture as pure red, the colour used
    // in the reference.
    pass->setLightingEnabled(false);
    pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
    Ogre::ManualObject* square = scene->GetOgreScenePointer()->createManualObject("square");
    square->begin("OrthoRed", Ogre::RenderOperation::OT_TRIANGLE_STRIP, "mainGeneral");
    // The order top left, bottom left, top right, bottom right winds the strip counter-clockwise
    // as seen from +z, where the camera is. OGRE culls clockwise faces by default, so another
    // order could leave the picture empty.
    for (const auto& corner : {Ogre::Vector2(-1, 1), Ogre::Vector2(-1, -1), Ogre::Vector2(1, 1), Ogre::Vector2(1, -1)}) {
      square->position(corner.x, corner.y, 0);
      square->colour(Ogre::ColourValue::Red);
    }
    square->end();
    scene->GetOgreScenePointer()->getRootSceneNode()->attachObject(square);
    // A fixed step for each frame keeps the picture independent of how fast the machine runs.
    scene->SetFrameClock([](bool) { return 16000; });
    root().Update();
    root().Update();
    const std::string picture = ::testing::TempDir() + "ortho_square.png";
    const std::string reference = ::testing::TempDir() + "ortho_square_reference.png";
    window->WriteContentsToFile(picture);
    // The reference is drawn by ImageMagick. The origin falls at pixel (80, 60) and a side reaches
    // 20 pixels each way; the rectangle's corners are inclusive, so the far ones are 99 and 79 and
    // not 100 and 80.
    ASSERT_EQ(std::system(("convert -size 160x120 xc:black -fill red -draw \"rectangle 60,40 99,79\" " + reference).c_str()), 0);
    EXPECT_TRUE(framesMatch(picture, reference, FrameTolerance{2.0, 0.5}));
    finish();
  });
}

TEST_F(ObjectNativesTest, FlagsQueuesNavigationRolesAndCharacterEvents) {
  onVm([&] {
    withScene();
    // This setter answers the flags themselves rather than 1.
    EXPECT_EQ(intOf("KQ7ObjectSetFlags a 12"), 12);
    EXPECT_EQ(intOf("KQ7ObjectGetFlags a"), 12);
    ASSERT_EQ(evaluate("set e = KQ7SceneLoadEntity s nil \"e\" _checkpack \"skinned.mesh\""), 1);
    ASSERT_FALSE(isNil("e")) << log->text();
    EXPECT_EQ(intOf("KQ7ObjectSetMouseClick e 0"), 0);
    EXPECT_EQ(intOf("KQ7ObjectGetMouseClick e"), 0);
    EXPECT_TRUE(isNil("KQ7ObjectSetMouseClick a 1"));
    auto* entity = static_cast<KQ7::SEntity*>(scene->GetNode("e"));
    // Queues are held between 10 and 104: 3 is raised to the lower bound, 200 is cut to the upper
    // one, and nil gives 50.
    for (const auto& c : {std::make_pair("3", 10), std::make_pair("200", 104), std::make_pair("nil", 50)}) {
      EXPECT_EQ(intOf(std::string("KQ7ObjectSetRenderQueue e ") + c.first), 1);
      EXPECT_EQ(entity->getOgreEntityPointer()->getRenderQueueGroup(), c.second) << c.first;
    }
    EXPECT_TRUE(isNil("KQ7ObjectSetRenderQueue a 50"));
    EXPECT_GT(intOf("KQ7ObjectGetPolygonCount e"), 0);
    EXPECT_TRUE(isNil("KQ7ObjectGetPolygonCount a"));

    // The mesh role needs an entity, but the character role further down is accepted by a plain
    // node. Until a node has that role, the character natives refuse it.
    EXPECT_TRUE(isNil("KQ7ObjectSetNavigationType a KQ7_NAVIGATION_MESH"));
    EXPECT_TRUE(logged("Not an Entity type"));
    EXPECT_TRUE(isNil("KQ7ObjectStopCharacter a"));
    EXPECT_TRUE(logged("Not a character"));
    EXPECT_EQ(intOf("KQ7ObjectSetNavigationType a KQ7_NAVIGATION_CHARACTER"), 1);
    EXPECT_EQ(intOf("KQ7ObjectGetNavigationType a"), 6);
    EXPECT_EQ(intOf("KQ7ObjectSetNavigationSize a 0.01 3.0"), 1);
    // The radius has a lower limit of 0.1, so 0.01 is raised; the height of 3.0 is kept as given.
    expectFloats("KQ7ObjectGetCharacterSize a", {0.1f, 3.0f});
    EXPECT_TRUE(isNil("KQ7ObjectSetNavigationSize a nil 3.0"));
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterDestination a [1.0 0.0 1.0] 1"), 1);

    // Without a navigation mesh the crowd keeps what it is told, and the character has no agent
    // to stop or to read.
    const KQ7::CharacterParams* params = scene->GetRecastCrowdManager()->GetCharacterParams(scene->GetNode("a"));
    // The pointer is fetched once and read after each setter, which works because the crowd
    // changes this same record in place.
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterSpeed a (0.0 -. 2.0)"), 1);
    // The sign of a speed is dropped, and nil brings back 1.5.
    EXPECT_EQ(params->maxSpeed, 2.0f);
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterSpeed a nil"), 1);
    EXPECT_EQ(params->maxSpeed, 1.5f);
    // A range other than the default is set first, so that the return to 0.5 and 1.5 on nil can be
    // seen.
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterRandomSpeedRange a 0.7 0.9"), 1);
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterRandomSpeedRange a nil nil"), 1);
    EXPECT_EQ(params->randomSpeedMin, 0.5f);
    EXPECT_EQ(params->randomSpeedMax, 1.5f);
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterLookingDirection a [0.0 0.0 1.0]"), 1);
    EXPECT_EQ(params->lookingDirection, Ogre::Vector3::UNIT_Z);
    EXPECT_TRUE(isNil("KQ7ObjectSetCharacterLookingDirection a [0.0 nil 1.0]"));
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterPositionAuto a 2"), 1);
    EXPECT_TRUE(params->automatic);
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterPositionAuto a nil"), 1);
    EXPECT_FALSE(params->automatic);
    EXPECT_EQ(intOf("KQ7ObjectSetCharacterVelocity a [1.0 0.0 0.0]"), 1);
    EXPECT_TRUE(isNil("KQ7ObjectSetCharacterVelocity a nil"));
    // The velocity was accepted above but reads as zero, because there is no agent to carry it.
    expectFloats("KQ7ObjectGetCharacterVelocity a", {0, 0, 0});
    EXPECT_EQ(intOf("KQ7ObjectGetCharacterSpeed a"), 0);
    EXPECT_EQ(intOf("KQ7ObjectStopCharacter a"), 0);
    EXPECT_EQ(intOf("KQ7ObjectResumeCharacter a"), 0);
    // Zero is the answer for a character without an agent, NIL for a node that is no character at
    // all.
    EXPECT_TRUE(isNil("KQ7ObjectGetCharacterSpeed b"));
    EXPECT_TRUE(isNil("KQ7ObjectGetCharacterVelocity nil"));

    // The crowd's event reaches slot 1 with (object, user value, code); no callback, no call.
    ASSERT_EQ(evaluate("KQ7CbObjectCharacterEvent a @note \"c\""), 1) << log->text();
    EXPECT_EQ(zelm::pointerOf(m, result()), scene->GetNode("a"));
    // Three events are posted and one may arrive: b has no callback and the last names no object.
    // The text "c2 " without a "?" also proves that the callback was given the object held in `a`.
    ASSERT_EQ(ww->OBJpostEvent(KQ7::OBJECT_CHARACTER_EVENT, reinterpret_cast<intptr_t>(scene->GetNode("a")), 2), 0);
    ASSERT_EQ(ww->OBJpostEvent(KQ7::OBJECT_CHARACTER_EVENT, reinterpret_cast<intptr_t>(scene->GetNode("b")), 1), 0);
    ASSERT_EQ(ww->OBJpostEvent(KQ7::OBJECT_CHARACTER_EVENT, 0, 1), 0);
    runEventsFor(100);
    EXPECT_EQ(seen(), "c2 ");
    finish();
  });
}

TEST_F(ObjectNativesTest, EntitiesTheirMasksAndSkeletonsAttachedByBackslashedPaths) {
  onVm([&] {
    withScene();
    ASSERT_EQ(evaluate("set cam = KQ7CameraCreate s \"cam\""), 1);
    // A node that is no entity answers 0 here, while a NIL argument answers NIL.
    EXPECT_EQ(intOf("KQ7EntityNumOfSubEntities cam"), 0);
    EXPECT_TRUE(isNil("KQ7EntityNumOfSubEntities nil"));
    ASSERT_EQ(evaluate("set e = KQ7SceneLoadEntity s nil \"e\" _checkpack \"skinned.mesh\""), 1);
    ASSERT_FALSE(isNil("e")) << log->text();
    auto* entity = static_cast<KQ7::SEntity*>(scene->GetNode("e"));
    EXPECT_GE(intOf("KQ7EntityNumOfSubEntities e"), 1);
    EXPECT_EQ(intOf("KQ7EntitySetVisibilityFlagIndexEnable e 3 1"), 1);
    EXPECT_EQ(intOf("KQ7EntityGetVisibilityFlagIndexEnable e 3"), 1);
    // As with the inherit flag, 1 sets the bit and another number clears it, so 2 switches index 3
    // off again.
    EXPECT_EQ(intOf("KQ7EntitySetVisibilityFlagIndexEnable e 3 2"), 1);
    EXPECT_EQ(intOf("KQ7EntityGetVisibilityFlagIndexEnable e 3"), 0);
    EXPECT_EQ(intOf("KQ7EntitySetVisibilityFlags e 5"), 1);
    EXPECT_EQ(intOf("KQ7EntityGetVisibilityFlags e"), 5);
    EXPECT_TRUE(isNil("KQ7EntitySetVisibilityFlags a 5"));
    EXPECT_TRUE(logged("Not an Entity type"));
    EXPECT_EQ(evaluate("KQ7EntityGetResourceGroup e"), 1);
    EXPECT_EQ(resultString(), "General");
    // An index below zero or past the last sub-entity answers NIL and does not reach the list.
    EXPECT_TRUE(isNil("KQ7EntityGetMaterialByIndex e (-1)"));
    EXPECT_TRUE(isNil("KQ7EntityGetMaterialByIndex e 99"));
    EXPECT_EQ(intOf("KQ7EntitySetMinPixelSize e 4.0"), 1);
    expectFloats("[KQ7EntityGetMinPixelSize e]", {4.0f});

    // The skeleton named with backslashes is found under forward slashes, with objects for its
    // bones and animations.
    const int objects = OBJcountT(m, KQ7::KQ7OBJTYPE);
    // A file name of another system: the native itself is given the text, as no file of this one
    // is named so.
    ASSERT_EQ(evaluate("e"), 1);
    // The native is called as the VM would call it: the object is pushed first, then the path, and
    // its answer is taken off the stack with MMpull.
    ASSERT_EQ(ww->MMpush(m, result()), 0);
    ASSERT_EQ(zelm::pushString(m, parts_ + "/one/bones\\skinned.skeleton"), 0);
    ASSERT_EQ(entityNative("KQ7EntityAttachSkeleton")(m), 0);
    EXPECT_EQ(zelm::pointerOf(m, ww->MMpull(m)), entity) << log->text();
    ASSERT_NE(entity->GetSkeleton(), nullptr);
    // The stored name is relative to the partition, not the full path that was passed in.
    EXPECT_EQ(entity->GetMesh()->getSkeletonName(), "bones/skinned.skeleton");
    const int bones = static_cast<int>(entity->GetSkeleton()->GetNumBones());
    EXPECT_EQ(bones, 2);
    // The count was taken before the attachment, so the difference is the script objects made for
    // the two bones.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), objects + bones);
    EXPECT_GE(OBJcountT(m, KQ7::KQ7ANIM), 1);
    EXPECT_EQ(evaluate("KQ7EntityGetSkeleton e"), 1);
    EXPECT_NE(result(), NIL);
    EXPECT_FALSE(isNil("KQ7ObjectGetAnimation e \"" + entity->GetSkeleton()->GetAnimations().begin()->first + "\""));
    EXPECT_TRUE(isNil("KQ7ObjectGetAnimation e \"none\""));
    EXPECT_TRUE(logged("Animation not found!\n"));

    // Two entities of one parent share one skeleton node.
    ASSERT_EQ(evaluate("set a = KQ7SceneLoadEntity s nil \"ea\" _checkpack \"skinned.mesh\""), 1);
    ASSERT_EQ(evaluate("set b = KQ7SceneLoadEntity s nil \"eb\" _checkpack \"skinned.mesh\""), 1);
    // The common parent has to be in place before the skeleton is attached, because sharing is
    // decided among the entities of one parent.
    ASSERT_EQ(intOf("KQ7ObjectLink a c"), 1);
    ASSERT_EQ(intOf("KQ7ObjectLink b c"), 1);
    EXPECT_FALSE(isNil("KQ7EntityAttachSharedSkeleton a _checkpack \"skinned.skeleton\"")) << log->text();
    EXPECT_FALSE(isNil("KQ7EntityAttachSharedSkeleton b _checkpack \"skinned.skeleton\"")) << log->text();
    auto* ea = static_cast<KQ7::SEntity*>(scene->GetNode("ea"));
    auto* eb = static_cast<KQ7::SEntity*>(scene->GetNode("eb"));
    ASSERT_NE(ea->GetSkeleton(), nullptr);
    // The same address proves that the second call found the first one's skeleton and did not
    // build another.
    EXPECT_EQ(ea->GetSkeleton(), eb->GetSkeleton());
    finish();
  });
}

TEST_F(ObjectNativesTest, OgreLogLinesReachTheScriptFunctionAtItsLevel) {
  onVm([&] {
    Ogre::Log* ogreLog = Ogre::LogManager::getSingleton().getDefaultLog();
    // Log lines reach the script as events, so the queue must be run before `seen` is read.
    auto deliver = [&] { runEventsFor(50); };
    ASSERT_EQ(intOf("KQ7CbLogs chn @line \"a\" nil"), 1);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7LOGS), 1);
    // The percent signs check that a line is passed on as plain text; used as a format, it would
    // read arguments that do not exist.
    ogreLog->logMessage("plain %s %d", Ogre::LML_NORMAL);
    // With a nil level, normal lines pass and trivial ones are held back, so just the first line
    // is expected.
    ogreLog->logMessage("small detail", Ogre::LML_TRIVIAL);
    deliver();
    EXPECT_EQ(seen(), "a:plain %s %d|");
    // Level 4: only critical lines.
    ASSERT_EQ(intOf("KQ7CbLogs chn @line \"b\" 4"), 1);
    ogreLog->logMessage("normal", Ogre::LML_NORMAL);
    ogreLog->logMessage("serious", Ogre::LML_CRITICAL);
    deliver();
    EXPECT_EQ(seen(), "b:serious|");
    // Lines of another thread wait for the next frame and arrive on this one.
    ASSERT_EQ(intOf("KQ7CbLogs chn @line \"t\" nil"), 1);
    // The join comes before the frame, so the line is surely waiting when Update runs.
    std::thread([&] { ogreLog->logMessage("from afar", Ogre::LML_NORMAL); }).join();
    root().Update();
    deliver();
    // The text is searched instead of compared, since the frame may have logged lines of its own.
    EXPECT_NE(seen().find("t:from afar|"), std::string::npos);
    // A second channel keeps the one object; a NIL function stops delivery.
    ASSERT_EQ(intOf("KQ7CbLogs chn2 @line \"2\" nil"), 1);
    // The function registered last gets the line, but the object stays the one made on the first
    // channel.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7LOGS), 1);
    ogreLog->logMessage("again", Ogre::LML_NORMAL);
    deliver();
    EXPECT_EQ(seen(), "2:again|");
    ASSERT_EQ(intOf("KQ7CbLogs chn nil nil nil"), 1);
    ogreLog->logMessage("silence", Ogre::LML_NORMAL);
    deliver();
    EXPECT_EQ(seen(), "");
    // Closing the channel of the object stops delivery for good.
    ASSERT_EQ(intOf("KQ7CbLogs chn @line \"x\" nil"), 1);
    ASSERT_EQ(evaluate("_killchannel chn"), 1);
    // The object belongs to the first channel and goes with it, although chn2, which also
    // registered a function, is still open.
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7LOGS), 0);
    // The engine's logging is switched off with the object, so a later line has nowhere to go; the
    // empty `seen` below confirms it.
    EXPECT_FALSE(root().GetLogEnable());
    ogreLog->logMessage("gone", Ogre::LML_NORMAL);
    deliver();
    EXPECT_EQ(seen(), "");
    EXPECT_TRUE(isNil("KQ7CbLogs nil @line \"n\" nil"));
  });
}

}  // namespace
