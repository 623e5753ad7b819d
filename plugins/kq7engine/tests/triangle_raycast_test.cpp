// The triangle-exact ray casts: the camera form against one sub-entity (animated pose, texture
// coordinates, widgets), the scene form through the scene's ray query (bind pose, length), and the
// extraction of meshes' and sub-entities' triangles, over meshes made here for each case.
#include <random>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Raycast.h"
#include "KQ7Scene.h"
#include "KQ7Widgets.h"
#include "engine_fixture.h"
#include "test_meshes.h"
#include "test_widget.h"

namespace {

// Checks ray casts against answers worked out by hand and, for a bumpy grid, against a plain loop
// over its triangles. Each test builds its scene first, makes meshes from lists of positions and
// corners, wraps them in entities and compares the fields of the result. A distance of -1 is the
// mark of a miss throughout. Camera casts measure from the near plane and scene casts from the
// given origin, so the same surface gives two different distances. The extraction calls hand out
// arrays that the tests themselves delete.
const char* const GROUP = "M06Raycast";

// A sub-mesh: on the mesh's shared vertices or on a copy of its own, with these corners.
struct Part {
  // Either way the corners count from 0 in the one list of positions given for the mesh.
  bool shared;
  // Passed on unchecked: tests put in corners past the vertices and a count that is no multiple of
  // three.
  std::vector<uint16_t> indices;
};

// The helpers work on the window, scene and camera that buildScene() sets, so a test calls it
// before any of them, inside onVm().
class TriangleRaycastTest : public EngineTest {
 protected:
  // A window onto the scene through a camera at (0, 0, 10) looking along -Z.
  void buildScene() {
    window = makeRenderWindow(64, 48);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Creating a group whose name is already taken throws, hence the question first.
    if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP);
    groups.initialiseResourceGroup(GROUP);
    scene = root().CreateScene("cast");
    camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 10));
    window->SetSelectorEnable(false);
    window->CreateViewport(camera, 0, 0, 0, 1, 1);
  }
  // Builds one interleaved buffer on source 0. The running size serves as the next element's
  // offset: position at 0, normal at 12, texture coordinates at 24, for a stride of 24 or 32
  // bytes. The floats below must follow the same order as the declaration. The mesh or sub-mesh
  // that receives the result owns it.
  Ogre::VertexData* vertexData(const std::vector<Ogre::Vector3>& positions, bool withUV) {
    auto* data = new Ogre::VertexData();
    data->vertexCount = positions.size();
    Ogre::VertexDeclaration* declaration = data->vertexDeclaration;
    size_t size = declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
    size += declaration->addElement(0, size, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
    if (withUV) size += declaration->addElement(0, size, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0).getSize();
    std::vector<float> floats;
    for (const Ogre::Vector3& p : positions) {
      floats.insert(floats.end(), {p.x, p.y, p.z, 0, 0, 1});
      // Flips y, as v runs downwards: the corner (-1, -1) gets (0, 1) and the corner (1, 1) gets
      // (1, 0).
      if (withUV) floats.insert(floats.end(), {0.5f * (p.x + 1), 0.5f * (1 - p.y)});
    }
    Ogre::HardwareVertexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        size, positions.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    buffer->writeData(0, buffer->getSizeInBytes(), floats.data(), true);
    data->vertexBufferBinding->setBinding(0, buffer);
    return data;
  }
  // A mesh of these vertices (normals +Z; texture coordinates ((x + 1) / 2, (1 - y) / 2) when
  // asked) and sub-meshes, drawn in BaseWhite.
  Ogre::MeshPtr mesh(const std::string& name, const std::vector<Ogre::Vector3>& positions,
                     const std::vector<Part>& parts, bool withUV = true) {
    Ogre::MeshPtr made = Ogre::MeshManager::getSingleton().createManual(name, GROUP);
    for (const Part& part : parts) {
      // The first shared part creates the shared vertices and later ones reuse them, whereas each
      // part that is not shared gets a full copy, even of positions it never uses.
      if (part.shared && !made->sharedVertexData) made->sharedVertexData = vertexData(positions, withUV);
      Ogre::SubMesh* sub = made->createSubMesh();
      sub->useSharedVertices = part.shared;
      if (!part.shared) sub->vertexData = vertexData(positions, withUV);
      Ogre::HardwareIndexBufferSharedPtr indices = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
          Ogre::HardwareIndexBuffer::IT_16BIT, part.indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
      indices->writeData(0, indices->getSizeInBytes(), part.indices.data(), true);
      sub->indexData->indexBuffer = indices;
      sub->indexData->indexCount = part.indices.size();
      sub->setMaterialName("BaseWhite");
    }
    // OGRE does not work out bounds for a mesh filled by hand, and without them the scene's ray
    // query would have no box to meet.
    Ogre::AxisAlignedBox box;
    for (const Ogre::Vector3& p : positions) box.merge(p);
    made->_setBounds(box);
    // Half diagonal plus the centre's distance from the origin is never less than the distance to
    // the farthest vertex. For the quad at z = 0 it is 1.414 + 0, for the layers at z = -1 and 1
    // it is 1.732.
    made->_setBoundingSphereRadius(box.getHalfSize().length() + box.getCenter().length());
    made->load();
    return made;
  }
  // Draws a frame after creating the entity, so that its node's transform and bounds are current
  // before a cast. Tests that move or scale an entity call Update() again for the same reason.
  KQ7::SEntity* entity(const std::string& name, Ogre::MeshPtr made) {
    KQ7::SEntity* e = scene->CreateEntity(name, GROUP, made);
    root().Update();
    return e;
  }
  static Ogre::SubEntity* sub(KQ7::SEntity* e, size_t i = 0) { return e->getOgreEntityPointer()->getSubEntity(i); }
  Ogre::Camera* eye() const { return camera->GetOgreCameraPointer(); }
  // The quad of side 2 at the origin, facing the camera.
  static std::vector<Ogre::Vector3> quadCorners(float z = 0) {
    // Counter-clockwise from the lower left as seen from +Z, so the corners 0, 1, 2 and 0, 2, 3
    // face the camera and the reversed order 0, 2, 1 faces away. The two triangles meet on the
    // diagonal y = x.
    return {Ogre::Vector3(-1, -1, z), Ogre::Vector3(1, -1, z), Ogre::Vector3(1, 1, z), Ogre::Vector3(-1, 1, z)};
  }

  // All three are null until buildScene() runs; the scene is given back through DeleteScene() at
  // the end of each test.
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SCamera* camera = nullptr;
};

