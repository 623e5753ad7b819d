// Entities of mesh files, of existing meshes, of OGRE's prefabs and of generated shapes: shared
// meshes and when they go, the sub-entities' bindings and materials, neutral answers without OGRE
// entity, deferred loads finished at the next frame, generated levels of detail, pose animations,
// ray casts, and a frame of drawn entities. The test meshes are converted from testdata/meshes at build time.
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "KQ7Anim.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7NavigationObstacle.h"
#include "KQ7Physics.h"
#include "KQ7Raycast.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "E05Meshes";

// The layouts of a quad with a morph animation "grow" that lifts its top edge from y = 1 to y = 3
// over a second: where its positions sit, what shares their buffer and what its key frames carry.
// OGRE plays only positions in a buffer of their own, or with the normals when the key frames
// have them too.
struct MorphLayout {
  const char* file;
  bool sharedGeometry;  // the mesh's shared vertices (track handle 0), else the submesh's own
  bool normalsWithPositions;
  bool coordinatesWithPositions;
  bool keyNormals;
  bool accepted;
};

const MorphLayout MORPH_LAYOUTS[] = {
    {"own.mesh", false, false, false, false, true},
    {"shared.mesh", true, false, false, false, true},
    {"normals_keyed.mesh", false, true, false, true, true},
    {"normals.mesh", false, true, false, false, false},
    {"shared_normals.mesh", true, true, false, false, false},
    {"coordinates.mesh", false, false, true, false, false},
    {"everything_keyed.mesh", false, true, true, true, false},
};

// Writes the layout's mesh with OGRE's serializer into `folder`; its buffers keep copies that the
// serializer reads.
void writeMorphMesh(const MorphLayout& layout, const std::string& folder, const std::string& group) {
  const float bottom[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(std::string("made.") + layout.file, group);
  Ogre::SubMesh* sub = mesh->createSubMesh();
  sub->setMaterialName("E05/Quad");
  auto* data = new Ogre::VertexData();
  data->vertexCount = 4;
  Ogre::VertexDeclaration* declaration = data->vertexDeclaration;
  size_t first = declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
  size_t second = 0;
  auto place = [&](bool withPositions, Ogre::VertexElementType type, Ogre::VertexElementSemantic semantic) {
    size_t& offset = withPositions ? first : second;
    offset += declaration->addElement(withPositions ? 0 : 1, offset, type, semantic).getSize();
  };
  place(layout.normalsWithPositions, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
  place(layout.coordinatesWithPositions, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES);
  Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
  for (unsigned short source = 0; source < 2; source++) {
    const size_t size = declaration->getVertexSize(source);
    if (size == 0) continue;
    // Every element but the positions is zero save the normal's z.
    std::vector<float> floats(4 * size / sizeof(float), 0.0f);
    for (const Ogre::VertexElement& element : declaration->getElements()) {
      if (element.getSource() != source) continue;
      for (size_t v = 0; v < 4; v++) {
        float* at = &floats[(v * size + element.getOffset()) / sizeof(float)];
        if (element.getSemantic() == Ogre::VES_POSITION) std::copy(bottom[v], bottom[v] + 3, at);
        if (element.getSemantic() == Ogre::VES_NORMAL) at[2] = 1;
      }
    }
    Ogre::HardwareVertexBufferSharedPtr buffer =
        buffers.createVertexBuffer(size, 4, Ogre::HardwareBuffer::HBU_STATIC, true);
    buffer->writeData(0, buffer->getSizeInBytes(), floats.data());
    data->vertexBufferBinding->setBinding(source, buffer);
  }
  if (layout.sharedGeometry) {
    mesh->sharedVertexData = data;
    sub->useSharedVertices = true;
  } else {
    sub->vertexData = data;
    sub->useSharedVertices = false;
  }
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  sub->indexData->indexCount = 6;
  sub->indexData->indexBuffer =
      buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, 6, Ogre::HardwareBuffer::HBU_STATIC, true);
  sub->indexData->indexBuffer->writeData(0, sizeof indices, indices);
  Ogre::VertexAnimationTrack* track =
      mesh->createAnimation("grow", 1)->createVertexTrack(layout.sharedGeometry ? 0 : 1, data, Ogre::VAT_MORPH);
  const size_t keySize = (layout.keyNormals ? 6 : 3) * sizeof(float);
  for (float top : {1.0f, 3.0f}) {
    std::vector<float> floats;
    for (size_t v = 0; v < 4; v++) {
      floats.insert(floats.end(), {bottom[v][0], v < 2 ? bottom[v][1] : top, 0.0f});
      if (layout.keyNormals) floats.insert(floats.end(), {0.0f, 0.0f, 1.0f});
    }
    Ogre::HardwareVertexBufferSharedPtr buffer =
        buffers.createVertexBuffer(keySize, 4, Ogre::HardwareBuffer::HBU_STATIC, true);
    buffer->writeData(0, buffer->getSizeInBytes(), floats.data());
    track->createVertexMorphKeyFrame(top == 1.0f ? 0 : 1)->setVertexBuffer(buffer);
  }
  mesh->_setBounds(Ogre::AxisAlignedBox(-1, -1, -1, 1, 3, 1));
  mesh->_setBoundingSphereRadius(3.2f);
  Ogre::MeshSerializer().exportMesh(mesh.get(), folder + "/" + layout.file);
  Ogre::MeshManager::getSingleton().remove(mesh);
}

class EntityTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  // The renderer starts with the first window: materials can be made from then on.
  KQ7::SWindow* window = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(160, 120);
      openTestMeshes(GROUP);
      colour("E05/Quad", Ogre::ColourValue(0.9f, 0.6f, 0.2f));
      colour("E05/Line", Ogre::ColourValue(0.2f, 0.9f, 0.3f));
      scene = root().CreateScene("s");
    });
  }
  static void colour(const std::string& name, const Ogre::ColourValue& diffuse) {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, GROUP);
    material->getTechnique(0)->getPass(0)->setDiffuse(diffuse);
    material->getTechnique(0)->getPass(0)->setAmbient(diffuse);
  }
  // A camera looking down at the origin from (0, 2, 8), a lamp and the scene's ambient light.
  void view() {
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(0.1f);
    camera->setAutoAspectRatio(true);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 2, 8));
    eye->LookAt(Ogre::Vector3(0, 0, 0), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    Ogre::Light* light = manager->createLight("lamp");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    KQ7::SNode* lamp = scene->CreateNode("lampNode");
    lamp->GetOgreSceneNodePointer()->attachObject(light);
    lamp->SetDirection(Ogre::Vector3(-0.3f, -0.8f, -1), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
  }
  void frame() {
    for (int i = 0; i < 2; i++) root().Update();
  }
  static bool meshKnown(const std::string& name, const std::string& group = GROUP) {
    return static_cast<bool>(Ogre::MeshManager::getSingleton().getByName(name, group));
  }
};

