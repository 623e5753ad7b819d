// The engine's procedural meshes: the fillers' vertex and index counts, positions and triangles
// read back from their buffers, the builders' bounds, the refused counts, and OGRE's own converter
// reading the meshes back as XML.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <OgreMeshSerializer.h>

#include "KQ7BaseMeshsTools.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Light.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// The filled data of one shape, read back.
struct Filled {
  // The struct owns both objects and frees them in its destructor. The fillers only write into
  // them.
  Ogre::VertexData* vertices = new Ogre::VertexData();
  Ogre::IndexData* indices = new Ogre::IndexData();
  ~Filled() {
    delete vertices;
    delete indices;
  }
  size_t vertexSize() const { return vertices->vertexDeclaration->getVertexSize(0); }
  // The position of vertex i.
  Ogre::Vector3 position(size_t i) const {
    // Reads the whole buffer as floats and takes three at the start of vertex i, so the position
    // must be the first element and every element must be made of floats. At 32 bytes a vertex the
    // stride is 8 floats, and vertex 5 begins at float 40.
    const Ogre::HardwareVertexBufferSharedPtr& buffer = vertices->vertexBufferBinding->getBuffer(0);
    std::vector<float> floats(buffer->getSizeInBytes() / sizeof(float));
    buffer->readData(0, buffer->getSizeInBytes(), floats.data());
    const size_t stride = vertexSize() / sizeof(float);
    return Ogre::Vector3(floats[i * stride], floats[i * stride + 1], floats[i * stride + 2]);
  }
  // Three entries make one triangle. The read assumes 16-bit indices that start at the front of
  // the buffer.
  std::vector<Ogre::uint16> triangles() const {
    std::vector<Ogre::uint16> out(indices->indexCount);
    indices->indexBuffer->readData(0, out.size() * sizeof(Ogre::uint16), out.data());
    return out;
  }
};

// The buffers need the render system, which the first window starts.
class BaseMeshesTest : public EngineTest {
 protected:
  // ASSERT_NE needs a function returning void, so the window goes into a field. A failure leaves
  // only this helper, not the test that called it.
  void withWindow() {
    window = makeRenderWindow(32, 32);
    ASSERT_NE(window, nullptr);
  }
  KQ7::SWindow* window = nullptr;
};

// The window's pixels, RGBA rows from the top.
std::vector<unsigned char> readFrame(KQ7::SWindow* window) {
  Ogre::RenderWindow* target = window->GetOgreRenderWindowPointer();
  std::vector<unsigned char> pixels(static_cast<size_t>(target->getWidth()) * target->getHeight() * 4);
  // On a little-endian machine this format puts the bytes in memory as red, green, blue, alpha, so
  // the first byte of a pixel is its red.
  Ogre::PixelBox box(target->getWidth(), target->getHeight(), 1, Ogre::PF_A8B8G8R8, pixels.data());
  target->copyContentsToMemory(Ogre::Box(0, 0, target->getWidth(), target->getHeight()), box,
                               Ogre::RenderTarget::FB_AUTO);
  // The copy works on the window's target, so the main context is made current again before other
  // engine calls follow.
  KQ7::SRoot::getSingleton().UseMainContext();
  return pixels;
}

void expectNear(const Ogre::Vector3& got, const Ogre::Vector3& expected) {
  EXPECT_LT(got.distance(expected), 1e-5f) << got << " instead of " << expected;
}

