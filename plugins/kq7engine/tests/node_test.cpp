// Scene nodes: transforms and their floors and refusals, the light's turn, relative queries,
// bounding boxes over children, the initial pose, auto tracking, the hierarchy's links in the
// engine and in OGRE, and bodies following their nodes.
#include <stdexcept>

#include "KQ7Light.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

// The test bodies below reach the engine through onVm, and so does SetUp, so the scene "s" is made
// in the same context that later uses it. gtest builds a new fixture object for each test, so node
// names such as "n" can be reused from one test to the next.
class NodeTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] { scene = root().CreateScene("s"); });
  }
};

// A node kind of its own size, as entities will have; it may carry a body.
class SizedNode : public KQ7::SNode {
 public:
  // The constructor hands the node to the scene itself, so the tests create it with a bare new and
  // do not delete it. It leaves through SScene::DeleteNode like other nodes.
  SizedNode(KQ7::SScene* scene, const std::string& name, Ogre::Vector3 size)
      : SNode(scene, name, TYPE_NODE), size(size) {
    scene->AddNode(this);
  }
  // With children asked for, the answer is that of the sons alone; the node's own size does not
  // enter into it.
  Ogre::Vector3 GetBoundingBoxSize(bool children) override { return children ? GetSonsBoundingBox() : size; }
  // The box shape takes the node's full size and a name derived from the node's, so a node "child"
  // gets "child_box".
  void GiveBody() { SetBody(new KQ7::SBody(this, new KQ7::SShapeBox(GetName() + "_box", this, size))); }

 private:
  Ogre::Vector3 size;
};

// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// Both arguments must be of unit length. The tolerance lets through a difference of about half a
// degree: 1 - cos(x / 2) stays below 1e-5 up to x = 0.009 radians.
bool sameRotation(const Ogre::Quaternion& a, const Ogre::Quaternion& b) {
  return std::fabs(std::fabs(a.Dot(b)) - 1.0f) < 1e-5f;
}

// The tolerance applies to x, y and z separately. The check is not fatal, so a test goes on and
// reports later mismatches too.
void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected) {
  EXPECT_TRUE(actual.positionEquals(expected, 1e-4f)) << actual << " instead of " << expected;
}