TEST_F(TriangleRaycastTest, TheCameraFormsIdentityFieldsTiesBackFacesAndMirroredCoordinates) {
  onVm([&] {
    buildScene();
    // Without a sub-entity there is nobody to name. The face number is 0 here, the same as for a
    // hit on the first triangle, so only the distance tells a hit from a miss.
    const KQ7::SRaycastResult none = KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, nullptr, false);
    EXPECT_EQ(none.distance, -1.0f);
    EXPECT_EQ(none.subEntityIndex, -1);
    EXPECT_EQ(none.flags, 0);
    EXPECT_EQ(none.entity, nullptr);
    EXPECT_EQ(none.scene, nullptr);
    EXPECT_EQ(none.material, nullptr);
    EXPECT_TRUE(none.entityName.empty() && none.sceneName.empty());

    // Two triangles over the centre: a far one first, then a near one, then the near one again.
    std::vector<Ogre::Vector3> corners = quadCorners(-1);
    for (const Ogre::Vector3& c : quadCorners(1)) corners.push_back(c);
    // Corners 0 to 3 lie at z = -1 and 4 to 7 at z = 1, so triangle 0 is the far one and triangles
    // 1 and 2 coincide. The expected face 1 shows both that the nearer wins over the earlier and
    // that the earlier wins a tie. The centre ray meets them exactly on their diagonal edge, which
    // has to count as a hit.
    KQ7::SEntity* layered = entity("layered", mesh("layered.mesh", corners, {{false, {0, 1, 2, 4, 5, 6, 4, 5, 6}}}));
    const KQ7::SRaycastResult hit = KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(layered), false);
    EXPECT_EQ(hit.entity, layered);
    EXPECT_EQ(hit.entityName, "layered");
    EXPECT_EQ(hit.scene, scene);
    EXPECT_EQ(hit.sceneName, "cast");
    // Distances run from the near plane, where the camera's ray starts.
    const float nearClip = eye()->getNearClipDistance();
    // The camera stands at z = 10 and the near layer at z = 1, which leaves 9 less the near clip
    // distance.
    EXPECT_NEAR(hit.distance, 9.0f - nearClip, 1e-4f);
    EXPECT_EQ(hit.flags, 1);
    EXPECT_TRUE(hit.position.positionEquals(Ogre::Vector3(0, 0, 1), 1e-4f));
    // The result's corners are in world space and in index order: these are corners 4 and 6 of the
    // list.
    EXPECT_TRUE(hit.vertices[0].positionEquals(Ogre::Vector3(-1, -1, 1), 1e-5f));
    EXPECT_TRUE(hit.vertices[2].positionEquals(Ogre::Vector3(1, 1, 1), 1e-5f));
    // The same ray from either sign of the coordinates.
    const KQ7::SRaycastResult mirrored = KQ7::SRaycast::Cast(eye(), -0.55f, 0.55f, sub(layered), false);
    const KQ7::SRaycastResult plain = KQ7::SRaycast::Cast(eye(), 0.55f, -0.55f, sub(layered), false);
    EXPECT_EQ(mirrored.distance, plain.distance);
    EXPECT_EQ(mirrored.position, plain.position);
    EXPECT_EQ(mirrored.flags, plain.flags);

    // A miss keeps who was asked about; a triangle seen from behind is missed.
    const KQ7::SRaycastResult miss = KQ7::SRaycast::Cast(eye(), 0.02f, 0.02f, sub(layered), false);
    // Entity, scene and material are filled in even though nothing was hit, so a set entity is no
    // proof of a hit.
    EXPECT_EQ(miss.entity, layered);
    EXPECT_EQ(miss.sceneName, "cast");
    EXPECT_EQ(miss.material, KQ7::PickedMaterial(layered, sub(layered)));
    EXPECT_EQ(miss.distance, -1.0f);
    EXPECT_EQ(miss.position, Ogre::Vector3::ZERO);
    KQ7::SEntity* behind = entity("behind", mesh("behind.mesh", quadCorners(), {{false, {0, 2, 1, 0, 3, 2}}}));
    EXPECT_EQ(KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(behind), false).distance, -1.0f);
    // Mirrored, its triangles face the camera; the mirrored layers face away.
    behind->SetScale(Ogre::Vector3(-1, 1, 1));
    layered->SetScale(Ogre::Vector3(1, -1, 1));
    root().Update();
    EXPECT_NEAR(KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(behind), false).distance, 10.0f - nearClip, 1e-3f);
    EXPECT_EQ(KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(layered), false).distance, -1.0f);
    layered->SetScale(Ogre::Vector3::UNIT_SCALE);
    root().Update();
    // A corner past the vertices (a corrupt file) skips its triangle.
    KQ7::SEntity* corrupt =
        entity("corrupt", mesh("corrupt.mesh", quadCorners(), {{false, {0, 1, 99, 0, 1, 2, 0, 2, 3}}}));
    // The point is right of and slightly above the centre, in triangle 0, 1, 2. Its face number is
    // 1 because the skipped triangle still counts. The ray is slanted and so a little longer than
    // the straight one, hence the wide tolerance.
    const KQ7::SRaycastResult skipped = KQ7::SRaycast::Cast(eye(), 0.55f, 0.48f, sub(corrupt), false);
    EXPECT_EQ(skipped.flags, 1);
    EXPECT_NEAR(skipped.distance, 10.0f - nearClip, 0.05f);
    root().DeleteScene(scene);
  });
}

