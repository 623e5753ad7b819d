// The model importer's live load: hand-built Assimp scenes for the rules of nodes, lights and
// meshes (names, layout, indices, bounds, materials, re-posing, lights' ranges and types), then
// Assimp's own test models (counts against Assimp, breadth-first order, lights, cameras, points,
// bad files, a model loaded twice).
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "ALMesh.h"
#include "ALNode.h"
#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "KQ7Entity.h"
#include "KQ7Light.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

// Each import here passes this group and the mesh and material lookups name it, so what one test
// finds or misses in OGRE's managers is what its own imports left there.
const char* const GROUP = "I01Models";
// Ends in a slash because the tests append relative paths such as "PLY/cube.ply" directly. The
// file-based tests need Assimp's test models installed here.
const std::string MODELS = "/usr/share/assimp/models/";

// Allocates each array with new[], since aiMesh and aiFace release theirs with delete[].
// mPrimitiveTypes stays 0, so the operation types expected of hand-built meshes rest on the size
// of their faces alone.
aiMesh* makeMesh(const std::string& name, const std::vector<aiVector3D>& vertices,
                 const std::vector<std::vector<unsigned int>>& faces, unsigned int material = 0) {
  // The caller owns the mesh until it goes to Model::meshes; from then on the aiScene deletes it.
  aiMesh* mesh = new aiMesh();
  mesh->mName = name;
  mesh->mMaterialIndex = material;
  mesh->mNumVertices = static_cast<unsigned int>(vertices.size());
  mesh->mVertices = new aiVector3D[vertices.size()];
  std::copy(vertices.begin(), vertices.end(), mesh->mVertices);
  mesh->mNumFaces = static_cast<unsigned int>(faces.size());
  // Without faces the pointer stays null and the loop below does not run. That is how the tests
  // build a mesh that has vertices but no index at all.
  mesh->mFaces = faces.empty() ? nullptr : new aiFace[faces.size()];
  for (size_t f = 0; f < faces.size(); f++) {
    mesh->mFaces[f].mNumIndices = static_cast<unsigned int>(faces[f].size());
    mesh->mFaces[f].mIndices = new unsigned int[faces[f].size()];
    std::copy(faces[f].begin(), faces[f].end(), mesh->mFaces[f].mIndices);
  }
  return mesh;
}

// A right triangle in the z = 0 plane with bounds from (0, 0, 0) to (1, 1, 0). It has no normals,
// texture coordinates or colours; tests that need them add the arrays afterwards.
aiMesh* triangle(const std::string& name, unsigned int material = 0) {
  return makeMesh(name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, material);
}

// A model built in the test: meshes, lights and cameras given to the scene, nodes added under
// their parents.
struct Model {
  // Owns the whole tree: nodes, meshes, lights, cameras and materials go with the scene. Raw
  // pointers that a test keeps to them stay valid only while the Model lives.
  std::unique_ptr<aiScene> scene = std::make_unique<aiScene>();
  // Starts with one empty material, so the default material index 0 of makeMesh refers to
  // something. A test that needs several must replace both the object and the array.
  Model(const std::string& rootName = "root") {
    scene->mRootNode = new aiNode(rootName);
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
  }
  // Takes over the pointers and overwrites the scene's array, so it is meant for one call per
  // model. The order of the list gives the indices that nodes refer to.
  void meshes(std::vector<aiMesh*> list) {
    scene->mNumMeshes = static_cast<unsigned int>(list.size());
    scene->mMeshes = new aiMesh*[list.size()];
    std::copy(list.begin(), list.end(), scene->mMeshes);
  }
  void lights(std::vector<aiLight*> list) {
    scene->mNumLights = static_cast<unsigned int>(list.size());
    scene->mLights = new aiLight*[list.size()];
    std::copy(list.begin(), list.end(), scene->mLights);
  }
  // Adds the node as the last child of its parent, so the order of calls is the order among
  // siblings, which the expected lists of loaded nodes depend on. The mesh indices point into the
  // list given to meshes(). Without any, mMeshes stays null. The returned node belongs to the tree
  // and serves as a parent for further calls.
  aiNode* node(aiNode* parent, const std::string& name, std::vector<unsigned int> meshIndices = {},
               const aiMatrix4x4& transform = aiMatrix4x4()) {
    aiNode* node = new aiNode(name);
    node->mTransformation = transform;
    node->mNumMeshes = static_cast<unsigned int>(meshIndices.size());
    if (!meshIndices.empty()) {
      node->mMeshes = new unsigned int[meshIndices.size()];
      std::copy(meshIndices.begin(), meshIndices.end(), node->mMeshes);
    }
    parent->addChildren(1, &node);
    node->mParent = parent;
    return node;
  }
  // The model's root node, not to be confused with the fixture's root(), which the tests use to
  // create scenes and draw frames.
  aiNode* root() const { return scene->mRootNode; }
};

// Everything but name, type and the three attenuation factors is fixed, and the tests compare
// against these constants. The diffuse channels 1, 0.5 and 0.25 all differ, so a swapped channel
// would show.
aiLight* makeLight(const std::string& name, aiLightSourceType type, float kc, float kl, float kq) {
  aiLight* light = new aiLight();
  light->mName = name;
  light->mType = type;
  light->mAttenuationConstant = kc;
  light->mAttenuationLinear = kl;
  light->mAttenuationQuadratic = kq;
  light->mDirection = aiVector3D(0, 0, -1);
  light->mColorDiffuse = aiColor3D(1, 0.5f, 0.25f);
  light->mColorSpecular = aiColor3D(0.5f, 0.5f, 0.5f);
  light->mAngleInnerCone = 0.25f;
  light->mAngleOuterCone = 0.5f;
  light->mSize = aiVector2D(2, 3);
  return light;
}

// Assimp's Scaling writes into its second argument and returns a reference to it. Returning by
// value copies the matrix before the local goes.
aiMatrix4x4 scaling(float s) {
  aiMatrix4x4 m;
  return aiMatrix4x4::Scaling(aiVector3D(s), m);
}

aiMatrix4x4 translation(float x, float y, float z) {
  aiMatrix4x4 m;
  return aiMatrix4x4::Translation(aiVector3D(x, y, z), m);
}

// The 32-bit words of one element of a sub-mesh's vertex data, as floats (a packed colour is one).
std::vector<float> elementValues(Ogre::SubMesh* subMesh, Ogre::VertexElementSemantic semantic, unsigned short index = 0) {
  // Reads the sub-mesh's own vertex data, so it needs a sub-mesh that does not use the mesh's
  // shared vertices.
  Ogre::VertexData* data = subMesh->vertexData;
  const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic, index);
  // An absent element gives an empty list, so a test can check for absence with the same
  // comparison it uses for values.
  if (!element) return {};
  // The size is in bytes: a three-float position has 12, which makes 3 values per vertex, and a
  // packed colour has 4, which makes 1.
  const size_t width = element->getSize() / sizeof(float);
  Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
  std::vector<float> values;
  const auto* bytes = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
  for (size_t v = 0; v < data->vertexCount; v++) {
    // The start of vertex v is v strides into the buffer, and the element lies at its offset
    // inside that vertex. This works whether the elements share one buffer or each has its own.
    const auto* at = reinterpret_cast<const float*>(bytes + v * buffer->getVertexSize() + element->getOffset());
    values.insert(values.end(), at, at + width);
  }
  // A buffer must be unlocked before it can be locked again, and the tests read several elements
  // of one sub-mesh in a row.
  buffer->unlock();
  return values;
}