TEST_F(EntityTest, EntitiesOfOneFileShareTheMeshAndTheLastOneFreesIt) {
  onVm([&] {
    root().SetLogEnable(true);
    KQ7::SEntity* a = scene->CreateEntity(GROUP, "a", "two_parts.mesh", false);
    EXPECT_TRUE(root().GetLogEnable());
    KQ7::SEntity* b = scene->CreateEntity(GROUP, "b", "two_parts.mesh", false);
    EXPECT_TRUE(root().GetLogEnable());
    ASSERT_NE(a->getOgreEntityPointer(), nullptr);
    ASSERT_NE(b->getOgreEntityPointer(), nullptr);
    EXPECT_EQ(a->GetMesh(), b->GetMesh());
    EXPECT_EQ(a->GetMovableObjectPointer(), a->getOgreEntityPointer());
    EXPECT_EQ(a->getOgreEntityPointer()->getParentSceneNode(), a->GetOgreSceneNodePointer());
    EXPECT_EQ(scene->GetNode("a"), a);
    EXPECT_EQ(a->GetNodeType(), KQ7::SNode::TYPE_ENTITY);

    // The quad's own four vertices, then the line's shared two.
    ASSERT_EQ(a->GetNumSubEntities(), 2u);
    EXPECT_EQ(a->GetVerticesCount(), 6u);
    EXPECT_EQ(a->GetPolygonCount(), 2u);
    for (unsigned i = 0; i < 2; i++) {
      const Ogre::Any& bound = a->getOgreEntityPointer()->getSubEntity(i)->getUserObjectBindings().getUserAny("SEntity");
      ASSERT_TRUE(bound.has_value());
      EXPECT_EQ(Ogre::any_cast<KQ7::SEntity*>(bound), a);
    }
    // Each sub-entity's material joined the scene's registry once.
    KQ7::SMaterial* quad = scene->GetMaterial(GROUP, "E05/Quad", false);
    ASSERT_NE(quad, nullptr);
    EXPECT_NE(scene->GetMaterial(GROUP, "E05/Line", false), nullptr);
    EXPECT_EQ(scene->GetMaterials(GROUP)->size(), 2u);
    EXPECT_EQ(a->getOgreEntityPointer()->getSubEntity(0)->getMaterial(), quad->getOgreMaterialPointer());

    KQ7::SEntity* clone = scene->CloneEntity("c", a);
    EXPECT_EQ(clone->GetMesh(), a->GetMesh());
    scene->DeleteEntity(a);
    EXPECT_EQ(scene->GetNode("a"), nullptr);
    EXPECT_TRUE(meshKnown("two_parts.mesh"));
    scene->DeleteEntity(b);
    EXPECT_TRUE(meshKnown("two_parts.mesh"));
    scene->DeleteEntity(clone);
    EXPECT_FALSE(meshKnown("two_parts.mesh"));
  });
}

// OGRE's lines about a mesh's tangents, counted as they come.
class TangentLines : public Ogre::LogListener {
 public:
  TangentLines() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
  ~TangentLines() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override {
    if (message.find("suggestTangentVectorBuildParams") != std::string::npos) count++;
  }
  int count = 0;
};

// The line of two_parts has no texture coordinates: OGRE refuses its tangents, with an exception
// and a line, once for each load of the mesh however many entities it has.
TEST_F(EntityTest, AMeshIsCompletedOnceForEachOfItsLoads) {
  onVm([&] {
    TangentLines refusals;
    KQ7::SEntity* a = scene->CreateEntity(GROUP, "a", "two_parts.mesh", false);
    KQ7::SEntity* b = scene->CreateEntity(GROUP, "b", "two_parts.mesh", false);
    KQ7::SEntity* clone = scene->CloneEntity("c", a);
    EXPECT_EQ(refusals.count, 1);
    EXPECT_EQ(a->GetMesh()->getSubMesh(0)->vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_TANGENT),
              nullptr);
    for (KQ7::SEntity* entity : {a, b, clone}) scene->DeleteEntity(entity);
    ASSERT_FALSE(meshKnown("two_parts.mesh"));
    KQ7::SEntity* again = scene->CreateEntity(GROUP, "again", "two_parts.mesh", false);
    EXPECT_EQ(refusals.count, 2) << "a new load asks again";
    ASSERT_NE(again->getOgreEntityPointer(), nullptr);

    scene->CreateEntity(GROUP, "quad", "quad.mesh", false);
    EXPECT_EQ(refusals.count, 2) << "a mesh with coordinates everywhere is not refused";
  });
}