TEST_F(TriangleRaycastTest, TextureCoordinatesComeWithWidgetsAndNeedATextureElement) {
  onVm([&] {
    buildScene();
    KQ7::SEntity* textured = entity("textured", mesh("textured.mesh", quadCorners(), {{false, {0, 1, 2, 0, 2, 3}}}));
    // With the last argument false and no widget on the material, the coordinates stay zero
    // although the quad is hit.
    EXPECT_EQ(KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(textured), false).coordinates, Ogre::Vector2::ZERO);
    const KQ7::SRaycastResult asked = KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(textured), true);
    // The hit at (0, 0) gives ((0 + 1) / 2, (1 - 0) / 2), the middle of the texture.
    EXPECT_NEAR(asked.coordinates.x, 0.5f, 1e-3f);
    EXPECT_NEAR(asked.coordinates.y, 0.5f, 1e-3f);
    EXPECT_EQ(asked.uvs[0], Ogre::Vector2(0, 1));
    EXPECT_EQ(asked.uvs[1], Ogre::Vector2(1, 1));
    EXPECT_EQ(asked.uvs[2], Ogre::Vector2(1, 0));
    KQ7::SMaterial* material = KQ7::PickedMaterial(textured, sub(textured));
    ASSERT_NE(material, nullptr);
    TestWidget widget(scene);
    widget.SetMouseEnable(true);
    material->SetAssociatedWidget(&widget);
    // The argument is false again: the widget on the material is enough to have the coordinates
    // worked out.
    const KQ7::SRaycastResult onWidget = KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(textured), false);
    EXPECT_NEAR(onWidget.coordinates.x, 0.5f, 1e-3f);
    EXPECT_NEAR(onWidget.coordinates.y, 0.5f, 1e-3f);
    // The widget is a local of this test, so the material must let go of it before it ends.
    material->SetAssociatedWidget(nullptr);

    // Positions and normals only: nothing to read.
    KQ7::SEntity* bare = entity("bare", mesh("bare.mesh", quadCorners(), {{false, {0, 1, 2, 0, 2, 3}}}, false));
    // The hit itself stands without texture coordinates. Zeros therefore mean either the texture's
    // corner or nothing read.
    const KQ7::SRaycastResult untextured = KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(bare), true);
    EXPECT_NEAR(untextured.distance, 10.0f - eye()->getNearClipDistance(), 1e-3f);
    EXPECT_EQ(untextured.uvs[2], Ogre::Vector2::ZERO);
    EXPECT_EQ(untextured.coordinates, Ogre::Vector2::ZERO);
    root().DeleteScene(scene);
  });
}