// Widens both index sizes to 32 bits, so one expected list serves for either.
std::vector<uint32_t> indexValues(Ogre::SubMesh* subMesh) {
  Ogre::IndexData* data = subMesh->indexData;
  std::vector<uint32_t> values;
  // A sub-mesh made from a mesh without faces has no index buffer to lock; it reads as an empty
  // list.
  if (!data->indexBuffer) return values;
  const void* at = data->indexBuffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
  for (size_t i = 0; i < data->indexCount; i++) {
    // The buffer's own type decides the step. Read as 32-bit words, the 16-bit indices 0 and 1
    // would come out as the single number 65536 on a little-endian machine.
    values.push_back(data->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT
                         ? static_cast<const uint32_t*>(at)[i]
                         : static_cast<const uint16_t*>(at)[i]);
  }
  data->indexBuffer->unlock();
  return values;
}

// Gives each test a fresh scene with one node, `parent`, under which imports are hung, and two
// ways in: load() for a Model built in memory and loadFile() for a file on disk. Both return the
// created nodes in the order the importer reports them, which the tests index directly. The tests
// make their engine calls inside onVm.
class ImporterTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  // Sits at the origin without rotation or scale, so a derived transform read below it is the
  // import's own. It also counts as the scene's first node, which shows in the numbers that end
  // plain nodes' names.
  KQ7::SNode* parent = nullptr;
  void SetUp() override {
    // Comes first, because the rest of the set-up works with the engine that the base prepares.
    EngineTest::SetUp();
    onVm([&] {
      // OGRE's render systems are fully set up only once a first window exists, so this precedes
      // any mesh or material.
      makeRenderWindow(160, 120);
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      // Out of the global pool: a name is looked up in this group only.
      if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP, false);
      scene = root().CreateScene("s");
      parent = scene->CreateNode("parent");
    });
  }
  // A hand-built model loaded as the loader would, under `parent`.
  std::vector<KQ7::SNode*> load(const Model& model, const std::string& sceneName = "Robot",
                                std::vector<KQ7::SMaterial*> materials = {}) {
    // The import is a local and ends with this function, while the nodes it made live on in the
    // scene. A test therefore sees only what outlasts the import.
    KQ7::ALScene imported(nullptr, scene, GROUP, model.scene.get(), parent, sceneName, true);
    std::vector<KQ7::SNode*> nodes;
    // EXPECT rather than ASSERT: googletest's ASSERT macros return without a value, which does not
    // compile in a function that returns nodes.
    EXPECT_TRUE(imported.load(nodes, materials));
    return nodes;
  }
  // A model file loaded through the loader; `ok` its answer.
  std::vector<KQ7::SNode*> loadFile(const std::string& path, unsigned int flags, bool* ok = nullptr) {
    KQ7::ALSceneLoader loader(scene, path, GROUP, flags, 1.0f);
    std::vector<KQ7::SNode*> nodes;
    std::vector<KQ7::SMaterial*> materials;
    // The model's name is the file name without directory and extension, so "Collada/duck.dae" is
    // loaded as "duck".
    const bool answer = loader.loadFile(std::filesystem::path(path).stem().string(), parent, nodes, materials);
    if (ok) *ok = answer;
    return nodes;
  }
  // Gives a null pointer for a node that is not an entity, so it also serves as the question
  // whether a node has a mesh.
  static Ogre::MeshPtr meshOf(KQ7::SNode* node) {
    auto* entity = dynamic_cast<KQ7::SEntity*>(node);
    return entity ? entity->GetMesh() : Ogre::MeshPtr();
  }
  static std::vector<std::string> namesOf(const std::vector<KQ7::SNode*>& nodes) {
    std::vector<std::string> names;
    for (KQ7::SNode* node : nodes) names.push_back(node->GetName());
    return names;
  }
};

// Covers three things in one tree of five nodes: how names are cleaned and numbered, which kind of
// node each becomes, and which transformations reach it.
TEST_F(ImporterTest, NodesTakeTheirNamesKindsAndLocalTransforms) {
  onVm([&] {
    Model model("Scene Root");
    // Slashes and the control character drop out of the name while the dots stay. With identifier
    // 3 added, the sub-mesh is expected as "m..x3".
    model.meshes({triangle("m/../\x02x")});
    // An offset no other node has, so it would show up in a child's derived position if it were
    // passed down.
    model.root()->mTransformation = translation(0, 0, 5);
    aiNode* body = model.node(model.root(), "My Body", {0}, translation(1, 0, 0));
    // The last 22 characters of this long name starting with "Ifc" are cut, leaving "Ifc1234".
    // Identifier 6 and node count 5 then make "Ifc123465". "IfcDoor123" below is too short for the
    // cut and keeps its digits: with 4 and 3 it becomes "IfcDoor12343".
    model.node(body, "Ifc1234" + std::string(22, 'x'), {}, scaling(2));
    model.node(model.root(), "IfcDoor123", {});
    model.node(model.root(), "a/../b\x01\x7f c");
    const std::vector<KQ7::SNode*> nodes = load(model);
    // The root first, then each level: the root's children, then the body's. Each node takes an
    // identifier (the mesh node one more for its mesh, one for its sub-mesh); plain nodes are
    // followed by the scene's node count.
    EXPECT_EQ(namesOf(nodes),
              (std::vector<std::string>{"Scene_Root01", "My_Body2", "IfcDoor12343", "a..b_c54", "Ifc123465"}));
    // Must stop the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(nodes.size(), 5u);
    // The root's children hang beside the root's object; the levels below under their parents.
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(nodes[i]->GetParentSceneNode(), parent);
    EXPECT_EQ(nodes[4]->GetParentSceneNode(), nodes[1]);
    EXPECT_EQ(nodes[1]->GetNodeType(), KQ7::SNode::TYPE_ENTITY);
    EXPECT_EQ(meshOf(nodes[1])->getSubMeshNameMap().count("m..x3"), 1u);
    EXPECT_EQ(nodes[2]->GetNodeType(), KQ7::SNode::TYPE_NODE);
    // The root keeps its transformation, which reaches nothing below it; the levels below add
    // their own.
    EXPECT_EQ(nodes[0]->GetPosition(), Ogre::Vector3(0, 0, 5));
    EXPECT_EQ(nodes[1]->GetPosition(), Ogre::Vector3(1, 0, 0));
    EXPECT_EQ(nodes[4]->GetScale(), Ogre::Vector3(2, 2, 2));
    // Derived transforms are cached by OGRE, so they are brought up to date before they are read.
    parent->GetOgreSceneNodePointer()->_update(true, true);
    EXPECT_EQ(nodes[1]->GetOgreSceneNodePointer()->_getDerivedPosition(), Ogre::Vector3(1, 0, 0));
    // Scale 2 comes from the node itself, since the body above it only moves.
    EXPECT_EQ(nodes[4]->GetOgreSceneNodePointer()->_getDerivedScale(), Ogre::Vector3(2, 2, 2));
  });
}