// The six absolute setters must leave the root at the identity without throwing, while Translate
// and the turning methods do act on it. Values are compared exactly because nothing should have
// been computed on them.
TEST_F(NodeTest, TheRootNodeIgnoresSettersButMovesByRelativeMoves) {
  onVm([&] {
    KQ7::SNode* rootNode = scene->GetRootNode();
    rootNode->SetPosition(Ogre::Vector3(1, 2, 3));
    rootNode->SetOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    rootNode->SetScale(Ogre::Vector3(2, 2, 2));
    rootNode->SetGlobalPosition(Ogre::Vector3(1, 2, 3));
    rootNode->SetGlobalOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    rootNode->SetGlobalScale(Ogre::Vector3(2, 2, 2));
    EXPECT_EQ(rootNode->GetPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(rootNode->GetOrientation(), Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(rootNode->GetScale(), Ogre::Vector3::UNIT_SCALE);
    // The root still has the identity orientation here, so a local move along y lands exactly on
    // (0, 1, 0).
    rootNode->Translate(Ogre::Vector3(0, 1, 0), KQ7::SNode::LOCAL_TS);
    EXPECT_EQ(rootNode->GetPosition(), Ogre::Vector3(0, 1, 0));
    // The name in an entry is only for the failure message, since all entries share one
    // expectation in the loop.
    const struct {
      const char* name;
      std::function<void()> turn;
    } turns[] = {
        {"pitch", [&] { rootNode->Pitch(0.5f, KQ7::SNode::LOCAL_TS); }},
        {"yaw", [&] { rootNode->Yaw(0.5f, KQ7::SNode::LOCAL_TS); }},
        {"roll", [&] { rootNode->Roll(0.5f, KQ7::SNode::LOCAL_TS); }},
        {"rotate", [&] { rootNode->Rotate(Ogre::Vector3::UNIT_X, 0.5f, KQ7::SNode::WORLD_TS); }},
        {"rotate q", [&] { rootNode->Rotate(Ogre::Quaternion(Ogre::Radian(0.5f), Ogre::Vector3::UNIT_Z)); }},
    };
    for (const auto& turn : turns) {
      // The orientation is copied before the turn because the turns add up; comparing with the
      // identity would let a later method that does nothing pass. A turn of 0.5 radians gives a
      // dot product of cos(0.25) = 0.97, far outside the tolerance of sameRotation.
      const Ogre::Quaternion before = rootNode->GetOrientation();
      turn.turn();
      EXPECT_FALSE(sameRotation(rootNode->GetOrientation(), before)) << turn.name;
    }
  });
}

TEST_F(NodeTest, ScalesHaveAFloorAndZeroParentScalesChangeNothing) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    node->SetScale(Ogre::Vector3::ZERO);
    // Zeros are replaced by a floor that is ten times higher in y than in x and z.
    EXPECT_EQ(node->GetScale(), Ogre::Vector3(1e-6f, 1e-5f, 1e-6f));
    // The floor stands in for zeros and is not a minimum: -1e-6 in y is smaller in size than the
    // 1e-5 floor and negative, and still it is kept as given.
    node->SetScale(Ogre::Vector3(1e-6f, -1e-6f, 0.5f));
    EXPECT_EQ(node->GetScale(), Ogre::Vector3(1e-6f, -1e-6f, 0.5f));

    KQ7::SNode* flat = scene->CreateNode("flat");
    KQ7::SNode* child = scene->CreateNode("child");
    child->AttachToParent(flat);
    flat->SetPosition(Ogre::Vector3(5, 0, 0));
    flat->SetScale(Ogre::Vector3(2, 0, 2));
    flat->GetGlobalScale();  // the parent is up to date; a true zero stands where the floor would not
    // Clearing the dirty flag by hand around the setters leaves the child in a known state, so
    // that the check of IsDirty further down speaks for the refused calls alone.
    child->SetDirty(false);
    child->SetPosition(Ogre::Vector3(1, 1, 1));
    child->SetDirty(false);
    // The floor leaves 1e-5 in y: set the parent's OGRE scale by hand to get an exact zero.
    flat->GetOgreSceneNodePointer()->setScale(2, 0, 2);
    // The scale was changed directly in OGRE, which the engine does not see; the flag makes it
    // read the parent's transform again.
    flat->SetDirty(true);
    child->SetDirty(false);
    // Going from global to local divides by the parent's scale, here 0 in y. The whole call is
    // dropped, not just the y part: x could have been solved as (9 - 5) / 2 = 2, yet the position
    // stays (1, 1, 1).
    child->SetGlobalPosition(Ogre::Vector3(9, 9, 9));
    child->SetGlobalScale(Ogre::Vector3(3, 3, 3));
    EXPECT_EQ(child->GetPosition(), Ogre::Vector3(1, 1, 1));
    EXPECT_EQ(child->GetScale(), Ogre::Vector3::UNIT_SCALE);
    EXPECT_FALSE(child->IsDirty());

    KQ7::SNode* wide = scene->CreateNode("wide");
    wide->SetScale(Ogre::Vector3(1, 1, 0));
    wide->GetOgreSceneNodePointer()->setScale(1, 1, 0);
    wide->SetDirty(true);
    // One zero component in the reference node makes the whole answer the unit scale. The node's
    // own scale is (1e-6, -1e-6, 0.5) at this point, so the answer can't be mistaken for it.
    EXPECT_EQ(node->GetScaleFromNode(wide), Ogre::Vector3::UNIT_SCALE);
    node->SetScale(Ogre::Vector3(2, 4, 6));
    flat->SetScale(Ogre::Vector3(1, 2, 3));
    // The relative scale is a division by component: (2, 4, 6) over (1, 2, 3).
    expectNear(node->GetScaleFromNode(flat), Ogre::Vector3(2, 2, 2));
  });
}