TEST_F(BaseMeshesTest, TheFillersWriteTheShapesOfTheirFormulas) {
  onVm([&] {
    withWindow();
    using Tools = KQ7::SBaseMeshsTools;
    Filled sphere;
    Tools::CreateSphere(sphere.vertices, sphere.indices, 1.5f, 2, 4, true, true);
    // 2 rings and 4 segments give (2 + 1) * (4 + 1) = 15 vertices, since each row repeats its
    // first vertex at the seam. The indices are 2 * 5 quads of 6, which is 60.
    EXPECT_EQ(sphere.vertices->vertexCount, 15u);
    EXPECT_EQ(sphere.indices->indexCount, 60u);
    // Position 12, normal 12 and texture coordinates 8 bytes; with both options off only the 12 of
    // the position remain.
    EXPECT_EQ(sphere.vertexSize(), 32u);
    const std::vector<Ogre::uint16> first = sphere.triangles();
    // A row holds 5 vertices, so 5 lies straight below 0, and 4 is the seam's copy at the end of
    // the top row. The order within each triangle fixes which side faces out.
    EXPECT_EQ(std::vector<Ogre::uint16>(first.begin(), first.begin() + 6), (std::vector<Ogre::uint16>{5, 0, 4, 5, 1, 0}));
    // Each pole is a whole row of 5 vertices at one point, 0 to 4 at the top and 10 to 14 at the
    // bottom.
    for (size_t j = 0; j <= 4; j++) {
      expectNear(sphere.position(j), Ogre::Vector3(0, 1.5f, 0));
      expectNear(sphere.position(10 + j), Ogre::Vector3(0, -1.5f, 0));
    }
    // Row 1 starts at vertex 5, and with 4 segments the next vertex is a quarter turn on, which is
    // +X.
    expectNear(sphere.position(5 + 1), Ogre::Vector3(1.5f, 0, 0));
    Filled bare;
    Tools::CreateSphere(bare.vertices, bare.indices, 1, 3, 3, false, false);
    EXPECT_EQ(bare.vertexSize(), 12u);

    Filled cone;
    Tools::CreateCone(cone.vertices, cone.indices, 1, 2, 4);
    EXPECT_EQ(cone.vertices->vertexCount, 5u);
    // Vertex 0 is the tip and 1 to 4 are the foot. Four side triangles fan out from the tip, the
    // last one wrapping round to vertex 1, and a fan from vertex 1 closes the base with 4 - 2 = 2
    // more.
    EXPECT_EQ(cone.triangles(), (std::vector<Ogre::uint16>{0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4}));
    expectNear(cone.position(0), Ogre::Vector3(0, 2, 0));
    expectNear(cone.position(2), Ogre::Vector3(0, 0, 1));
    Filled flat;
    Tools::CreateCone(flat.vertices, flat.indices, 1, 1, 2);
    // Two segments are the smallest count accepted: two sides back to back and no base, as 2 - 2 =
    // 0.
    EXPECT_EQ(flat.triangles(), (std::vector<Ogre::uint16>{0, 2, 1, 0, 1, 2}));

    Filled octahedron;
    // The arguments are the full width, the height above the origin and the depth below it. Width
    // 0.2 puts the corners at 0.1 on each side, the top is at 0.1 and the bottom at -1.
    Tools::CreateOctahedron(octahedron.vertices, octahedron.indices, 0.2f, 0.1f, 1.0f);
    EXPECT_EQ(octahedron.vertices->vertexCount, 6u);
    EXPECT_EQ(octahedron.indices->indexCount, 24u);
    expectNear(octahedron.position(0), Ogre::Vector3(0, 0.1f, 0));
    expectNear(octahedron.position(1), Ogre::Vector3(0.1f, 0, 0.1f));
    expectNear(octahedron.position(3), Ogre::Vector3(-0.1f, 0, -0.1f));
    expectNear(octahedron.position(5), Ogre::Vector3(0, -1, 0));

    Filled quad;
    Tools::CreateQuad(quad.vertices);
    EXPECT_EQ(quad.vertices->vertexCount, 4u);
    // The quad has vertices but no indices, so their order matters. The last one is the lower
    // right corner.
    expectNear(quad.position(3), Ogre::Vector3(1, -1, 0));
    root().DeleteRenderWindow(window);
  });
}