// The same rule as for a plain root, now with a root that draws something: its transformation
// shapes its own mesh and leaves its children alone.
TEST_F(ImporterTest, ARootWithMeshesIsAnEntityBesideItsChildren) {
  onVm([&] {
    Model model;
    model.meshes({triangle("t")});
    // The Model's constructor has already made the root, so its mesh list is filled by hand. The
    // array must come from new[], as the node deletes it.
    model.root()->mNumMeshes = 1;
    model.root()->mMeshes = new unsigned int[1]{0};
    model.root()->mTransformation = scaling(0.5f);
    model.node(model.root(), "child", {0}, translation(2, 0, 0));
    const std::vector<KQ7::SNode*> nodes = load(model);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->GetNodeType(), KQ7::SNode::TYPE_ENTITY);
    EXPECT_EQ(nodes[0]->GetParentSceneNode(), parent);
    EXPECT_EQ(nodes[0]->GetScale(), Ogre::Vector3(0.5f));
    EXPECT_EQ(nodes[1]->GetParentSceneNode(), parent);
    parent->GetOgreSceneNodePointer()->_update(true, true);
    // If the root's scale of 0.5 were passed down, the child at x = 2 would end up at x = 1.
    EXPECT_EQ(nodes[1]->GetOgreSceneNodePointer()->_getDerivedPosition(), Ogre::Vector3(2, 0, 0));
  });
}

TEST_F(ImporterTest, ScaleTwoDoublesTheLoadedCube) {
  onVm([&] {
    Ogre::Vector3 sizes[2];
    const float scales[2] = {1.0f, 2.0f};
    for (int i = 0; i < 2; i++) {
      // Flags and file are the same in both rounds, so the scale factor is the only cause of a
      // difference in size.
      KQ7::ALSceneLoader loader(scene, MODELS + "PLY/cube.ply", GROUP, 0, scales[i]);
      std::vector<KQ7::SNode*> nodes;
      std::vector<KQ7::SMaterial*> materials;
      // Inside the lambda a failed ASSERT leaves the lambda only, and the code after onVm still
      // runs.
      ASSERT_TRUE(loader.loadFile("cube", parent, nodes, materials));
      for (KQ7::SNode* node : nodes)
        if (meshOf(node)) sizes[i] = meshOf(node)->getBounds().getSize();
    }
    // The bounds of the mesh are compared, not the node's scale, so the factor has to be in the
    // vertices or reach them on the way.
    EXPECT_EQ(sizes[0], Ogre::Vector3(1, 1, 1));
    EXPECT_EQ(sizes[1], Ogre::Vector3(2, 2, 2));
  });
}

TEST_F(ImporterTest, MeshNamesFollowTheNodeTheSceneAndTheMeshCount) {
  onVm([&] {
    // `meshes` counts the meshes in the model, not on the node: the node refers to mesh 0 in every
    // row.
    struct Row {
      std::string node;
      int meshes;
      std::string entity;
    };
    // The root takes identifier 0; the mesh node's own name 1, its mesh 2.
    const Row rows[] = {
        {"a", 1, "Robot_a2"},
        {"a", 2, "a2"},
        {"", 1, "Robot2"},
        {"IfcWall" + std::string(22, '0'), 1, "IfcWall2"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.node + " " + std::to_string(row.meshes));
      Model model;
      // The second mesh is used by no node. Its mere presence turns the expected name "Robot_a2"
      // into "a2".
      model.meshes(row.meshes == 1 ? std::vector<aiMesh*>{triangle("t")} : std::vector<aiMesh*>{triangle("t"), triangle("u")});
      model.node(model.root(), row.node, {0});
      const std::vector<KQ7::SNode*> nodes = load(model);
      ASSERT_EQ(nodes.size(), 2u);
      EXPECT_EQ(nodes[1]->GetName(), row.entity);
      // Entity and mesh carry the same name.
      EXPECT_EQ(meshOf(nodes[1])->getName(), row.entity);
      // The worker has gone: the name is free in the mesh manager for the next import.
      EXPECT_FALSE(Ogre::MeshManager::getSingleton().getByName(row.entity, GROUP));
      // Every row creates a root with the same name, and the count of nodes in the scene enters
      // the names, so each row has to leave the scene as it found it.
      scene->DeleteNode(nodes[1]);
      scene->DeleteNode(nodes[0]);
    }
  });
}

TEST_F(ImporterTest, IndicesAreSixteenOrThirtyTwoBitsAndPointsKeepOneEach) {
  onVm([&] {
    struct Row {
      // The vertex count picks the index size: 65535 vertices still get 16 bits, 65536 get 32,
      // although index 65535 itself would fit in 16. An index past the vertices becomes 0, so {0,
      // 1, 3} with three vertices is stored as {0, 1, 0}. Beside triangles, faces of one or two
      // indices are left out. A mesh of single points, or one without faces, becomes a point list.
      unsigned int vertices;
      std::vector<std::vector<unsigned int>> faces;
      Ogre::RenderOperation::OperationType operation;
      bool wide;
      std::vector<uint32_t> indices;
    };
    const Row rows[] = {
        {65535, {{0, 1, 65534}}, Ogre::RenderOperation::OT_TRIANGLE_LIST, false, {0, 1, 65534}},
        {65536, {{0, 1, 65535}}, Ogre::RenderOperation::OT_TRIANGLE_LIST, true, {0, 1, 65535}},
        {3, {{0, 1, 3}}, Ogre::RenderOperation::OT_TRIANGLE_LIST, false, {0, 1, 0}},
        {4, {{0, 1, 2}, {3}, {0, 3}, {1, 2, 3}}, Ogre::RenderOperation::OT_TRIANGLE_LIST, false, {0, 1, 2, 1, 2, 3}},
        {3, {{2}, {0}, {1}}, Ogre::RenderOperation::OT_POINT_LIST, false, {2, 0, 1}},
        {3, {}, Ogre::RenderOperation::OT_POINT_LIST, false, {}},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.vertices);
      Model model;
      std::vector<aiVector3D> vertices(row.vertices);
      // Only the number of vertices and the indices are checked here, so small repeating
      // coordinates are enough.
      for (unsigned int v = 0; v < row.vertices; v++) vertices[v] = aiVector3D(v % 7, v % 5, v % 3);
      model.meshes({makeMesh("m", vertices, row.faces)});
      model.node(model.root(), "n", {0});
      const std::vector<KQ7::SNode*> nodes = load(model);
      ASSERT_EQ(nodes.size(), 2u);
      Ogre::SubMesh* sub = meshOf(nodes[1])->getSubMesh(0);
      EXPECT_EQ(sub->operationType, row.operation);
      // indexValues and the vertex count above both look at data the sub-mesh owns.
      EXPECT_FALSE(sub->useSharedVertices);
      EXPECT_EQ(sub->vertexData->vertexCount, row.vertices);
      EXPECT_EQ(indexValues(sub), row.indices);
      if (sub->indexData->indexBuffer) {
        EXPECT_EQ(sub->indexData->indexBuffer->getType(),
                  row.wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT);
      } else {
        // Ties the missing buffer to the one row without faces. A missing buffer in any other row
        // fails here.
        EXPECT_TRUE(row.faces.empty());
        EXPECT_EQ(sub->indexData->indexCount, 0u);
      }
      // The next row uses the same node names, so these nodes must be gone first.
      scene->DeleteNode(nodes[1]);
      scene->DeleteNode(nodes[0]);
    }
  });
}