TEST_F(EntityTest, AMeshThatCannotLoadThrowsAndRegistersNothing) {
  onVm([&] {
    root().SetLogEnable(true);
    EXPECT_NE(errorText([&] { scene->CreateEntity(GROUP, "x", "missing.mesh", false); }), "no exception");
    EXPECT_TRUE(root().GetLogEnable());
    EXPECT_EQ(scene->GetNode("x"), nullptr);
    EXPECT_FALSE(meshKnown("missing.mesh"));
    // The failure is reported again, not turned into an entity without OGRE entity.
    EXPECT_NE(errorText([&] { scene->CreateEntity(GROUP, "x", "missing.mesh", false); }), "no exception");
  });
}

TEST_F(EntityTest, GeneratedShapesCheckTheirGroupAndAlwaysFreeTheirMesh) {
  onVm([&] {
    struct Row {
      const char* what;
      std::function<KQ7::SEntity*(const std::string& group)> make;
      const char* meshName;
      const char* text;
    };
    const std::vector<Row> rows = {
        {"plane",
         [&](const std::string& g) {
           return scene->CreatePlane(g, "p", KQ7::SPoint<float>(2, 3), KQ7::SPoint<int>(2, 2), KQ7::SPoint<float>(1, 1));
         },
         "E05Meshesp.PlaneRes", "plane"},
        {"sphere", [&](const std::string& g) { return scene->CreateSphere(g, "p", 1.5f, 8, 8); }, "E05Meshesp.SphereRes",
         "sphere"},
        {"cone", [&](const std::string& g) { return scene->CreateCone(g, "p", 1, 2, 8); }, "E05Meshesp.SphereRes", "cone"},
        {"octahedron", [&](const std::string& g) { return scene->CreateOctahedron(g, "p", 1, 1, 2); },
         "E05Meshesp.SphereRes", "cone"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      EXPECT_EQ(errorText([&] { row.make("NoSuchGroup"); }),
                std::string("No ressource group named \"NoSuchGroup\" found, ") + row.text + " creation aborted!");
      KQ7::SEntity* shape = row.make(GROUP);
      ASSERT_NE(shape->getOgreEntityPointer(), nullptr);
      EXPECT_TRUE(meshKnown(row.meshName));
      scene->DeleteEntity(shape);
      EXPECT_FALSE(meshKnown(row.meshName));
    }
    KQ7::SEntity* sphere = scene->CreateSphere(GROUP, "ball", 1.5f, 8, 8);
    sphere->SetScale(Ogre::Vector3(2, 2, 2));
    EXPECT_TRUE(sphere->GetBoundingBoxSize(false).positionEquals(Ogre::Vector3(6, 6, 6), 1e-4f));
    EXPECT_TRUE(sphere->GetBoundingBoxCenter(false).positionEquals(Ogre::Vector3::ZERO, 1e-4f));
    // An infinite box is infinite on each axis, its sign the scale's.
    sphere->GetMesh()->_setBounds(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE), false);
    sphere->SetScale(Ogre::Vector3(2, -1, 1));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(sphere->GetBoundingBoxSize(false), Ogre::Vector3(inf, -inf, inf));
    // A name in use is refused after the group.
    EXPECT_EQ(errorText([&] { scene->CreateCone(GROUP, "ball", 1, 2, 8); }),
              "Can not add node named \"ball\", an element with the same name already exist!");

    EXPECT_EQ(errorText([&] { scene->CreateEntity("odd", 3); }), "Unknow prefab type!");
    EXPECT_EQ(scene->GetNode("odd"), nullptr);
    KQ7::SEntity* cube = scene->CreateEntity("cube", KQ7::SEntity::PREFAB_CUBE);
    ASSERT_NE(cube->getOgreEntityPointer(), nullptr);
    EXPECT_EQ(cube->GetGroupName(), "General");
    // OGRE pads the prefab's 100 units.
    EXPECT_TRUE(cube->GetBoundingBoxSize(false).positionEquals(Ogre::Vector3(102, 102, 102), 1e-3f));
    scene->DeleteEntity(cube);
    EXPECT_TRUE(meshKnown("Prefab_Cube", Ogre::RGN_INTERNAL));
  });
}