TEST_F(TriangleRaycastTest, ExtractionKeepsSharedVerticesOnceAndPlacesThem) {
  onVm([&] {
    buildScene();
    Ogre::MeshPtr parts = mesh("parts.mesh", quadCorners(),
                               {{true, {0, 1, 2}}, {false, {0, 2, 3}}, {true, {0, 2, 3}}, {false, {0, 1, 99, 1}}});
    uint32_t vertexCount = 0, indexCount = 0;
    Ogre::Vector3* vertices = nullptr;
    uint32_t* indices = nullptr;
    KQ7::SRaycast::GetMeshInformation(parts, vertexCount, vertices, indexCount, indices, Ogre::Vector3(0, 0, 5),
                                      Ogre::Quaternion::IDENTITY, Ogre::Vector3(2, 2, 2));
    // Shared 4, then two copies of their own: 12 vertices; whole triangles only: 12 corners.
    ASSERT_EQ(vertexCount, 12u);
    ASSERT_EQ(indexCount, 12u);
    // Scaled first, then moved: (1, 1, 0) becomes (2, 2, 0) and then (2, 2, 5).
    EXPECT_EQ(vertices[2], Ogre::Vector3(2, 2, 5));
    const std::vector<uint32_t> corners(indices, indices + indexCount);
    // Shared parts keep their corners, and the parts with vertices of their own are shifted by
    // where their copy starts, 4 and 8. The lone fourth corner of the last part is dropped, but
    // its 99 stays as 99 + 8 = 107, beyond the 12 vertices: whoever reads these arrays must check
    // the corners against the count.
    EXPECT_EQ(corners, (std::vector<uint32_t>{0, 1, 2, 4, 6, 7, 0, 2, 3, 8, 9, 107}));
    delete[] vertices;
    delete[] indices;

    KQ7::SEntity* placed = entity("placed", parts);
    placed->SetPosition(Ogre::Vector3(1, 0, 0));
    root().Update();
    // For a single sub-entity the corners count from 0 in its own vertices, without a shift, and
    // the vertices carry the entity's placement: (-1, 1, 0) moved by (1, 0, 0) is (0, 1, 0).
    KQ7::SRaycast::GetSubEntityInformation(sub(placed, 1), vertexCount, vertices, indexCount, indices);
    ASSERT_EQ(vertexCount, 4u);
    ASSERT_EQ(indexCount, 3u);
    EXPECT_EQ(vertices[3], Ogre::Vector3(0, 1, 0));
    EXPECT_EQ(indices[2], 3u);
    delete[] vertices;
    delete[] indices;
    // A buffer someone else holds locked: nothing.
    Ogre::HardwareVertexBufferSharedPtr held = parts->getSubMesh(1)->vertexData->vertexBufferBinding->getBuffer(0);
    held->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
    // The pointers still hold the addresses of the deleted arrays, so finding them null afterwards
    // shows that the call resets its outputs when it gives up.
    KQ7::SRaycast::GetSubEntityInformation(sub(placed, 1), vertexCount, vertices, indexCount, indices);
    held->unlock();
    EXPECT_EQ(vertexCount, 0u);
    EXPECT_EQ(indexCount, 0u);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(indices, nullptr);
    KQ7::SRaycast::GetSubEntityInformation(nullptr, vertexCount, vertices, indexCount, indices);
    EXPECT_EQ(vertices, nullptr);
    root().DeleteScene(scene);
  });
}