TEST_F(ImporterTest, VerticesKeepTheirElementsWithVFlippedAndGiveBoundsAndRadius) {
  onVm([&] {
    Model model;
    // A single point at distance 5 from the origin (3, 4, 5 triangle), with neither normals nor
    // texture coordinates.
    aiMesh* plain = makeMesh("plain", {{3, 4, 0}}, {{0}});
    aiMesh* full = makeMesh("full", {{-1, 0, 0}, {0, 2, 0}, {0, 0, 1}}, {{0, 1, 2}});
    full->mNormals = new aiVector3D[3]{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    full->mTextureCoords[0] = new aiVector3D[3]{{0.25f, 0.25f, 0}, {1, 0, 0}, {0, 1, 0}};
    full->mTextureCoords[1] = new aiVector3D[3]{{0.5f, 0.125f, 0}, {0, 0, 0}, {0, 0, 0}};
    full->mNumUVComponents[0] = full->mNumUVComponents[1] = 2;
    full->mColors[0] = new aiColor4D[3]{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}};
    // A second colour set, present only to show that it adds no second element.
    full->mColors[1] = new aiColor4D[3]{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    model.meshes({plain, full});
    aiNode* single = model.node(model.root(), "single", {0});
    model.node(model.root(), "lit", {1});
    // Hangs under "single", so it is created after "lit", one level later: the order is root,
    // single, lit, both, and its mesh is found at nodes[3].
    model.node(single, "both", {0, 1});
    const std::vector<KQ7::SNode*> nodes = load(model);
    ASSERT_EQ(nodes.size(), 4u);
    Ogre::MeshPtr one = meshOf(nodes[1]);
    // The radius is measured from the mesh's origin, not from the middle of its box: the box is a
    // single point here, yet the radius is 5.
    EXPECT_FLOAT_EQ(one->getBoundingSphereRadius(), 5.0f);
    EXPECT_EQ(one->getBounds().getMinimum(), Ogre::Vector3(3, 4, 0));
    EXPECT_EQ(one->getBounds().getMaximum(), Ogre::Vector3(3, 4, 0));
    Ogre::SubMesh* bare = one->getSubMesh(0);
    // No texture coordinates: one set of (0, 0) all the same.
    EXPECT_EQ(elementValues(bare, Ogre::VES_TEXTURE_COORDINATES), (std::vector<float>{0, 0}));
    EXPECT_EQ(elementValues(bare, Ogre::VES_TEXTURE_COORDINATES, 1), std::vector<float>());
    EXPECT_EQ(elementValues(bare, Ogre::VES_NORMAL), std::vector<float>());
    EXPECT_EQ(elementValues(bare, Ogre::VES_POSITION), (std::vector<float>{3, 4, 0}));

    Ogre::MeshPtr two = meshOf(nodes[3]);
    EXPECT_EQ(two->getNumSubMeshes(), 2u);
    // The farthest vertex of both sub-meshes counts: 5 from the point against 2 from the triangle.
    EXPECT_FLOAT_EQ(two->getBoundingSphereRadius(), 5.0f);
    // The box is the union of both: x = -1 and z = 1 come from the triangle, x = 3 and y = 4 from
    // the point.
    EXPECT_EQ(two->getBounds().getMinimum(), Ogre::Vector3(-1, 0, 0));
    EXPECT_EQ(two->getBounds().getMaximum(), Ogre::Vector3(3, 4, 1));
    Ogre::SubMesh* rich = two->getSubMesh(1);
    EXPECT_EQ(elementValues(rich, Ogre::VES_POSITION), (std::vector<float>{-1, 0, 0, 0, 2, 0, 0, 0, 1}));
    EXPECT_EQ(elementValues(rich, Ogre::VES_NORMAL), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // V becomes 1 - V while U stays: (0.25, 0.25) gives (0.25, 0.75), (1, 0) gives (1, 1) and (0,
    // 1) gives (0, 0). The third component is dropped.
    EXPECT_EQ(elementValues(rich, Ogre::VES_TEXTURE_COORDINATES), (std::vector<float>{0.25f, 0.75f, 1, 1, 0, 0}));
    EXPECT_EQ(elementValues(rich, Ogre::VES_TEXTURE_COORDINATES, 1), (std::vector<float>{0.5f, 0.875f, 0, 1, 0, 1}));
    // One diffuse element, of the first colour set, red in the lowest byte.
    const Ogre::VertexDeclaration* declaration = rich->vertexData->vertexDeclaration;
    int diffuse = 0;
    for (const Ogre::VertexElement& element : declaration->getElements())
      diffuse += element.getSemantic() == Ogre::VES_DIFFUSE;
    EXPECT_EQ(diffuse, 1);
    // The four bytes of a colour travel as one float per vertex, so their bits are copied into
    // integers before they are compared.
    const std::vector<float> colours = elementValues(rich, Ogre::VES_DIFFUSE);
    ASSERT_EQ(colours.size(), 3u);
    uint32_t packed[3];
    std::memcpy(packed, colours.data(), sizeof packed);
    // Opaque red has 255 in the lowest byte for red and in the highest for alpha. Blue with alpha
    // 0 leaves the highest byte empty, which gives 0x00FF0000.
    EXPECT_EQ(packed[0], 0xFF0000FFu);
    EXPECT_EQ(packed[1], 0xFF00FF00u);
    EXPECT_EQ(packed[2], 0x00FF0000u);
    // Tangents are built for a mesh of triangles with normals only: OGRE's builder needs both.
    EXPECT_EQ(elementValues(rich, Ogre::VES_TANGENT).size(), 0u);
    // The same Assimp mesh gets tangents here, where it is alone, and none in "both", which it
    // shares with the point. Nine values are three vertices with three floats each.
    EXPECT_EQ(elementValues(meshOf(nodes[2])->getSubMesh(0), Ogre::VES_TANGENT).size(), 9u);
  });
}

TEST_F(ImporterTest, SkinnedVerticesArePosedByTheirBonesWeightsAsSharesAndTheUnweighedOnesGoToTheOrigin) {
  onVm([&] {
    Model model;
    aiMesh* skin = makeMesh("skin", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}});
    aiBone* bone = new aiBone();
    // The bone finds its node by this name, so it must match the node "joint" below.
    bone->mName = "joint";
    bone->mNumWeights = 2;
    // Vertex 0 has its full weight, vertex 1 only half, vertex 2 none. These are the three cases
    // the expected positions tell apart.
    bone->mWeights = new aiVertexWeight[2]{{0, 1.0f}, {1, 0.5f}};
    skin->mNumBones = 1;
    skin->mBones = new aiBone*[1]{bone};
    model.meshes({skin});
    // The bone's offset matrix is left as the identity, so this lift of 10 along Y is the whole
    // pose.
    model.node(model.root(), "joint", {}, translation(0, 10, 0));
    model.node(model.root(), "body", {0});
    // The joint is a bone without meshes below it: no node of its own.
    const std::vector<KQ7::SNode*> nodes = load(model);
    ASSERT_EQ(nodes.size(), 2u);
    // The half weight is the vertex's whole weight, as OGRE counts it when it skins: the vertex
    // at rest is where its bone puts it.
    const std::vector<float> positions = elementValues(meshOf(nodes[1])->getSubMesh(0), Ogre::VES_POSITION);
    // Vertex 0 goes from (1, 0, 0) to (1, 10, 0). Vertex 1 goes from (0, 1, 0) to (0, 11, 0); with
    // its weight of 0.5 taken as it stands it would have landed at (0, 5.5, 0). Vertex 2, bound to
    // no bone, ends at the origin.
    EXPECT_EQ(positions, (std::vector<float>{1, 10, 0, 0, 11, 0, 0, 0, 0}));
    // Assimp's record stays as it was read.
    EXPECT_EQ(skin->mVertices[2], aiVector3D(0, 0, 1));
  });
}