TEST_F(EntityTest, MaterialsVisibilityMasksAndAHiddenParent) {
  onVm([&] {
    KQ7::SEntity* e = scene->CreateEntity(GROUP, "e", "two_parts.mesh", false);
    KQ7::SMaterial* line = scene->GetMaterial(GROUP, "E05/Line", false);
    EXPECT_TRUE(e->SetMaterial(line, -1));
    EXPECT_EQ(e->getOgreEntityPointer()->getSubEntity(0)->getMaterialName(), "E05/Line");
    EXPECT_FALSE(e->SetMaterial(line, static_cast<int>(e->GetNumSubEntities())));
    EXPECT_FALSE(e->SetMaterial(nullptr, 0));
    EXPECT_TRUE(e->SetMaterial(scene->GetMaterial(GROUP, "E05/Quad", false), 1));
    EXPECT_EQ(e->getOgreEntityPointer()->getSubEntity(1)->getMaterialName(), "E05/Quad");

    // A deleted material leaves its sub-entities on "BaseWhite"; reloaded, every entity binds its
    // sub-entities to the registry again.
    scene->DeleteMaterial(scene->GetMaterial(GROUP, "E05/Quad", false));
    EXPECT_EQ(scene->GetMaterial(GROUP, "E05/Quad", false), nullptr);
    EXPECT_EQ(e->getOgreEntityPointer()->getSubEntity(1)->getMaterialName(), "BaseWhite");
    scene->ReloadEntities();
    KQ7::SMaterial* again = scene->GetMaterial(GROUP, "BaseWhite", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(e->getOgreEntityPointer()->getSubEntity(1)->getMaterial(), again->getOgreMaterialPointer());

    e->SetVisibilityFlags(0);
    e->SetVisibilityFlagIndexEnable(33, true);
    EXPECT_EQ(e->GetVisibilityFlags(), 2u);
    EXPECT_TRUE(e->GetVisibilityFlagIndexEnable(1));
    EXPECT_FALSE(e->GetVisibilityFlagIndexEnable(0));
    e->SetRenderingDistance(50);
    EXPECT_FLOAT_EQ(e->GetRenderingDistance(), 50);
    e->SetCastShadows(false);
    EXPECT_FALSE(e->GetCastShadows());

    // A hidden node among the parents hides the new entity; the scene root is its parent at birth.
    scene->GetRootNode()->SetVisible(false, false);
    KQ7::SEntity* hidden = scene->CreateEntity(GROUP, "hidden", "two_parts.mesh", false);
    EXPECT_FALSE(hidden->GetVisible());
    EXPECT_FALSE(hidden->getOgreEntityPointer()->getVisible());
  });
}

TEST_F(EntityTest, PosesWithoutAnimationGetOneAndRegisterAsPoseAnimations) {
  onVm([&] {
    KQ7::SEntity* e = scene->CreateEntity(GROUP, "face", "poses.mesh", false);
    ASSERT_NE(e->getOgreEntityPointer(), nullptr);
    const auto& generated = e->GetGeneratedPoseAnimations();
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_EQ(generated.at("smile"), 0);
    EXPECT_TRUE(e->GetMesh()->hasAnimation("smile"));
    EXPECT_TRUE(e->GetMesh()->getAnimation("smile")->hasVertexTrack(1));
    ASSERT_EQ(e->GetNumAnimations(), 2u);
    ASSERT_NE(e->GetAnimation("smile"), nullptr);
    EXPECT_EQ(e->GetAnimation("smile")->GetType(), KQ7::SAnim::ANIM_POSE);
    ASSERT_NE(e->GetAnimation("open"), nullptr);
    EXPECT_EQ(e->GetAnimation("open")->GetType(), KQ7::SAnim::ANIM_VERTEX);
    EXPECT_NE(scene->GetAnimationKeyed(e->GetAnimation("smile")), nullptr);
    scene->DeleteEntity(e);
    EXPECT_EQ(scene->GetNumAnimations(), 0u);
  });
}

TEST_F(EntityTest, GeneratedLevelsOfDetail) {
  onVm([&] {
    KQ7::SEntity* plane =
        scene->CreatePlane(GROUP, "lod", KQ7::SPoint<float>(4, 4), KQ7::SPoint<int>(8, 8), KQ7::SPoint<float>(1, 1));
    Ogre::MeshPtr mesh = plane->GetMesh();
    plane->GenerateLOD(0);
    EXPECT_EQ(mesh->getNumLodLevels(), 1u);
    // One level asks for a reduction of 1.4, which OGRE's generator leaves out; of two, the second.
    plane->GenerateLOD(1);
    EXPECT_EQ(mesh->getNumLodLevels(), 1u);
    EXPECT_EQ(plane->GetLODCount(), 1);
    plane->GenerateLOD(2);
    ASSERT_EQ(mesh->getNumLodLevels(), 2u);
    EXPECT_FLOAT_EQ(mesh->getLodLevel(1).userValue, 0.125f);
    plane->GenerateLOD(3);
    ASSERT_EQ(mesh->getNumLodLevels(), 4u);
    EXPECT_NEAR(mesh->getLodLevel(2).userValue, 0.0247f, 1e-4f);
    EXPECT_NEAR(mesh->getLodLevel(3).userValue, 0.0078f, 1e-4f);
    // Three generated levels asked again change nothing.
    ASSERT_EQ(mesh->getSubMesh(0)->mLodFaceList.size(), 3u);
    const Ogre::IndexData* before = mesh->getSubMesh(0)->mLodFaceList[2];
    plane->GenerateLOD(3);
    EXPECT_EQ(mesh->getNumLodLevels(), 4u);
    EXPECT_EQ(mesh->getSubMesh(0)->mLodFaceList[2], before);
    EXPECT_EQ(plane->GetLODCount(), 3);
    plane->GenerateLOD(0);
    EXPECT_EQ(mesh->getNumLodLevels(), 1u);
  });
}

TEST_F(EntityTest, ADeferredEntityAnswersNeutrallyThenLoadsAtTheNextFrame) {
  onVm([&] {
    KQ7::SEntity* e = scene->CreateEntity(GROUP, "later", "two_parts.mesh", true);
    ASSERT_EQ(e->getOgreEntityPointer(), nullptr);
    EXPECT_TRUE(e->IsLoadPending());
    EXPECT_FALSE(e->GetMesh()->isLoaded());
    e->SetScale(Ogre::Vector3(2, 3, 4));
    EXPECT_EQ(e->GetVisibilityFlags(), 0xFFFFFFu);
    EXPECT_TRUE(e->GetVisibilityFlagIndexEnable(7));
    EXPECT_EQ(e->GetBoundingBoxSize(false), Ogre::Vector3(2, 3, 4));
    EXPECT_EQ(e->GetWorldBoundingBoxSize(false), Ogre::Vector3(2, 3, 4));
    EXPECT_EQ(e->GetBoundingBoxCenter(false), Ogre::Vector3::ZERO);
    EXPECT_EQ(e->GetNumSubEntities(), 0u);
    EXPECT_EQ(e->GetVerticesCount(), 0u);
    EXPECT_FALSE(e->GetCastShadows());
    EXPECT_FALSE(e->SetMaterial(scene->CreateMaterial(GROUP, "E05/Quad", false), -1));
    e->GenerateLOD(2);
    EXPECT_EQ(e->GetLODCount(), 2);

    e->LoadAsync();
    EXPECT_EQ(e->getOgreEntityPointer(), nullptr);
    root().Update();
    ASSERT_NE(e->getOgreEntityPointer(), nullptr);
    EXPECT_FALSE(e->IsLoadPending());
    // The two levels asked before the load: OGRE keeps the first (see GeneratedLevelsOfDetail).
    ASSERT_EQ(e->GetMesh()->getNumLodLevels(), 2u);
    EXPECT_FLOAT_EQ(e->GetMesh()->getLodLevel(1).userValue, 0.125f);
    // A later notification finds the load finished.
    Ogre::Entity* made = e->getOgreEntityPointer();
    e->loadingComplete(e->GetMesh().get());
    EXPECT_EQ(e->getOgreEntityPointer(), made);

    // A deferred entity whose mesh is loaded finishes at once; one deleted before its frame is
    // forgotten by the root.
    KQ7::SEntity* now = scene->CreateEntity(GROUP, "now", "two_parts.mesh", true);
    EXPECT_EQ(now->getOgreEntityPointer(), nullptr);
    now->LoadAsync();
    EXPECT_NE(now->getOgreEntityPointer(), nullptr);
    KQ7::SEntity* gone = scene->CreateEntity(GROUP, "gone", "poses.mesh", true);
    gone->LoadAsync();
    scene->DeleteEntity(gone);
    root().Update();
  });
}

TEST_F(EntityTest, EntitiesDrawn) {
  onVm([&] {
    view();
    KQ7::SEntity* quad = scene->CreateEntity(GROUP, "quad", "two_parts.mesh", false);
    quad->SetPosition(Ogre::Vector3(-1.8f, 0, 0));
    KQ7::SEntity* floor =
        scene->CreatePlane(GROUP, "floor", KQ7::SPoint<float>(8, 6), KQ7::SPoint<int>(1, 1), KQ7::SPoint<float>(1, 1));
    ASSERT_TRUE(floor->SetMaterial(scene->GetMaterial(GROUP, "E05/Line", false), -1));
    floor->SetPosition(Ogre::Vector3(0, -1.5f, 0));
    KQ7::SEntity* cube = scene->CreateEntity("cube", KQ7::SEntity::PREFAB_CUBE);
    cube->SetScale(Ogre::Vector3(0.015f));
    cube->SetPosition(Ogre::Vector3(1.8f, 0, 0));
    cube->Yaw(0.6f, KQ7::SNode::WORLD_TS);
    frame();
    EXPECT_TRUE(frameMatches(window, "e05_entities"));

    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
  });
}

// A morph OGRE cannot play would end the program at the first frame that draws it: such a mesh is
// refused, deferred or not, with the reason; the layouts OGRE plays draw their half-way shape.
TEST_F(EntityTest, AMorphThatOgreCannotPlayIsRefusedAndTheOthersPlay) {
  onVm([&] {
    view();
    const std::string folder = ::testing::TempDir() + "kq7morphs";
    std::filesystem::create_directories(folder);
    for (const MorphLayout& layout : MORPH_LAYOUTS) writeMorphMesh(layout, folder, GROUP);
    const char* const MORPHS = "E05Morphs";
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", MORPHS);
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(MORPHS);
    std::vector<std::pair<KQ7::SEntity*, bool>> played;
    for (const MorphLayout& layout : MORPH_LAYOUTS) {
      SCOPED_TRACE(layout.file);
      const std::string name = layout.file;
      KQ7::SEntity* later = scene->CreateEntity(MORPHS, "later." + name, name, true);
      later->LoadAsync();
      root().Update();
      EXPECT_EQ(later->getOgreEntityPointer() != nullptr, layout.accepted);
      const std::string error = errorText([&] { scene->CreateEntity(MORPHS, name, name, false); });
      if (!layout.accepted) {
        EXPECT_NE(error.find("Mesh \"" + name + "\" refused: the morph animation \"grow\""), std::string::npos)
            << error;
        EXPECT_EQ(scene->GetNode(name), nullptr);
        EXPECT_TRUE(logged("SEntity: later." + name + " could not be loaded: Mesh \"" + name + "\" refused"));
        continue;
      }
      ASSERT_EQ(error, "no exception");
      auto* entity = static_cast<KQ7::SEntity*>(scene->GetNode(name));
      KQ7::SAnim* grow = entity->GetAnimation("grow");
      ASSERT_NE(grow, nullptr);
      grow->SetEnable(true);
      grow->SetPaused(true);
      grow->SetTimePosition(0.5f);
      played.emplace_back(entity, layout.sharedGeometry);
    }
    frame();
    for (const auto& [entity, shared] : played) {
      SCOPED_TRACE(entity->GetName());
      Ogre::Entity* ogre = entity->getOgreEntityPointer();
      const Ogre::VertexData* morphed = shared ? ogre->_getSoftwareVertexAnimVertexData()
                                               : ogre->getSubEntity(0)->_getSoftwareVertexAnimVertexData();
      ASSERT_NE(morphed, nullptr);
      const Ogre::VertexElement* position = morphed->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
      Ogre::HardwareVertexBufferSharedPtr buffer = morphed->vertexBufferBinding->getBuffer(position->getSource());
      std::vector<float> floats(buffer->getSizeInBytes() / sizeof(float));
      buffer->readData(0, buffer->getSizeInBytes(), floats.data());
      const size_t third = (2 * buffer->getVertexSize() + position->getOffset()) / sizeof(float);
      EXPECT_FLOAT_EQ(floats[third + 1], 2.0f);
      EXPECT_FLOAT_EQ(floats[third], 1.0f);
    }
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
  });
}

// The scene's ray casts find engine entities through their sub-entities' binding.
TEST_F(EntityTest, RayCastsFindRealEntities) {
  onVm([&] {
    auto cube = [&](const std::string& name, float z) {
      KQ7::SEntity* entity = scene->CreateEntity(name, KQ7::SEntity::PREFAB_CUBE);
      entity->SetScale(Ogre::Vector3(0.01f));
      entity->SetPosition(Ogre::Vector3(0, 0, z));
      return entity;
    };
    const Ogre::Ray forward(Ogre::Vector3::ZERO, Ogre::Vector3::NEGATIVE_UNIT_Z);
    auto settle = [&] { scene->GetOgreScenePointer()->getRootSceneNode()->_update(true, false); };
    auto pointed = [&] {
      KQ7::SRaycastResult result;
      scene->GetSimpleRayCast(forward, result);
      return result.entity;
    };

    KQ7::SEntity* around = cube("around", 0);
    settle();
    EXPECT_EQ(pointed(), around);
    KQ7::SEntity* clickable = cube("clickable", -2);
    KQ7::SEntity* foreground = cube("foreground", -10);
    settle();
    EXPECT_EQ(pointed(), clickable);
    KQ7::SRaycastResult given;
    scene->GetSimpleRayCast(forward, foreground, given);
    EXPECT_EQ(given.entity, foreground);
    EXPECT_EQ(given.entityName, "foreground");
    foreground->SetSceneNodeIsMouseForeground(true);
    EXPECT_EQ(pointed(), foreground);
    scene->DeleteEntity(foreground);
    scene->DeleteEntity(clickable);

    // Twenty entities in front leave a foreground one behind them out of the results.
    for (int i = 0; i < 20; i++) cube("row" + std::to_string(i), -2.0f - 2.0f * i)->SetSceneNodeIsMouseClick(false);
    KQ7::SEntity* last = cube("last", -50);
    last->SetSceneNodeIsMouseForeground(true);
    settle();
    EXPECT_EQ(pointed(), around);
  });
}

// A subtree turned into static geometry draws what its nodes drew; undone, its scene nodes are
// back under their parents with the visibility last given.
TEST_F(EntityTest, AStaticSubtreeDrawsTheSameFrame) {
  onVm([&] {
    view();
    // A mesh drawn without indices (the line of two_parts.mesh) is refused.
    KQ7::SEntity* lines = scene->CreateEntity(GROUP, "lines", "two_parts.mesh", false);
    lines->SetAsStaticGeometry(true);
    EXPECT_FALSE(lines->GetAsStaticGeometry());
    EXPECT_TRUE(logged("SNode: lines can not become static geometry: a mesh of it has no indices"));
    scene->DeleteEntity(lines);

    KQ7::SNode* group = scene->CreateNode("group");
    KQ7::SEntity* quad =
        scene->CreatePlane(GROUP, "quad", KQ7::SPoint<float>(2, 2), KQ7::SPoint<int>(1, 1), KQ7::SPoint<float>(1, 1));
    ASSERT_TRUE(quad->SetMaterial(scene->GetMaterial(GROUP, "E05/Quad", false), -1));
    quad->AttachToParent(group);
    quad->Pitch(1.5708f, KQ7::SNode::LOCAL_TS);
    quad->SetPosition(Ogre::Vector3(-1.8f, 0, 0));
    KQ7::SEntity* cube = scene->CreateEntity("cube", KQ7::SEntity::PREFAB_CUBE);
    cube->AttachToParent(group);
    cube->SetScale(Ogre::Vector3(0.015f));
    cube->SetPosition(Ogre::Vector3(1.8f, 0, 0));
    cube->Yaw(0.6f, KQ7::SNode::WORLD_TS);
    frame();
    ASSERT_TRUE(frameMatches(window, "e05_static"));

    group->SetAsStaticGeometry(true);
    ASSERT_TRUE(group->GetAsStaticGeometry());
    EXPECT_EQ(group->GetOgreSceneNodePointer()->getParent(), nullptr);
    EXPECT_FALSE(quad->getOgreEntityPointer()->isVisible());
    // Below a static node nothing more is built.
    cube->SetAsStaticGeometry(true);
    EXPECT_FALSE(cube->GetAsStaticGeometry());
    frame();
    EXPECT_TRUE(frameMatches(window, "e05_static"));

    // Hiding while static hides the geometry and is what undoing shows.
    group->SetVisible(false, false);
    EXPECT_FALSE(group->GetStaticGeometry()->isVisible());
    group->SetAsStaticGeometry(false);
    EXPECT_FALSE(group->GetAsStaticGeometry());
    EXPECT_EQ(group->GetOgreSceneNodePointer()->getParent(), scene->GetRootNode()->GetOgreSceneNodePointer());
    EXPECT_FALSE(quad->getOgreEntityPointer()->isVisible());
    group->SetVisible(true, true);
    frame();
    EXPECT_TRUE(frameMatches(window, "e05_static"));
    window->GetOgreRenderWindowPointer()->removeAllViewports();
  });
}

// Crowd roles reach the scene's crowd manager in the order roles are left and taken.
TEST_F(EntityTest, CrowdRolesAndSizes) {
  onVm([&] {
    KQ7::SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
    KQ7::SNode* plain = scene->CreateNode("plain");
    plain->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_NAVIGATION_MESH);
    EXPECT_EQ(plain->GetRecastCrowdType(), KQ7::SRecastCrowdManager::RECAST_NAVIGATION_MESH);
    EXPECT_TRUE(crowd->GetNavigationMeshes().empty());
    plain->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_CHARACTER);
    ASSERT_NE(crowd->GetCharacterParams(plain), nullptr);
    plain->SetRecastRadius(0.01f);
    EXPECT_FLOAT_EQ(plain->GetRecastCrowdRadius(), 0.1f);
    EXPECT_FLOAT_EQ(crowd->GetCharacterParams(plain)->radius, 0.1f);
    plain->SetRecastCharacterDestination(Ogre::Vector3(1, 2, 3), true);
    EXPECT_EQ(crowd->GetCharacterParams(plain)->destination, Ogre::Vector3(1, 2, 3));
    plain->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_CYLINDER_OBSTACLE);
    EXPECT_EQ(crowd->GetCharacterParams(plain), nullptr);
    EXPECT_NE(crowd->GetObstacle(plain), nullptr);

    KQ7::SEntity* e = scene->CreateEntity(GROUP, "walls", "two_parts.mesh", false);
    e->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_BOX_OBSTACLE);
    EXPECT_NE(crowd->GetObstacle(e), nullptr);
    scene->DeleteEntity(e);
    EXPECT_EQ(crowd->GetObstacle(e), nullptr);
  });
}