TEST_F(TriangleRaycastTest, TheSceneFormHonoursItsLengthAndSkipsCorruptTriangles) {
  onVm([&] {
    buildScene();
    entity("corrupt", mesh("corrupt.mesh", quadCorners(), {{false, {0, 1, 99, 0, 1, 2, 0, 2, 3}}}));
    KQ7::SEntity* nearer = entity("nearer", mesh("small.mesh", quadCorners(), {{false, {0, 1, 2, 0, 2, 3}}}));
    nearer->SetPosition(Ogre::Vector3(0.5f, 0.5f, 2));
    // The small quad now spans 0.25 to 0.75 in x and y at z = 2, in front of the large one at z =
    // 0.
    nearer->SetScale(Ogre::Vector3(0.25f));
    root().Update();
    struct Case {
      Ogre::Vector3 origin;
      float length, distance;
    };
    // From z = 10 the large quad is 10 away and the small one 8. Lengths of 9.5 and 7.5 stop short
    // of them and 8.5 reaches the small one. The point (0.2, -0.3) passes beside the small quad,
    // and (5, 5) misses both.
    for (const Case& c :
         {Case{{0.2f, -0.3f, 10}, 100, 10}, Case{{0.2f, -0.3f, 10}, 9.5f, -1}, Case{{0.5f, 0.5f, 10}, 100, 8},
          Case{{0.5f, 0.5f, 10}, 8.5f, 8}, Case{{0.5f, 0.5f, 10}, 7.5f, -1}, Case{{5, 5, 10}, 100, -1}}) {
      const KQ7::SRaycastResult r = KQ7::SRaycast::Cast(scene, c.origin, Ogre::Vector3(0, 0, -1), c.length, false);
      EXPECT_NEAR(r.distance, c.distance, 1e-3f) << c.origin << " " << c.length;
      // The scene form does not name the entity, even on a hit.
      EXPECT_EQ(r.entity, nullptr);
      if (c.distance > 0) EXPECT_NEAR(r.position.z, 10 - c.distance, 1e-3f);
    }
    EXPECT_EQ(KQ7::SRaycast::Cast(nullptr, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z, 1, false).distance, -1.0f);
    root().DeleteScene(scene);
  });
}

// The nearest front-side hit of OGRE's triangle test over every triangle, the earlier on a tie:
// the distance and the face, or -1 and -1.
std::pair<float, int> everyTriangle(const Ogre::Ray& ray, const Ogre::Vector3* vertices, const uint32_t* indices,
                                    uint32_t indexCount, float length) {
  std::pair<float, int> best(-1.0f, -1);
  for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
    // The last two arguments accept the front side and refuse the back. Corners are not checked
    // here, so each must lie within the vertices.
    const auto hit =
        Ogre::Math::intersects(ray, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], true, false);
    // The distance starts at -1, which no hit can undercut, so the first hit is let in by its
    // missing face number. The strict comparison keeps the earlier triangle on a tie, and a hit at
    // exactly the length counts.
    if (hit.first && hit.second <= length && (best.second < 0 || hit.second < best.first)) {
      best = {hit.second, static_cast<int>(i / 3)};
    }
  }
  return best;
}