// Uses the mesh worker directly, without load(), to see the state that exists only while it lives.
TEST_F(ImporterTest, AMeshWorkerMapsItsSubMeshesAndFreesItsNameWhenItGoes) {
  onVm([&] {
    Model model;
    aiMesh* far = makeMesh("far", {{3, 4, 0}}, {});
    aiMesh* near = triangle("");
    model.meshes({far, near, triangle("unused")});
    // Lists the meshes against the scene's order, so sub-mesh numbers have to follow the node's
    // list: `near` is 0 and `far` is 1.
    aiNode* node = model.node(model.root(), "pair", {1, 0});
    KQ7::ALScene imported(nullptr, scene, GROUP, model.scene.get(), parent, "Robot", true);
    std::string name;
    // Starts the identifiers from a known point, so the name can be made again further down.
    ALStringCleaner::resetUID();
    {
      KQ7::ALMesh worker(node, &imported);
      Ogre::MeshPtr mesh = worker.generateMesh();
      ASSERT_TRUE(mesh);
      // Copied out, because the worker is gone when the name is looked up after the block.
      name = worker.getMeshName();
      EXPECT_TRUE(Ogre::MeshManager::getSingleton().getByName(name, GROUP));
      EXPECT_EQ(worker.findSubMeshIndexByMeshPointer(near), 0);
      EXPECT_EQ(worker.findSubMeshIndexByMeshPointer(far), 1);
      // The third mesh is in the scene but not on this node, and -1 says so.
      EXPECT_EQ(worker.findSubMeshIndexByMeshPointer(model.scene->mMeshes[2]), -1);
      // The farthest vertex, (3, 4, 0), belongs to `far`, while the box below takes its minimum
      // from `near`.
      EXPECT_FLOAT_EQ(worker.getRadius(), 5.0f);
      EXPECT_EQ(worker.getBounds().getMinimum(), Ogre::Vector3(0, 0, 0));
      EXPECT_EQ(worker.getBounds().getMaximum(), Ogre::Vector3(3, 4, 0));
      EXPECT_EQ(mesh->getSubMesh(1)->operationType, Ogre::RenderOperation::OT_POINT_LIST);
    }
    EXPECT_FALSE(Ogre::MeshManager::getSingleton().getByName(name, GROUP));
    KQ7::ALMesh again(node, &imported);
    // The reset comes after the constructor here and came before it the first time. Equal names
    // therefore also show that the identifier is not taken while the worker is constructed. A name
    // still held in the mesh manager would make OGRE refuse the second mesh.
    ALStringCleaner::resetUID();
    EXPECT_TRUE(again.generateMesh());
    EXPECT_EQ(again.getMeshName(), name);
  });
}

TEST_F(ImporterTest, SubMeshMaterialsAreNamedPlaceholdersOrNone) {
  onVm([&] {
    // A material of the model made elsewhere: its name is known, its group is not the import's.
    KQ7::SMaterial* elsewhere = scene->CreateMaterial("General", "I01/Painted", false);
    ASSERT_NE(elsewhere, nullptr);
    Model model;
    // The indices count through the given materials first and the model's own after them: 0 is the
    // given one, 1 the model's single material, and 5 is past the end and leaves the sub-mesh
    // without a material.
    model.meshes({triangle("first", 0), triangle("second", 1), triangle("third", 5)});
    model.node(model.root(), "n", {0, 1, 2});
    // As after every import, identifiers start again at 0.
    ALStringCleaner::resetUID();
    const std::vector<KQ7::SNode*> nodes = load(model, "Robot", {elsewhere});
    ASSERT_EQ(nodes.size(), 2u);
    Ogre::MeshPtr mesh = meshOf(nodes[1]);
    // The model's own material follows the given one.
    EXPECT_EQ(mesh->getSubMesh(0)->getMaterialName(), "I01/Painted");
    EXPECT_TRUE(mesh->getSubMesh(0)->getMaterial());
    EXPECT_EQ(mesh->getSubMesh(1)->getMaterialName(), "Robot0");
    EXPECT_TRUE(mesh->getSubMesh(1)->getMaterial());
    EXPECT_FALSE(mesh->getSubMesh(2)->getMaterial());
    // Found under the import's group, although the material of that name was created in "General".
    // The import has put one of the same name into its own group.
    Ogre::MaterialPtr placeholder = Ogre::MaterialManager::getSingleton().getByName("I01/Painted", GROUP);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->getGroup(), GROUP);
  });
}

TEST_F(ImporterTest, VertexColourMarksAndTextureReferences) {
  onVm([&] {
    Model model;
    aiMesh* a = triangle("a", 1);
    aiMesh* b = triangle("b", 1);
    aiMesh* c = triangle("c", 2);
    // The colours are all zero: having a colour set is what marks the material, not what is in it.
    a->mColors[0] = new aiColor4D[3]();
    b->mColors[0] = new aiColor4D[3]();
    model.meshes({a, b, c});
    // The constructor's single material and its array are released before the larger array takes
    // their place.
    delete model.scene->mMaterials[0];
    delete[] model.scene->mMaterials;
    model.scene->mNumMaterials = 3;
    model.scene->mMaterials = new aiMaterial*[3]{new aiMaterial(), new aiMaterial(), new aiMaterial()};
    // Nothing is loaded here: the marks are ready once the object is constructed, so meshes and
    // materials must be in the model before this.
    KQ7::ALScene imported(nullptr, scene, GROUP, model.scene.get(), parent, "Robot", true);
    // One mark per material: no mesh uses 0, both users of 1 have colours, and the user of 2 has
    // none.
    EXPECT_EQ(imported.vertexColourMarks(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(imported.addTextureRef("first", "textures/wood.png"));
    // The first name registered for a path stays. A second one is turned down, and the lookup
    // below still gives "first".
    EXPECT_FALSE(imported.addTextureRef("second", "textures/wood.png"));
    EXPECT_EQ(imported.getTextureRef("textures/wood.png"), "first");
    EXPECT_EQ(imported.getTextureRef("textures/stone.png"), "");
  });
}

TEST_F(ImporterTest, LightsTakeTheirRangeTypeColoursConeAndDirection) {
  onVm([&] {
    // Each row gives a source type, its attenuation factors and the scale of the node above, with
    // the engine type and range they should lead to. Constant attenuation gives 100 even under
    // scale 3, so that value is not scaled. Ambient and undefined sources become directional
    // lights, with range 1.
    struct Row {
      aiLightSourceType type;
      float kc, kl, kq;
      float nodeScale;
      KQ7::SLight::LightType engine;
      float range;
    };
    const Row rows[] = {
        {aiLightSource_POINT, 1, 0, 0, 3, KQ7::SLight::LT_POINT, 100.0f},
        {aiLightSource_POINT, 1, 0.5f, 0.25f, 1, KQ7::SLight::LT_POINT, 2.1623f},
        {aiLightSource_SPOT, 0, 1, 0, 3, KQ7::SLight::LT_SPOT, 6.0f},
        {aiLightSource_AREA, 1, -10, 1, 1, KQ7::SLight::LT_RECTANGLE, 100.0f},
        {aiLightSource_DIRECTIONAL, 1, 1, 1, 1, KQ7::SLight::LT_DIRECTIONAL, 1.0f},
        {aiLightSource_AMBIENT, 1, 1, 1, 1, KQ7::SLight::LT_DIRECTIONAL, 1.0f},
        {aiLightSource_UNDEFINED, 1, 1, 1, 1, KQ7::SLight::LT_DIRECTIONAL, 1.0f},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.type);
      Model model;
      aiLight* light = makeLight("lamp", row.type, row.kc, row.kl, row.kq);
      model.lights({light});
      // The scale sits on the parent, not on the light's own node, so the range has to take
      // account of the nodes above.
      aiNode* holder = model.node(model.root(), "holder", {}, scaling(row.nodeScale));
      // A light is tied to its node by name alone, as Assimp defines it: both are called "lamp".
      aiNode* lampNode = model.node(holder, "lamp");
      const std::vector<KQ7::SNode*> nodes = load(model);
      ASSERT_EQ(nodes.size(), 3u);
      auto* lamp = dynamic_cast<KQ7::SLight*>(nodes[2]);
      ASSERT_NE(lamp, nullptr);
      // The node's name took identifier 2, the light's own 3.
      EXPECT_EQ(lamp->GetName(), "lamp3");
      EXPECT_EQ(lamp->GetType(), row.engine);
      KQ7::ALScene imported(nullptr, scene, GROUP, model.scene.get(), parent, "Robot", true);
      // A second worker on the same record, never used to create a node, gives access to the range
      // that the load worked with.
      KQ7::ALNode worker(lampNode, parent, &imported, {}, {light});
      EXPECT_NEAR(worker.processRange(light), row.range, 1e-3f);
      // Assimp's record keeps its factors.
      EXPECT_EQ(light->mAttenuationConstant, row.kc);
      EXPECT_EQ(light->mAttenuationQuadratic, row.kq);
      // Directional lights do not fade with distance, so their range is checked only as a computed
      // value above.
      if (row.engine != KQ7::SLight::LT_DIRECTIONAL) {
        EXPECT_NEAR(lamp->GetAttenuation().x, row.range, 1e-3f);
      }
      // Assimp's light colours have no alpha; it is expected as 1.
      EXPECT_EQ(lamp->GetOgreLight()->getDiffuseColour(), Ogre::ColourValue(1, 0.5f, 0.25f, 1));
      EXPECT_EQ(lamp->GetOgreLight()->getSpecularColour(), Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1));
      // The cone and the source size are checked for every type, not just for spots and areas.
      EXPECT_FLOAT_EQ(lamp->GetSpotlightInnerAngle(), 0.25f);
      EXPECT_FLOAT_EQ(lamp->GetSpotlightOuterAngle(), 0.5f);
      EXPECT_EQ(lamp->GetSourceSize(), Ogre::Vector2(2, 3));
      // The lamp hangs under the holder, so the child goes before its parent, and the names are
      // free for the next row.
      scene->DeleteNode(nodes[2]);
      scene->DeleteNode(nodes[1]);
      scene->DeleteNode(nodes[0]);
    }
  });
}