// A move reaches the crowd manager as the role and the two flags say: a character only with the
// character flag, an obstacle (box, cylinder, convex) only with the obstacle flag, other roles never.
// An obstacle that was told takes its node's geometry again: the entity's moved bounds, or the
// cylinder's new radius; a character that was told has its agent follow the node on the floor.
TEST_F(EntityTest, UpdateRecastObjectFollowsTheRoleAndTheFlags) {
  using Crowd = KQ7::SRecastCrowdManager;
  struct Case {
    Crowd::RecastCrowdType type;
    bool obstacle, character;
    int obstacleUpdates, characterMoves;
  };
  const Case cases[] = {
      {Crowd::RECAST_CYLINDER_OBSTACLE, true, false, 1, 0}, {Crowd::RECAST_CYLINDER_OBSTACLE, false, true, 0, 0},
      {Crowd::RECAST_BOX_OBSTACLE, true, true, 1, 0},       {Crowd::RECAST_CONVEX_OBSTACLE, true, false, 1, 0},
      {Crowd::RECAST_CHARACTER, true, true, 0, 1},          {Crowd::RECAST_STEERED_CHARACTER, false, true, 0, 1},
      {Crowd::RECAST_CHARACTER, true, false, 0, 0},         {Crowd::RECAST_NAVIGATION_MESH, true, true, 0, 0},
      {Crowd::RECAST_NONE, true, true, 0, 0},               {Crowd::RECAST_CYLINDER_OBSTACLE, false, false, 0, 0},
  };
  onVm([&] {
    Crowd* crowd = scene->GetRecastCrowdManager();
    scene->CreateEntity(GROUP, "floor", "floor.mesh", false)->SetRecastCrowdType(Crowd::RECAST_NAVIGATION_MESH);
    ASSERT_TRUE(crowd->UpdateNavigationMesh());
    const auto agentAt = [&](KQ7::SNode* node) {
      const KQ7::SCharacter* character = crowd->GetCharacter(node);
      return character ? character->getPosition() : Ogre::Vector3(-99, -99, -99);
    };
    const auto followed = [&](KQ7::SNode* node) {
      const float worldX = KQ7::EntityWorldBox(node).getMinimum().x;
      if (const KQ7::SConvexVolume* volume = crowd->GetConvexVolume(node)) {
        return std::fabs(volume->bmin[0] - (worldX - 0.2f)) < 1e-4f;
      }
      const KQ7::SCollision* obstacle = crowd->GetObstacle(node);
      if (!obstacle) return false;
      if (obstacle->GetShape() == KQ7::SCollision::SHAPE_CYLINDER) return obstacle->GetRadius() == 0.5f;
      return std::fabs(obstacle->GetBox().getMinimum().x - worldX) < 1e-4f;
    };
    int n = 0;
    for (const Case& c : cases) {
      KQ7::SEntity* node = scene->CreateEntity(GROUP, "n" + std::to_string(n++), "two_parts.mesh", false);
      node->SetRecastCrowdType(c.type);
      node->SetRecastRadius(0.5f);
      const Ogre::Vector3 before = agentAt(node);
      node->GetOgreSceneNodePointer()->translate(1, 0, 0);
      node->UpdateRecastObject(c.obstacle, c.character);
      const int updates = followed(node) ? 1 : 0;
      const int moves = agentAt(node) != before ? 1 : 0;
      EXPECT_EQ(updates, c.obstacleUpdates) << "role " << c.type << " flags " << c.obstacle << c.character;
      EXPECT_EQ(moves, c.characterMoves) << "role " << c.type << " flags " << c.obstacle << c.character;
    }
    // The global setters pass their own two flags on.
    KQ7::SNode* walker = scene->CreateNode("walker");
    walker->SetRecastCrowdType(Crowd::RECAST_CHARACTER);
    const Ogre::Vector3 start = agentAt(walker);
    walker->SetGlobalPosition(Ogre::Vector3(6, 0, 6), true, true, false);
    EXPECT_EQ(agentAt(walker), start);
    walker->SetGlobalOrientation(Ogre::Quaternion(Ogre::Radian(1), Ogre::Vector3::UNIT_Y), false, false, true);
    EXPECT_TRUE(agentAt(walker).positionEquals(Ogre::Vector3(6, 0, 6), 0.1f)) << agentAt(walker);
  });
}