TEST_F(NodeTest, GlobalSettersWorkInTheParentsFrame) {
  onVm([&] {
    KQ7::SNode* parent = scene->CreateNode("parent");
    KQ7::SNode* child = scene->CreateNode("child");
    child->AttachToParent(parent);
    parent->SetPosition(Ogre::Vector3(10, 0, 0));
    parent->SetOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    parent->SetScale(Ogre::Vector3(2, 2, 2));
    child->SetGlobalPosition(Ogre::Vector3(10, 4, -6));
    expectNear(child->GetGlobalPosition(), Ogre::Vector3(10, 4, -6));
    // The parent's transform undone step by step: (10, 4, -6) minus (10, 0, 0) is (0, 4, -6), the
    // turn back by 90 degrees about y gives (6, 4, 0), and halving gives (3, 2, 0).
    expectNear(child->GetPosition(), Ogre::Vector3(3, 2, 0));
    const Ogre::Quaternion q(Ogre::Degree(30), Ogre::Vector3::UNIT_X);
    child->SetGlobalOrientation(q);
    EXPECT_TRUE(sameRotation(child->GetGlobalOrientation(), q));
    child->SetGlobalScale(Ogre::Vector3(4, 6, 8));
    // The wanted global scale divided by the parent's: (4, 6, 8) over 2.
    expectNear(child->GetScale(), Ogre::Vector3(2, 3, 4));
    expectNear(child->GetGlobalScale(), Ogre::Vector3(4, 6, 8));
    // A move of the parent is seen in the child's next global read.
    parent->Translate(Ogre::Vector3(0, 1, 0), KQ7::SNode::WORLD_TS);
    expectNear(child->GetGlobalPosition(), Ogre::Vector3(10, 5, -6));
    // The child moved along with its parent, so its place relative to the parent is what it was
    // before the move.
    expectNear(child->GetPositionFromNode(parent), Ogre::Vector3(3, 2, 0));
    child->SetScale(Ogre::Vector3::UNIT_SCALE);
    EXPECT_TRUE(sameRotation(child->GetOrientationFromNode(parent), child->GetOrientation()));
  });
}

TEST_F(NodeTest, ALightReadsBackTheRotationItWasGiven) {
  onVm([&] {
    KQ7::SLight* light = scene->CreateLight("light");
    // The axis has to be normalised, or the quaternion would not be of unit length and
    // sameRotation would fail on equal rotations. A slanted axis also keeps a turn left in by
    // mistake from going unnoticed through symmetry.
    const Ogre::Quaternion q(Ogre::Degree(40), Ogre::Vector3(1, 2, 3).normalisedCopy());
    light->SetOrientation(q);
    EXPECT_TRUE(sameRotation(light->GetOrientation(), q));
    EXPECT_TRUE(sameRotation(light->GetGlobalOrientation(), q));
    // OGRE's node holds the turned rotation.
    EXPECT_FALSE(sameRotation(light->GetOgreSceneNodePointer()->getOrientation(), q));
    light->SetVisible(false, false);
    EXPECT_FALSE(light->GetOgreLight()->getVisible());
    // Multiplying by an all-zero quaternion would wipe out the rotation, so such a call has to
    // leave it as it was.
    light->AddOrientation(Ogre::Quaternion(0, 0, 0, 0));
    EXPECT_TRUE(sameRotation(light->GetOrientation(), q));
  });
}

TEST_F(NodeTest, BoundingSizesSpanChildrenAndTheBaseHasNone) {
  onVm([&] {
    KQ7::SNode* plain = scene->CreateNode("plain");
    // A node without children answers zero for the span of its children; it does not throw as it
    // does when asked for its own box.
    EXPECT_EQ(plain->GetBoundingBoxSize(true), Ogre::Vector3::ZERO);
    auto* a = new SizedNode(scene, "a", Ogre::Vector3(1, 4, 2));
    auto* b = new SizedNode(scene, "b", Ogre::Vector3(3, 1, 1));
    a->AttachToParent(plain);
    b->AttachToParent(plain);
    // The largest value of each component wins, so the result belongs to neither child: x comes
    // from b, y and z from a.
    EXPECT_EQ(plain->GetBoundingBoxSize(true), Ogre::Vector3(3, 4, 2));
    // The centre is refused even with children included, although the size is answered in that
    // case. The message starts with the method that refused, so the four texts differ.
    const struct {
      std::function<void()> call;
      const char* text;
    } refusals[] = {
        {[&] { plain->GetBoundingBoxSize(false); },
         "SNode::GetBoundingBoxSize : This SNode object do not manage any bounding box!"},
        {[&] { plain->GetBoundingBoxCenter(true); },
         "SNode::GetBoundingBoxCenter : This SNode object do not manage any bounding box!"},
        {[&] { plain->GetWorldBoundingBoxSize(false); },
         "SNode::GetWorldBoundingBoxSize : This SNode object do not manage any bounding box!"},
        {[&] { plain->GetWorldBoundingBoxCenter(false); },
         "SNode::GetWorldBoundingBoxCenter : This SNode object do not manage any bounding box!"},
    };
    // A call that returns normally is reported by ADD_FAILURE, because the catch block with the
    // comparison would otherwise be skipped in silence.
    for (const auto& refusal : refusals) {
      try {
        refusal.call();
        ADD_FAILURE() << refusal.text;
      } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), refusal.text);
      }
    }
    EXPECT_EQ(errorText([&] { plain->SetCastShadows(true); }), "This SNode object do not manage Shadow Casting!");
    EXPECT_EQ(errorText([&] { plain->GetRenderingDistance(); }), "This SNode object do not manage Rendering distance!");
    EXPECT_EQ(errorText([&] { plain->ResetToInitialPosition(); }), "Not implemented in Ogre 1.6!");
  });
}