TEST_F(TriangleRaycastTest, BothFormsAnswerWhatOgresTestAnswersOverEveryTriangle) {
  onVm([&] {
    buildScene();
    // A grid of jittered, tilted triangles, every fifth turned away, and a few slivers over it.
    const int n = 24;
    // A fixed seed, so that a failing ray can be met again on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
    std::vector<Ogre::Vector3> positions;
    for (int j = 0; j <= n; j++) {
      for (int i = 0; i <= n; i++) {
        const float step = 2.0f / n;
        // A jitter of at most 0.4 steps leaves neighbours in a row at least 0.2 steps apart in x,
        // and heights stay within 0.08 of zero.
        positions.emplace_back(-1 + step * (i + jitter(random)), -1 + step * (j + jitter(random)), 0.2f * jitter(random));
      }
    }
    std::vector<uint16_t> indices;
    for (int j = 0; j < n; j++) {
      for (int i = 0; i < n; i++) {
        // Rows hold n + 1 = 25 vertices, so the first cell has a = 0, b = 1, c = 26 and d = 25,
        // with c diagonally opposite a.
        const auto a = static_cast<uint16_t>(j * (n + 1) + i), b = static_cast<uint16_t>(a + 1),
                   c = static_cast<uint16_t>(a + n + 2), d = static_cast<uint16_t>(a + n + 1);
        indices.insert(indices.end(), {a, b, c, a, c, d});
        // The list grows by six per cell, so its length is a multiple of five at every fifth cell.
        // There the cell's second triangle has its last two corners swapped and faces away.
        if (indices.size() % 5 == 0) std::swap(indices[indices.size() - 1], indices[indices.size() - 2]);
      }
    }
    for (int k = 0; k < 4; k++) {
      const auto first = static_cast<uint16_t>(positions.size());
      // The slivers lie at y = -0.7, -0.25, 0.2 and 0.65, run the grid's full width and are only
      // 0.001 high at their wide end. At z = 0.3 they are above every grid vertex, so a ray that
      // meets one must report it first.
      const float y = -0.7f + 0.45f * k;
      positions.insert(positions.end(), {Ogre::Vector3(-1, y, 0.3f), Ogre::Vector3(1, y + 0.001f, 0.3f),
                                         Ogre::Vector3(1, y + 0.002f, 0.3f)});
      indices.insert(indices.end(), {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
    }
    Ogre::MeshPtr bumpy = mesh("bumpy.mesh", positions, {{false, indices}});
    KQ7::SEntity* grid = entity("bumpy", bumpy);
    uint32_t vertexCount = 0, indexCount = 0;
    Ogre::Vector3* vertices = nullptr;
    uint32_t* corners = nullptr;
    KQ7::SRaycast::GetSubEntityInformation(sub(grid), vertexCount, vertices, indexCount, corners);
    ASSERT_EQ(indexCount, indices.size());
    int hits = 0;
    // The camera form over a lattice of viewport points around the grid and past its sides.
    for (int v = 0; v <= 32; v++) {
      for (int u = 0; u <= 32; u++) {
        const float x = 0.38f + 0.0075f * u, y = 0.38f + 0.0075f * v;
        const auto expected = everyTriangle(eye()->getCameraToViewportRay(x, y), vertices, corners, indexCount, 1e30f);
        const KQ7::SRaycastResult r = KQ7::SRaycast::Cast(eye(), x, y, sub(grid), false);
        // Exact equality, without tolerance: the cast has to give the very float that OGRE's own
        // test gives for this ray.
        ASSERT_EQ(r.distance, expected.first) << x << " " << y;
        // The face is compared on hits alone, as the loop's -1 for a miss is no face number.
        if (expected.second >= 0) EXPECT_EQ(r.flags, expected.second) << x << " " << y;
        hits += expected.second >= 0;
      }
    }
    delete[] vertices;
    delete[] corners;
    // Guards against both sides agreeing on nothing: more than 500 of the 33 x 33 points must hit.
    EXPECT_GT(hits, 500);

    // The scene form, the entity placed far from the origin: rays straight through every vertex and
    // every edge's middle, where neighbouring triangles meet, and slanted ones.
    const Ogre::Vector3 where(300, -200, 4), scale(2, 2, 2);
    grid->SetPosition(where);
    grid->SetScale(scale);
    root().Update();
    // Given the entity's own placement, so that the loop works on the same world positions as the
    // scene form.
    KQ7::SRaycast::GetMeshInformation(bumpy, vertexCount, vertices, indexCount, corners, where,
                                      Ogre::Quaternion::IDENTITY, scale);
    std::vector<Ogre::Ray> rays;
    for (uint32_t v = 0; v < vertexCount; v++) {
      rays.emplace_back(Ogre::Vector3(vertices[v].x, vertices[v].y, 20), Ogre::Vector3(0, 0, -1));
    }
    for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
      for (int k = 0; k < 3; k++) {
        const Ogre::Vector3 a = vertices[corners[i + k]], b = vertices[corners[i + (k + 1) % 3]];
        rays.emplace_back(Ogre::Vector3(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 20), Ogre::Vector3(0, 0, -1));
      }
      // Aims from above one corner at the middle of the opposite edge. The direction is not
      // normalised, so distances count in its lengths, with 1 at the aimed point, and the cast
      // must measure in the same way.
      const Ogre::Vector3 from = vertices[corners[i]] + Ogre::Vector3(-3, 2, 16);
      rays.emplace_back(from, 0.5f * (vertices[corners[i + 1]] + vertices[corners[i + 2]]) - from);
    }
    hits = 0;
    for (const Ogre::Ray& ray : rays) {
      const auto expected = everyTriangle(ray, vertices, corners, indexCount, 100);
      const KQ7::SRaycastResult r = KQ7::SRaycast::Cast(scene, ray.getOrigin(), ray.getDirection(), 100, false);
      ASSERT_EQ(r.distance, expected.first) << ray.getOrigin() << " " << ray.getDirection();
      hits += expected.second >= 0;
    }
    delete[] vertices;
    delete[] corners;
    EXPECT_GT(hits, 1000);
    root().DeleteScene(scene);
  });
}

TEST_F(TriangleRaycastTest, TheCameraFormHitsTheAnimatedPoseAndTheSceneFormTheBindPose) {
  onVm([&] {
    buildScene();
    openTestMeshes(GROUP);
    Ogre::MaterialManager::getSingleton().create("E05/Quad", GROUP);
    KQ7::SEntity* skinned = scene->CreateEntity(GROUP, "skinned", "skinned.mesh", false);
    Ogre::Entity* ogre = skinned->getOgreEntityPointer();
    Ogre::AnimationState* wave = ogre->getAnimationState("wave");
    wave->setEnabled(true);
    // Looping goes off before the time is set: a looping state wraps its time, and one equal to
    // the animation's length would come back as 0.
    wave->setLoop(false);
    wave->setTimePosition(1.0f);
    root().Update();
    root().Update();
    ASSERT_TRUE(ogre->_isAnimated());
    // (0.6, 0.7) lies in the triangle once its top moved one unit along x, not in its bind pose.
    camera->SetPosition(Ogre::Vector3(0.6f, 0.7f, 10));
    root().Update();
    // Moving the camera over the point lets the centre ray run straight down -Z, so the distance
    // is again 10 less the near clip distance.
    EXPECT_NEAR(KQ7::SRaycast::Cast(eye(), 0.5f, 0.5f, sub(skinned), false).distance,
                10.0f - eye()->getNearClipDistance(), 1e-3f);
    EXPECT_EQ(KQ7::SRaycast::Cast(scene, Ogre::Vector3(0.6f, 0.7f, 10), Ogre::Vector3(0, 0, -1), 100, false).distance,
              -1.0f);
    // A point inside the bind pose is hit, which shows that the miss above comes from the pose and
    // not from the entity being passed over.
    EXPECT_NEAR(KQ7::SRaycast::Cast(scene, Ogre::Vector3(0, 0.5f, 10), Ogre::Vector3(0, 0, -1), 100, false).distance,
                10.0f, 1e-3f);
    root().DeleteScene(scene);
  });
}

}  // namespace