TEST_F(ImporterTest, ALightPointsAlongItsDirectionAndACameraNodeIsAPlainNode) {
  onVm([&] {
    Model model;
    aiLight* light = makeLight("lamp", aiLightSource_SPOT, 1, 0, 0);
    // Neither of unit length nor along the -Z that makeLight sets, so both the length and the
    // change of axis have to be dealt with.
    light->mDirection = aiVector3D(2, 0, 0);
    model.lights({light});
    model.scene->mNumCameras = 1;
    model.scene->mCameras = new aiCamera*[1]{new aiCamera()};
    // As with lights, the camera's name is what links it to the node "eye".
    model.scene->mCameras[0]->mName = "eye";
    aiMatrix4x4 turn;
    aiMatrix4x4::RotationY(static_cast<float>(M_PI / 2), turn);
    model.node(model.root(), "lamp", {}, turn);
    model.node(model.root(), "eye");
    const std::vector<KQ7::SNode*> nodes = load(model);
    ASSERT_EQ(nodes.size(), 3u);
    // The node's quarter turn about Y takes the light's +X to -Z.
    const Ogre::Vector3 axis = nodes[1]->GetOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    // Rotating (1, 0, 0) by 90 degrees about Y gives x = cos 90 = 0 and z = -sin 90 = -1. The
    // tolerance allows for the rounding of both rotations.
    EXPECT_NEAR(axis.x, 0.0f, 1e-5f);
    EXPECT_NEAR(axis.z, -1.0f, 1e-5f);
    EXPECT_EQ(nodes[2]->GetNodeType(), KQ7::SNode::TYPE_NODE);
  });
}

// The line of `assimp info` that starts with `key`, as a number.
long assimpInfo(const std::string& path, const std::string& key) {
  // Needs the `assimp` command on the path. The single quotes keep spaces in the file name
  // together, so the name itself must not contain one.
  const std::string command = "assimp info '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[512];
  // Stays -1 when no line matches, the same answer as for a command that could not start. Callers
  // must check for it before they use the number.
  long value = -1;
  // Takes the first line that begins with the key and a colon, skips key.size() + 1 characters,
  // and leaves the blanks before the number to stol. It reads on to the end after a match, so the
  // command can finish its output.
  while (fgets(line, sizeof line, pipe))
    if (value < 0 && std::string(line).rfind(key + ":", 0) == 0) value = std::stol(std::string(line).substr(key.size() + 1));
  pclose(pipe);
  return value;
}

struct Counts {
  size_t vertices = 0;
  size_t triangles = 0;
  // EXPECT_EQ compares with this and prints with the operator below, so a failure shows both
  // counts in words.
  bool operator==(const Counts& other) const { return vertices == other.vertices && triangles == other.triangles; }
};

std::ostream& operator<<(std::ostream& out, const Counts& counts) {
  return out << counts.vertices << " vertices, " << counts.triangles << " triangles";
}

// What the created entities hold.
Counts entityCounts(const std::vector<KQ7::SNode*>& nodes) {
  // A mesh drawn by two nodes counts twice, as it does in assimpCounts; otherwise the two could
  // not be compared.
  Counts counts;
  for (KQ7::SNode* node : nodes) {
    auto* entity = dynamic_cast<KQ7::SEntity*>(node);
    if (!entity) continue;
    for (Ogre::SubMesh* sub : entity->GetMesh()->getSubMeshes()) {
      counts.vertices += sub->vertexData->vertexCount;
      // Point lists add their vertices but no triangles.
      if (sub->operationType == Ogre::RenderOperation::OT_TRIANGLE_LIST) counts.triangles += sub->indexData->indexCount / 3;
    }
  }
  return counts;
}

// What the nodes of Assimp's own read reference, each time a node does.
Counts assimpCounts(const aiScene* scene) {
  Counts counts;
  // Works as a stack. The order of the visit does not matter for a sum.
  std::vector<const aiNode*> pending{scene->mRootNode};
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    for (unsigned int i = 0; i < node->mNumMeshes; i++) {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
      counts.vertices += mesh->mNumVertices;
      // Once a mesh has triangles, all its faces are counted, so the figure equals entityCounts
      // only for meshes made of triangles alone.
      if (mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) counts.triangles += mesh->mNumFaces;
    }
    pending.insert(pending.end(), node->mChildren, node->mChildren + node->mNumChildren);
  }
  return counts;
}

const char* const COUNTED_MODELS[] = {"Collada/duck.dae", "PLY/Wuson.ply", "PLY/cube.ply",
                                      "FBX/animation_with_skeleton.fbx", "glTF2/BoxTextured-glTF/BoxTextured.gltf"};

TEST_F(ImporterTest, TestModelsGiveTheCountsAssimpGives) {
  for (const char* name : COUNTED_MODELS) {
    SCOPED_TRACE(name);
    const std::string path = MODELS + name;
    const long vertices = assimpInfo(path, "Vertices"), faces = assimpInfo(path, "Faces");
    ASSERT_GT(vertices, 0);
    ASSERT_GT(faces, 0);
    // Built after both checks, because a -1 turned into size_t would be an enormous count.
    const Counts info{static_cast<size_t>(vertices), static_cast<size_t>(faces)};
    onVm([&] {
      bool ok = false;
      // This load is measured against the command's figures; the one without flags further down is
      // measured against Assimp's own read.
      const std::vector<KQ7::SNode*> optimised = loadFile(path, KQ7::ALSceneLoader::OPTIMIZE_MESHES, &ok);
      EXPECT_TRUE(ok);
      EXPECT_EQ(entityCounts(optimised), info);
      const std::vector<KQ7::SNode*> plain = loadFile(path, 0, &ok);
      EXPECT_TRUE(ok);
      // A loader without a scene, used only to lend its import settings, so that the reference is
      // read with the same steps as the load under test.
      KQ7::ALSceneLoader settings(path, GROUP, 0, 1.0f);
      Assimp::Importer importer;
      const aiScene* own = importer.ReadFile(path, settings.applyImporterSettings(importer, !settings.isPly()));
      // The scene belongs to the importer and is valid only as long as that local lives.
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(entityCounts(plain), assimpCounts(own));
    });
  }
}