TEST_F(NodeTest, TheInitialPoseIsStoredAndOgresStaysStill) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    node->SetPosition(Ogre::Vector3(1, 2, 3));
    node->SetScale(Ogre::Vector3(2, 2, 2));
    // Nothing has been stored yet, so the reset goes back to the pose of a new node.
    node->ResetToInitialPRS();
    EXPECT_EQ(node->GetPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(node->GetOrientation(), Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(node->GetScale(), Ogre::Vector3::UNIT_SCALE);
    node->SetPosition(Ogre::Vector3(4, 5, 6));
    node->StoreInitialPRS();
    // StoreInitialPRS does not touch the value read here, which stays zero although (4, 5, 6) was
    // just stored.
    EXPECT_EQ(node->GetInitialPosition(), Ogre::Vector3::ZERO);
    // The node is moved away from the stored pose so that the reset has something to undo.
    node->SetPosition(Ogre::Vector3(7, 7, 7));
    node->ResetToInitialPRS();
    EXPECT_EQ(node->GetPosition(), Ogre::Vector3(4, 5, 6));
    // The global position is read as well, to show that a reset also reaches the derived
    // transform.
    EXPECT_EQ(node->GetGlobalPosition(), Ogre::Vector3(4, 5, 6));
  });
}

TEST_F(NodeTest, AutoTrackingFacesTheTargetAlongMinusZ) {
  onVm([&] {
    KQ7::SNode* target = scene->CreateNode("target");
    target->SetPosition(Ogre::Vector3(10, 0, 0));
    KQ7::SNode* watcher = scene->CreateNode("watcher");
    // The vectors X and (0, 5, 0) given with the target leave no trace in the result: aiming five
    // units above the target would tilt the view upwards, while the check below finds it exactly
    // along X.
    watcher->SetAutoTracking(true, target, Ogre::Vector3::UNIT_X, Ogre::Vector3(0, 5, 0));
    EXPECT_EQ(watcher->GetAutoTrackingTarget(), target);
    // OGRE turns tracking nodes when it renders.
    watcher->GetOgreSceneNodePointer()->_autoTrack();
    // _autoTrack turned the OGRE node without the engine knowing, so the watcher must be marked
    // before its orientation is read.
    watcher->SetDirty(true);
    expectNear(watcher->GetGlobalOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_X);
    // The target's deletion ends the tracking.
    scene->DeleteNode(target);
    EXPECT_EQ(watcher->GetAutoTrackingTarget(), nullptr);
    EXPECT_EQ(watcher->GetOgreSceneNodePointer()->getAutoTrackTarget(), nullptr);
    // Retargeted, a node is let go by its new target only; a deleted watcher is told nothing more.
    KQ7::SNode* first = scene->CreateNode("first");
    KQ7::SNode* second = scene->CreateNode("second");
    watcher->SetAutoTracking(true, first, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
    watcher->SetAutoTracking(true, second, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
    scene->DeleteNode(first);
    // If the first target still listed the watcher, its deletion would also end the tracking of
    // the second.
    EXPECT_EQ(watcher->GetAutoTrackingTarget(), second);
    EXPECT_EQ(watcher->GetOgreSceneNodePointer()->getAutoTrackTarget(), second->GetOgreSceneNodePointer());
    KQ7::SNode* gone = scene->CreateNode("gone");
    gone->SetAutoTracking(true, second, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
    scene->DeleteNode(gone);
    // The order matters: the target goes after one of its watchers, so an entry left behind for
    // "gone" would be followed to a deleted node here.
    scene->DeleteNode(second);
    EXPECT_EQ(watcher->GetAutoTrackingTarget(), nullptr);
  });
}

TEST_F(NodeTest, AttachingAndDetachingKeepTheEngineAndOgreInStep) {
  onVm([&] {
    KQ7::SNode* a = scene->CreateNode("a");
    KQ7::SNode* b = scene->CreateNode("b");
    KQ7::SNode* c = scene->CreateNode("c");
    // Attaching a node to itself is passed over without an error and keeps the parent it had.
    a->AttachToParent(a);
    EXPECT_EQ(a->GetParentSceneNode(), scene->GetRootNode());
    a->AttachToParent(b);
    b->AttachToParent(a);
    // a was b's child: it is taken away first, and stands detached above b.
    EXPECT_EQ(b->GetParentSceneNode(), a);
    EXPECT_EQ(a->GetParentSceneNode(), nullptr);
    EXPECT_EQ(a->GetOgreSceneNodePointer()->getParent(), nullptr);
    a->AttachToParent(scene->GetRootNode());
    EXPECT_EQ(b->GetOgreSceneNodePointer()->getParent(), a->GetOgreSceneNodePointer());
    EXPECT_EQ(a->GetChildrenNodes().count("b"), 1u);
    EXPECT_EQ(b->GetChildrenNodes().count("a"), 0u);
    c->AttachToParent(b);
    // The chain is now a > b > c. A direct child can trade places with its parent, as above, but a
    // deeper descendant is refused with an exception, and the checks that follow find all links
    // unchanged.
    EXPECT_EQ(errorText([&] { a->AttachToParent(c); }),
              "Can not attach node named \"a\" below one of its descendants");
    EXPECT_EQ(a->GetParentSceneNode(), scene->GetRootNode());
    EXPECT_EQ(c->GetParentSceneNode(), b);
    EXPECT_EQ(a->GetNumChildren(), 1);
    // Only direct children can be removed; c is a grandchild of a and counts as not found.
    EXPECT_EQ(errorText([&] { a->RemoveChildNode(c); }), "Can not remove Node named \"c\", element not found!");
    EXPECT_EQ(errorText([&] { a->AddChildNode(b); }),
              "Can not add node named \"b\", an element with the same name already exist!");

    b->DetachFromParent();
    EXPECT_EQ(b->GetParentSceneNode(), nullptr);
    EXPECT_EQ(a->GetChildrenNodes().count("b"), 0u);
    EXPECT_EQ(b->GetOgreSceneNodePointer()->getParent(), nullptr);

    // Several children are needed because detaching takes entries out of the very collection that
    // is being walked.
    KQ7::SNode* children[] = {scene->CreateNode("x"), scene->CreateNode("y"), scene->CreateNode("z")};
    for (KQ7::SNode* child : children) child->AttachToParent(a);
    a->DetachAllChildren();
    for (KQ7::SNode* child : children) {
      EXPECT_EQ(child->GetParentSceneNode(), nullptr);
      // Detaching cuts the link to the parent but not the scene's hold on the node, which is still
      // found by name.
      EXPECT_EQ(scene->GetNode(child->GetName()), child);
    }
    EXPECT_EQ(a->GetNumChildren(), 0);
    // A deleted parent leaves its children alive and parentless.
    c->AttachToParent(a);
    scene->DeleteNode(a);
    EXPECT_EQ(c->GetParentSceneNode(), nullptr);
    c->AttachToParent(scene->GetRootNode());
    EXPECT_EQ(c->GetOgreSceneNodePointer()->getParent(), scene->GetOgreScenePointer()->getRootSceneNode());
  });
}

// A new node is hung under the root without being brought up to date: its first queries still
// answer from where the root stands, in the engine and in OGRE.
TEST_F(NodeTest, ANewNodeStandsWhereTheMovedRootStands) {
  // The root is moved before any node exists, so a new node that assumed an identity parent would
  // answer (0, 0, 0).
  onVm([&] {
    KQ7::SNode* rootNode = scene->GetRootNode();
    rootNode->Translate(Ogre::Vector3(0, 2, 0), KQ7::SNode::LOCAL_TS);
    rootNode->Yaw(Ogre::Math::HALF_PI, KQ7::SNode::LOCAL_TS);
    expectNear(scene->CreateNode("first")->GetGlobalPosition(), Ogre::Vector3(0, 2, 0));
    KQ7::SNode* node = scene->CreateNode("n");
    EXPECT_EQ(node->GetParentSceneNode(), rootNode);
    EXPECT_EQ(rootNode->GetChildrenNodes().at("n"), node);
    EXPECT_EQ(node->GetOgreSceneNodePointer()->getParent(), rootNode->GetOgreSceneNodePointer());
    node->SetPosition(Ogre::Vector3(1, 0, 0));
    // The yaw by a quarter turn takes (1, 0, 0) to (0, 0, -1), and the root's height of 2 is
    // added.
    expectNear(node->GetGlobalPosition(), Ogre::Vector3(0, 2, -1));
    expectNear(node->GetOgreSceneNodePointer()->_getDerivedPosition(), Ogre::Vector3(0, 2, -1));
    rootNode->Translate(Ogre::Vector3(0, 1, 0), KQ7::SNode::WORLD_TS);
    expectNear(scene->CreateNode("late")->GetGlobalPosition(), Ogre::Vector3(0, 3, 0));
    expectNear(node->GetGlobalPosition(), Ogre::Vector3(0, 3, -1));
  });
}

TEST_F(NodeTest, HiddenParentsCascadeAndBodiesFollowTheirNodes) {
  onVm([&] {
    KQ7::SNode* parent = scene->CreateNode("parent");
    auto* child = new SizedNode(scene, "child", Ogre::Vector3(1, 1, 1));
    child->AttachToParent(parent);
    child->GiveBody();
    parent->SetVisible(false, true);
    EXPECT_FALSE(child->GetVisible());
    // The condition is written so that a child with nothing attached in OGRE passes too; it fails
    // only if the first attached object is still visible.
    EXPECT_FALSE(child->GetOgreSceneNodePointer()->getAttachedObjects().size() > 0 &&
                 child->GetOgreSceneNodePointer()->getAttachedObject(0)->getVisible());
    parent->SetPosition(Ogre::Vector3(0, 3, 0));
    // Only the parent was moved, and the child is not queried in between, so the body must be up
    // to date without the test refreshing the node.
    EXPECT_EQ(child->GetBody()->GetPosition(), Ogre::Vector3(0, 3, 0));
    parent->SetScale(Ogre::Vector3(2, 2, 2));
    EXPECT_EQ(child->GetBody()->GetScale(), Ogre::Vector3(2, 2, 2));
    // The node's deletion takes its body with it (the memory check sees a leak otherwise).
    scene->DeleteNode(child);
  });
}

TEST_F(NodeTest, ASkeletonKindHasNoOgreNode) {
  onVm([&] {
    // This node lives on the stack and the test does not hand it to the scene, so it ends with the
    // lambda.
    KQ7::SNode skeleton(scene, "skeleton", KQ7::SNode::TYPE_SKELETON);
    EXPECT_EQ(skeleton.GetOgreSceneNodePointer(), nullptr);
    EXPECT_EQ(skeleton.GetParentSceneNode(), nullptr);
    EXPECT_FALSE(scene->GetOgreScenePointer()->hasSceneNode("skeleton"));
    skeleton.SetPosition(Ogre::Vector3(1, 1, 1));
    // The local position was set, but with no OGRE node behind it the global position stays zero.
    EXPECT_EQ(skeleton.GetGlobalPosition(), Ogre::Vector3::ZERO);
    KQ7::SNode* plain = scene->CreateNode("plain");
    // The binding leads from an OGRE node back to its engine node. any_cast needs the exact type
    // that was stored, so it must be put there as SNode*, not as a pointer to a derived class.
    const Ogre::Any& binding = plain->GetOgreSceneNodePointer()->getUserObjectBindings().getUserAny("SNode");
    EXPECT_EQ(Ogre::any_cast<KQ7::SNode*>(binding), plain);
  });
}

}  // namespace