// Body factories refuse zero sizes, meshes without triangles and a second body, and name their
// shapes after the node; a reset brings the node back to where its body was made.
TEST_F(EntityTest, BodiesOfNodesAndEntities) {
  onVm([&] {
    KQ7::SNode* a = scene->CreateNode("A");
    EXPECT_EQ(a->CreateBoxBody(Ogre::Vector3(1, 0, 1)), nullptr);
    EXPECT_EQ(a->CreateConeBody(0.5f, 0), nullptr);
    EXPECT_FALSE(a->HasBody());
    EXPECT_EQ(a->CreateConvexHullBody(0.1f), nullptr);
    a->SetPosition(Ogre::Vector3(1, 2, 3));
    KQ7::SBody* body = a->CreateCylinderBody(0.5f, 2);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(a->GetBody(), body);
    EXPECT_EQ(body->GetShape()->GetName(), "Abody_cylinder");
    EXPECT_EQ(body->GetPosition(), Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(a->CreateBoxBody(Ogre::Vector3(1, 1, 1)), nullptr);
    EXPECT_TRUE(logged("SNode: A already has a body"));
    EXPECT_EQ(a->GetBody(), body);
    a->SetPosition(Ogre::Vector3(7, 7, 7));
    a->ResetNode();
    EXPECT_EQ(a->GetPosition(), Ogre::Vector3(1, 2, 3));
    a->DeleteBody();
    EXPECT_FALSE(a->HasBody());
    // A NaN is no zero.
    EXPECT_NE(a->CreateBoxBody(Ogre::Vector3(std::nanf(""), 1, 1)), nullptr);

    // A flat mesh has no hull.
    KQ7::SEntity* flat = scene->CreateEntity(GROUP, "flat", "two_parts.mesh", false);
    EXPECT_EQ(flat->CreateConvexHullBody(0.01f), nullptr);
    EXPECT_NE(flat->CreateTreeBody(false), nullptr);
    KQ7::SEntity* hull = scene->CreateEntity("hull", KQ7::SEntity::PREFAB_CUBE);
    KQ7::SBody* concave = hull->CreateConcaveHullBody(0.01f);
    ASSERT_NE(concave, nullptr);
    EXPECT_EQ(concave->GetShape()->GetName(), "hullbody_convex");
    KQ7::SEntity* lines = scene->CreateEntity(GROUP, "lines", "lines.mesh", false);
    EXPECT_EQ(lines->CreateConvexHullBody(0.01f), nullptr);
    EXPECT_EQ(lines->CreateTreeBody(true), nullptr);
    EXPECT_FALSE(lines->HasBody());
  });
}

// A body without mass follows its node when the subtree is told its bodies moved, and so do the
// children's; a body with mass drives its subtree from the physics world's callback, so the call
// visits nothing below it.
TEST_F(EntityTest, UpdateNodeFromBodyFollowsMasslessBodiesOnly) {
  onVm([&] {
    KQ7::SNode* top = scene->CreateNode("top");
    KQ7::SNode* below = scene->CreateNode("below");
    below->AttachToParent(top);
    KQ7::SBody* topBody = top->CreateBoxBody(Ogre::Vector3(1, 1, 1));
    KQ7::SBody* belowBody = below->CreateBoxBody(Ogre::Vector3(1, 1, 1));
    ASSERT_NE(topBody, nullptr);
    ASSERT_NE(belowBody, nullptr);
    below->GetOgreSceneNodePointer()->setPosition(Ogre::Vector3(0, 3, 0));
    below->SetDirty(true);

    topBody->SetMassMatrix(1, Ogre::Vector3(1, 1, 1));
    top->UpdateNodeFromBody();
    EXPECT_EQ(belowBody->GetPosition(), Ogre::Vector3::ZERO);

    topBody->SetMassMatrix(0, Ogre::Vector3(1, 1, 1));
    top->UpdateNodeFromBody();
    EXPECT_EQ(belowBody->GetPosition(), Ogre::Vector3(0, 3, 0));
  });
}

}  // namespace