TEST_F(ImporterTest, NodesComeBreadthFirstAndLightsAndCamerasTakeTheirKinds) {
  onVm([&] {
    for (const char* name : {"Collada/lights.dae", "Collada/cameras.dae", "Collada/duck.dae"}) {
      SCOPED_TRACE(name);
      const std::string path = MODELS + name;
      KQ7::ALSceneLoader settings(path, GROUP, 0, 1.0f);
      Assimp::Importer importer;
      const aiScene* own = importer.ReadFile(path, settings.applyImporterSettings(importer, true));
      ASSERT_NE(own, nullptr);
      std::vector<const aiNode*> order;
      // A queue gives the expected order: a node's children are appended behind everything already
      // waiting, so each level is finished before the next begins.
      std::deque<const aiNode*> queue{own->mRootNode};
      while (!queue.empty()) {
        order.push_back(queue.front());
        queue.insert(queue.end(), queue.front()->mChildren, queue.front()->mChildren + queue.front()->mNumChildren);
        // Removed last, because the line above still reads the children of the front node.
        queue.pop_front();
      }
      const std::vector<KQ7::SNode*> nodes = loadFile(path, 0);
      // In these files every Assimp node becomes exactly one engine node, so position i means the
      // same node in both lists.
      ASSERT_EQ(nodes.size(), order.size());
      std::map<std::string, int> lights;
      for (size_t i = 0; i < nodes.size(); i++) {
        // Cleans the name as the importer does. The identifiers follow it, so only the beginning
        // of the created name can be compared.
        const std::string prefix = ALStringCleaner::cleanString(order[i]->mName.C_Str(), false, true, true, true);
        EXPECT_EQ(nodes[i]->GetName().rfind(prefix, 0), 0u) << nodes[i]->GetName() << " for " << prefix;
        const bool light = dynamic_cast<KQ7::SLight*>(nodes[i]) != nullptr;
        const bool entity = order[i]->mNumMeshes > 0;
        // Meshes win over a light: a node with both would be expected as an entity.
        EXPECT_EQ(nodes[i]->GetNodeType(), entity  ? KQ7::SNode::TYPE_ENTITY
                                           : light ? KQ7::SNode::TYPE_LIGHT
                                                   : KQ7::SNode::TYPE_NODE);
        // Stored under Assimp's uncleaned name, the key that the loop over the file's lights looks
        // up.
        if (light) lights[order[i]->mName.C_Str()] = static_cast<KQ7::SLight*>(nodes[i])->GetType();
      }
      ASSERT_EQ(lights.size(), own->mNumLights);
      for (unsigned int l = 0; l < own->mNumLights; l++) {
        const aiLight* light = own->mLights[l];
        const int expected = light->mType == aiLightSource_POINT  ? KQ7::SLight::LT_POINT
                             : light->mType == aiLightSource_SPOT ? KQ7::SLight::LT_SPOT
                             : light->mType == aiLightSource_AREA ? KQ7::SLight::LT_RECTANGLE
                                                                  : KQ7::SLight::LT_DIRECTIONAL;
        EXPECT_EQ(lights[light->mName.C_Str()], expected) << light->mName.C_Str();
      }
      // Fixes the number for this file, as the comparisons above would also hold for a file
      // without any lights.
      if (std::string(name) == "Collada/lights.dae") {
        EXPECT_EQ(lights.size(), 5u);
      }
      // Makes sure that there are cameras at all; their nodes have passed above as plain ones.
      if (std::string(name) == "Collada/cameras.dae") {
        EXPECT_GT(own->mNumCameras, 0u);
      }
    }
  });
}