TEST_F(BaseMeshesTest, RefusedCountsThrowAndLeaveNoMesh) {
  onVm([&] {
    withWindow();
    using Tools = KQ7::SBaseMeshsTools;
    auto& meshes = Ogre::MeshManager::getSingleton();
    EXPECT_THROW(Tools::CreateSphere("s0", 1, 0, 8, true, true, "General"), Ogre::InvalidParametersException);
    // 301 * 301 = 90601 vertices are more than 16-bit indices can address, so the count must be
    // refused before anything is written.
    EXPECT_THROW(Tools::CreateSphere("s300", 1, 300, 300, true, true, "General"), Ogre::InvalidParametersException);
    EXPECT_THROW(Tools::CreateCone("c1", 1, 1, 1, "General"), Ogre::InvalidParametersException);
    EXPECT_THROW(Tools::CreateCone("cn", -1, 1, 8, "General"), Ogre::InvalidParametersException);
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    EXPECT_THROW(Tools::CreateOctahedron("on", NAN, 1, 1, "General"), Ogre::InvalidParametersException);
    // A refused call must not leave an empty mesh behind, which would keep its name taken.
    for (const char* name : {"s0", "s300", "c1", "cn", "on"}) EXPECT_FALSE(meshes.resourceExists(name, "General")) << name;

    Ogre::MeshPtr octahedron = Tools::CreateOctahedron("oct", 0.2f, 0.1f, 1.0f, "General");
    EXPECT_TRUE(octahedron->isLoaded());
    EXPECT_EQ(octahedron->getBounds().getMinimum(), Ogre::Vector3(-0.1f, -1.0f, -0.1f));
    EXPECT_EQ(octahedron->getBounds().getMaximum(), Ogre::Vector3(0.1f, 0.1f, 0.1f));
    // The radius is built from the whole height, 0.1 + 1, and half the width: sqrt(1.21 + 0.01),
    // about 1.105. That is a little more than the farthest vertex needs, which is 1 away.
    EXPECT_NEAR(octahedron->getBoundingSphereRadius(), std::sqrt(1.1f * 1.1f + 0.01f), 1e-6f);
    EXPECT_TRUE(octahedron->getSubMesh(0)->useSharedVertices);
    Ogre::MeshPtr cone = Tools::CreateCone("cone", 1, 2, 6, "General");
    // Foot radius 1 and height 2 give sqrt(1 + 4).
    EXPECT_NEAR(cone->getBoundingSphereRadius(), std::sqrt(5.0f), 1e-6f);
    Ogre::MeshPtr sphere = Tools::CreateSphere("sphere", 2, 3, 5, true, true, "General");
    EXPECT_EQ(sphere->getBounds().getMaximum(), Ogre::Vector3(2, 2, 2));
    // 3 rings and 5 segments: (3 + 1) * (5 + 1) = 24.
    EXPECT_EQ(sphere->sharedVertexData->vertexCount, 24u);

    // OGRE's converter reads what the serializer wrote: vertex and face counts and a tip.
    const std::string folder = ::testing::TempDir() + "kq7basemeshes";
    fs::create_directories(folder);
    Ogre::MeshSerializer serializer;
    for (const auto& mesh : {octahedron, cone, sphere}) serializer.exportMesh(mesh.get(), folder + "/" + mesh->getName() + ".mesh");
    // Name, vertices and faces. The cone of 6 segments has 6 + 1 vertices and 6 sides plus 4 base
    // triangles; the sphere has 3 * 6 quads of two triangles, 36.
    for (const auto& c : {std::make_tuple("oct", 6, 8), std::make_tuple("cone", 7, 10), std::make_tuple("sphere", 24, 36)}) {
      const std::string mesh = folder + "/" + std::get<0>(c) + ".mesh";
      const std::string xml = mesh + ".xml";
      ASSERT_EQ(std::system(("cd " + folder + " && OgreXMLConverter -q " + mesh + " " + xml + " > /dev/null").c_str()), 0);
      auto count = [&](const std::string& path) {
        const std::string command = "xmlstarlet sel -t -v 'count(" + path + ")' " + xml;
        FILE* pipe = popen(command.c_str(), "r");
        // A count stays -1 if the command cannot be run or prints no number. No expected count is
        // negative, so the check then fails instead of passing by chance.
        int n = -1;
        if (pipe) {
          if (fscanf(pipe, "%d", &n) != 1) n = -1;
          pclose(pipe);
        }
        return n;
      };
      EXPECT_EQ(count("//sharedgeometry/vertexbuffer/vertex"), std::get<1>(c)) << std::get<0>(c);
      EXPECT_EQ(count("//submesh/faces/face"), std::get<2>(c)) << std::get<0>(c);
    }
    std::ifstream oct(folder + "/oct.mesh.xml");
    const std::string text((std::istreambuf_iterator<char>(oct)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<position x=\"0\" y=\"-1\" z=\"0\""), std::string::npos);
    fs::remove_all(folder);
    // The mesh manager outlives this test, so the names are given back to it.
    for (const char* name : {"oct", "cone", "sphere"}) meshes.remove(name, "General");
    root().DeleteRenderWindow(window);
  });
}

TEST_F(BaseMeshesTest, TheBoneMarkerAndTheShapesDrawTheirGeometry) {
  onVm([&] {
    window = makeRenderWindow(160, 120);
    ASSERT_NE(window, nullptr);
    KQ7::SScene* scene = root().CreateScene("shapes");
    // Through the scene: its environment's sun puts the scene's own ambient back on the manager.
    scene->SetAmbientLight(Ogre::ColourValue::White);
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 6));
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    // The group is the scene's name followed by "General", so the two have to be changed together.
    const std::string group = "shapesGeneral";
    scene->CreateSphere(group, "ball", 1.0f, 12, 16)->SetPosition(Ogre::Vector3(-2.2f, 0, 0));
    // A cone's origin is at the middle of its foot. Lowering it by 0.9, half its height, centres
    // it in the picture.
    scene->CreateCone(group, "cone", 0.9f, 1.8f, 16)->SetPosition(Ogre::Vector3(2.2f, -0.9f, 0));
    // The test does not build this mesh. The engine must already have registered it in its
    // internal group.
    Ogre::MeshPtr marker = Ogre::MeshManager::getSingleton().getByName("KQ7/Bone/Helper/Mesh", "KQ7/Internal");
    ASSERT_TRUE(marker);
    KQ7::SEntity* bone = scene->CreateEntity("bone", group, marker);
    bone->SetScale(Ogre::Vector3(2, 2, 2));
    bone->SetPosition(Ogre::Vector3(0, 0.8f, 0));
    bone->Pitch(0.4f, KQ7::SNode::LOCAL_TS);
    // A fixed step of 16 ms keeps the picture from depending on how fast the machine runs.
    scene->SetFrameClock([](bool) { return 16000; });
    root().Update();
    root().Update();
    EXPECT_TRUE(frameMatches(window, "base_meshes"));
    // The viewport goes first because it refers to a camera of the scene, and the window goes
    // last.
    window->DeleteViewport(viewport);
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

// A cone standing on a plane, lit from the camera's side: the near side shows lit (a cone turned
// inside out shows its far side's inner face, lit from behind), and wherever a pixel's ray meets the
// ground inside the cone's foot, the cone covers the plane (a base facing up fights with the plane
// there, and with the near side culled it shows through).
TEST_F(BaseMeshesTest, AConesSidesFaceOutAndItsBaseStaysUnderAPlaneAtItsFoot) {
  onVm([&] {
    const int width = 160, height = 120;
    const float radius = 0.8f, tall = 1.6f;
    window = makeRenderWindow(width, height);
    ASSERT_NE(window, nullptr);
    KQ7::SScene* scene = root().CreateScene("cone");
    // Dim ambient light alone gives about 0.2 * 255 = 51, far below the 150 asked of the lit side.
    scene->SetAmbientLight(Ogre::ColourValue(0.2f, 0.2f, 0.2f));
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 1.2f, 4));
    Ogre::Camera* ogreCamera = camera->GetOgreCameraPointer();
    ogreCamera->lookAt(Ogre::Vector3(0, 0.5f, 0));
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    const std::string group = "coneGeneral";
    scene->CreatePlane(group, "ground", KQ7::SPoint<float>(6, 6), KQ7::SPoint<int>(1, 1), KQ7::SPoint<float>(1, 1));
    KQ7::SEntity* cone = scene->CreateCone(group, "cone", radius, tall, 24);
    KQ7::SLight* light = scene->CreateLight("sun");
    light->SetType(KQ7::SLight::LT_DIRECTIONAL);
    // Turns the light's own +Z to point away from the camera and slightly down, so it falls on the
    // side the camera sees.
    light->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3(0, -0.3f, -1).normalisedCopy()));
    scene->SetFrameClock([](bool) { return 16000; });
    // Draws, saves a PNG to look at when a check fails, and returns the pixels. Both calls use the
    // same camera and light, so the two pictures can be compared pixel by pixel.
    const auto frame = [&](const std::string& name) {
      for (int i = 0; i < 2; i++) root().Update();
      window->WriteContentsToFile(::testing::TempDir() + name + ".png");
      return readFrame(window);
    };
    const std::vector<unsigned char> withCone = frame("cone_on_plane");
    cone->SetVisible(false, false);
    const std::vector<unsigned char> plane = frame("cone_plane_alone");

    // The near side a quarter of the way up: lit by more than half the light.
    const Ogre::Vector3 side(0, tall / 4, radius * 0.75f);
    // OGRE divides by w when a matrix multiplies a vector, so this is already in the range -1 to
    // 1. The next line maps it to pixels and flips y, because the rows start at the top.
    const Ogre::Vector3 seen = ogreCamera->getProjectionMatrix() * (ogreCamera->getViewMatrix() * side);
    const int sx = static_cast<int>((seen.x + 1) / 2 * width), sy = static_cast<int>((1 - seen.y) / 2 * height);
    const size_t at = (static_cast<size_t>(sy) * width + sx) * 4;
    EXPECT_GT(withCone[at], 150) << "at " << sx << "," << sy;

    int foot = 0, planeShows = 0;
    for (int py = 0; py < height; py++) {
      for (int px = 0; px < width; px++) {
        // The half sends the ray through the pixel's centre.
        const Ogre::Ray ray = ogreCamera->getCameraToViewportRay((px + 0.5f) / width, (py + 0.5f) / height);
        const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0));
        if (!hit.first) continue;
        const Ogre::Vector3 ground = ray.getPoint(hit.second);
        // Only the inner 90 percent of the foot counts, 0.72 of 0.8, so pixels on the edge that
        // mix cone and ground stay out.
        if (Ogre::Vector2(ground.x, ground.z).length() > radius * 0.9f) continue;
        foot++;
        const size_t p = (static_cast<size_t>(py) * width + px) * 4;
        // The same red, green and blue in both pictures means the ground is seen where the cone
        // should hide it. Alpha is left out.
        if (std::equal(&withCone[p], &withCone[p] + 3, &plane[p])) planeShows++;
      }
    }
    // Makes sure enough pixels were examined; with none, the zero below would prove nothing.
    EXPECT_GT(foot, 300);
    EXPECT_EQ(planeShows, 0);
    window->DeleteViewport(viewport);
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