TEST_F(ImporterTest, PointsBecomeAPointListAndBadFilesAddNothing) {
  onVm([&] {
    const std::vector<KQ7::SNode*> nodes = loadFile(MODELS + "OBJ/testpoints.obj", 4);
    size_t points = 0;
    for (KQ7::SNode* node : nodes) {
      if (!meshOf(node)) continue;
      for (Ogre::SubMesh* sub : meshOf(node)->getSubMeshes()) {
        EXPECT_EQ(sub->operationType, Ogre::RenderOperation::OT_POINT_LIST);
        // One index per point, so the sum is the number of points in the file.
        points += sub->indexData->indexCount;
      }
    }
    EXPECT_EQ(points, 24u);
    // A file that does not exist and a directory stand beside Assimp's own broken files. Three
    // entries of that folder are left out below.
    std::vector<std::string> bad = {MODELS + "OBJ/nothing-here.obj", MODELS + "OBJ"};
    for (const auto& entry : std::filesystem::directory_iterator(MODELS + "invalid")) {
      const std::string file = entry.path().filename().string();
      if (file != "OutOfMemory.off" && file != "readme.txt" && file != "malformed2.obj") bad.push_back(entry.path().string());
    }
    for (const std::string& path : bad) {
      SCOPED_TRACE(path);
      // Counts the whole scene, so nodes left behind by a load that failed halfway would show even
      // though the returned list is empty.
      const size_t before = scene->GetNodeList().size();
      bool ok = true;
      EXPECT_TRUE(loadFile(path, 15, &ok).empty());
      EXPECT_FALSE(ok);
      EXPECT_EQ(scene->GetNodeList().size(), before);
    }
    // An index past the vertices, which the PLY reader keeps.
    const std::string malformed = std::filesystem::temp_directory_path() / "kq7importer_bad.ply";
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is loaded. Its one face names vertex 7 where only 0 to 2 exist.
    std::ofstream(malformed) << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n";
    const size_t before = scene->GetNodeList().size();
    bool ok = true;
    EXPECT_TRUE(loadFile(malformed, 15, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(scene->GetNodeList().size(), before);
    KQ7::ALSceneLoader refused(scene, malformed, GROUP, 15, 1.0f);
    // A file with such an index is refused as a whole, whereas the hand-built scene that goes
    // straight to ALScene gets the index replaced by 0.
    EXPECT_EQ(refused.readFile(), nullptr);
    EXPECT_EQ(refused.refusal(), "its structure is broken");
    std::filesystem::remove(malformed);
  });
}

TEST_F(ImporterTest, AModelLoadedTwiceGivesTwoCopies) {
  onVm([&] {
    for (const char* name : {"Collada/lights.dae", "Collada/duck.dae"}) {
      SCOPED_TRACE(name);
      bool ok = false;
      const std::vector<KQ7::SNode*> first = loadFile(MODELS + name, 0, &ok);
      ASSERT_TRUE(ok);
      // The first copy is still in the scene under the same parent, so the second cannot reuse
      // anything that has to be unique.
      const std::vector<KQ7::SNode*> second = loadFile(MODELS + name, 0, &ok);
      ASSERT_TRUE(ok);
      ASSERT_EQ(second.size(), first.size());
      for (size_t i = 0; i < first.size(); i++) {
        EXPECT_NE(first[i], second[i]);
        // Identifiers start again with each import, so they alone do not keep the two copies'
        // names apart.
        EXPECT_NE(first[i]->GetName(), second[i]->GetName());
        EXPECT_EQ(first[i]->GetNodeType(), second[i]->GetNodeType());
      }
      EXPECT_EQ(entityCounts(first), entityCounts(second));
    }
  });
}


// The model's triangles in world space, from Assimp's own read with the loader's steps: each node's
// meshes under the node's transformation and every ancestor's but the root's, which moves the
// root's own meshes only.
std::vector<aiVector3D> worldTriangles(const aiScene* scene) {
  std::vector<aiVector3D> corners;
  // The root's children are put in beside the root with only their own transformation, which is
  // how the root's is kept from them.
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{scene->mRootNode, scene->mRootNode->mTransformation}};
  for (unsigned int c = 0; c < scene->mRootNode->mNumChildren; c++)
    pending.emplace_back(scene->mRootNode->mChildren[c], scene->mRootNode->mChildren[c]->mTransformation);
  while (!pending.empty()) {
    // A copy, since pop_back destroys the entry while node and matrix are still needed below.
    const auto [node, world] = pending.back();
    pending.pop_back();
    for (unsigned int i = 0; i < node->mNumMeshes; i++) {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
      for (unsigned int f = 0; f < mesh->mNumFaces; f++) {
        if (mesh->mFaces[f].mNumIndices != 3) continue;
        // The corners go into one flat list, three per triangle, the form rasterise steps through.
        for (unsigned int k = 0; k < 3; k++) corners.push_back(world * mesh->mVertices[mesh->mFaces[f].mIndices[k]]);
      }
    }
    // The root is left out because its children are already waiting from the start. Otherwise they
    // would be drawn a second time, moved by the root's transformation.
    for (unsigned int c = 0; node != scene->mRootNode && c < node->mNumChildren; c++)
      pending.emplace_back(node->mChildren[c], world * node->mChildren[c]->mTransformation);
  }
  return corners;
}

// White triangles on black, both faces, a pixel lit when its centre is inside; written as a PPM.
void rasterise(const std::vector<aiVector3D>& corners, const Ogre::Matrix4& viewProjection, int size,
               const std::string& file) {
  std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 3, 0);
  // Maps -1..1 to 0..size with y turned over, as image rows run downwards: at size 160 the centre
  // lands on (80, 80) and y = 1 on row 0.
  auto project = [&](const aiVector3D& p) {
    const Ogre::Vector3 ndc = viewProjection * Ogre::Vector3(p.x, p.y, p.z);
    return Ogre::Vector2((ndc.x + 1) * 0.5f * size, (1 - ndc.y) * 0.5f * size);
  };
  for (size_t t = 0; t + 2 < corners.size(); t += 3) {
    const Ogre::Vector2 a = project(corners[t]), b = project(corners[t + 1]), c = project(corners[t + 2]);
    // Twice the triangle's area, with a sign that depends on the winding. The weights below are
    // divided by it, so they are positive inside for either winding, which is what fills both
    // faces.
    const float area = (b - a).crossProduct(c - a);
    // A triangle seen edge-on covers nothing and would cause a division by zero.
    if (area == 0) continue;
    // Limits the box to the image. For a triangle wholly outside, the lower limit ends up above
    // the upper one and the loops do nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        const Ogre::Vector2 p(x + 0.5f, y + 0.5f);
        // The three weights are the shares of the area opposite each corner and add up to 1. If
        // one is negative, the point lies beyond that edge.
        const float u = (b - a).crossProduct(p - a) / area, v = (c - b).crossProduct(p - b) / area,
                    w = (a - c).crossProduct(p - c) / area;
        if (u >= 0 && v >= 0 && w >= 0) std::fill_n(&pixels[(static_cast<size_t>(y) * size + x) * 3], 3, 255);
      }
    }
  }
  // Binary mode keeps the pixel bytes from being altered as line ends on platforms that translate
  // them.
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << size << " " << size << "\n255\n";
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

TEST_F(ImporterTest, DrawnModelsCoverTheSilhouetteOfAssimpsTriangles) {
  constexpr int SIZE = 160;
  for (const char* name : {"Collada/duck.dae", "FBX/spider.fbx"}) {
    SCOPED_TRACE(name);
    const std::string path = MODELS + name;
    // Goes into the names of window, camera, node and files, because both models are drawn in one
    // scene.
    const std::string stem = std::filesystem::path(path).stem().string();
    onVm([&] {
      KQ7::SWindow* window = makeRenderWindow(SIZE, SIZE, stem);
      KQ7::ALSceneLoader settings(path, GROUP, 0, 1.0f);
      Assimp::Importer importer;
      const aiScene* own = importer.ReadFile(path, settings.applyImporterSettings(importer, true));
      ASSERT_NE(own, nullptr);
      const std::vector<aiVector3D> corners = worldTriangles(own);
      ASSERT_FALSE(corners.empty());
      // Starts empty, so the first point merged becomes the whole box.
      Ogre::AxisAlignedBox box;
      for (const aiVector3D& p : corners) box.merge(Ogre::Vector3(p.x, p.y, p.z));

      const std::vector<KQ7::SNode*> nodes = loadFile(path, 0);
      // An unlit white material reduces the picture to a silhouette, the only thing the rasterised
      // image can be compared with.
      for (KQ7::SNode* node : nodes)
        if (auto* entity = dynamic_cast<KQ7::SEntity*>(node)) entity->getOgreEntityPointer()->setMaterialName("BaseWhiteNoLighting");
      Ogre::SceneManager* manager = scene->GetOgreScenePointer();
      Ogre::Camera* camera = manager->createCamera(stem + "Eye");
      camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
      // The larger side fills 1/1.2 of the view: a model 10 wide gets a window of 12, with a
      // margin of 1 on each side. Using one extent for both directions suits the square image.
      const float extent = std::max(box.getSize().x, box.getSize().y) * 1.2f;
      camera->setAspectRatio(1);
      camera->setOrthoWindow(extent, extent);
      camera->setNearClipDistance(1);
      // The eye is placed 10 in front of the box. At a depth of 4 the model lies between distances
      // 10 and 14, inside the clip range from 1 to 24.
      camera->setFarClipDistance(box.getSize().z + 20);
      KQ7::SNode* eye = scene->CreateNode(stem + "EyeNode");
      eye->GetOgreSceneNodePointer()->attachObject(camera);
      // An OGRE camera looks along -Z, so an eye on the +Z side needs no rotation to face the
      // model.
      eye->SetPosition(box.getCenter() + Ogre::Vector3(0, 0, box.getHalfSize().z + 10));
      Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
      viewport->setBackgroundColour(Ogre::ColourValue::Black);
      for (int i = 0; i < 2; i++) root().Update();

      const std::string drawn = ::testing::TempDir() + "importer_" + stem + ".png";
      const std::string expected = ::testing::TempDir() + "importer_" + stem + "_assimp.ppm";
      window->WriteContentsToFile(drawn);
      // Takes the matrices from the camera that drew the frame, so both pictures share one view.
      // The camera must be fully set up and placed by now.
      rasterise(corners, camera->getProjectionMatrix() * camera->getViewMatrix(), SIZE, expected);
      FrameTolerance tolerance;
      tolerance.sharePercent = 1.0;
      EXPECT_TRUE(framesMatch(drawn, expected, tolerance));
      // Out of the next model's view.
      for (KQ7::SNode* node : nodes) node->GetOgreSceneNodePointer()->setVisible(false, false);
    });
  }
}

}  // namespace
