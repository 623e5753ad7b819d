// The distortion meshes of the head-mounted modes (see KQ7StereoManager.h): built from the script's
// lists into manual OGRE meshes, and their materials' per-frame parameters.
#include <algorithm>
#include <cstring>

#include "KQ7StereoManager.h"

namespace KQ7 {

namespace {

// Turns the script's vertex, texture coordinate, vignette, time warp and index lists into one
// manual OGRE mesh per eye, and feeds the vertex programs of the per-viewport material copies. The
// two setters hand their lists to buildMesh and store the lists and the mesh only once it has
// returned. The finished meshes wait in ogreMeshLeft and ogreMeshRight until InitializeStereo
// makes entities of them, so they have to be set before a mesh mode starts on a viewport.
// pushMeshParameters works apart from the meshes: it finds the copied materials by name and writes
// the current UV and rotation values into them.
const char* const GROUP = "KQ7/Internal";
const size_t LARGEST_MESH = 16777216;

}  // namespace

void StereoManager::SetStereoMeshLeft(const std::vector<Ogre::Vector3>& vertices,
                                      const std::vector<std::vector<Ogre::Vector2>>& uvs,
                                      const std::vector<float>& vignette, const std::vector<float>& warp,
                                      const std::vector<int>& indices) {
  // The lists are copied into a local first. If buildMesh throws, meshLeft keeps the lists of the
  // last mesh that was built.
  Mesh mesh{vertices, uvs, vignette, warp, indices};
  Ogre::MeshPtr built = buildMesh(true, mesh);
  meshLeft = std::move(mesh);
  ogreMeshLeft = built;
}

void StereoManager::SetStereoMeshRight(const std::vector<Ogre::Vector3>& vertices,
                                       const std::vector<std::vector<Ogre::Vector2>>& uvs,
                                       const std::vector<float>& vignette, const std::vector<float>& warp,
                                       const std::vector<int>& indices) {
  Mesh mesh{vertices, uvs, vignette, warp, indices};
  Ogre::MeshPtr built = buildMesh(false, mesh);
  meshRight = std::move(mesh);
  ogreMeshRight = built;
}

// Replaces one eye's mesh. The size check comes before the old mesh is touched, so lists refused
// for their size leave the previous mesh in use. An empty vertex list is accepted and removes the
// mesh: the result is then a null pointer.
Ogre::MeshPtr StereoManager::buildMesh(bool left, const Mesh& mesh) {
  if (mesh.vertices.size() > LARGEST_MESH || mesh.indices.size() > LARGEST_MESH) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "distortion mesh larger than 16777216 vertices or indices",
                "StereoManager::SetStereoMesh");
  }
  Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
  // A reference to the member itself, so the reset below also clears ogreMeshLeft or
  // ogreMeshRight. The old mesh has to leave the manager first, because createManual refuses a
  // name that is already taken.
  Ogre::MeshPtr& existing = left ? ogreMeshLeft : ogreMeshRight;
  if (existing) {
    meshes.remove(existing->getHandle());
    existing.reset();
  }
  if (mesh.vertices.empty()) return Ogre::MeshPtr();
  const std::string name = std::string("KQ7/Internal/STEREO/") + (left ? "LEFT" : "RIGHT") + "/MESH";
  Ogre::MeshPtr built = meshes.createManual(name, GROUP);
  const size_t count = mesh.vertices.size();
  // The first vertex decides how many texture coordinate sets all vertices get. Extra pairs on
  // later vertices are dropped.
  const size_t sets = mesh.uvs.empty() ? 0 : mesh.uvs[0].size();
  built->sharedVertexData = new Ogre::VertexData();
  built->sharedVertexData->vertexCount = count;
  Ogre::VertexDeclaration* declaration = built->sharedVertexData->vertexDeclaration;
  // Buffer 0 holds 16 bytes a vertex: three floats of position at 0 and four normalised bytes of
  // colour at 12. The loop that fills it relies on these same offsets.
  declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  declaration->addElement(0, 12, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE);
  for (size_t k = 0; k < sets; k++) {
    // Each set is two floats, so set 1 starts at byte 8 and set 2 at byte 16 of buffer 1.
    declaration->addElement(1, k * 8, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, static_cast<unsigned short>(k));
  }
  Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
  Ogre::HardwareVertexBufferSharedPtr positions =
      buffers.createVertexBuffer(declaration->getVertexSize(0), count, Ogre::HardwareBuffer::HBU_STATIC, false);
  std::vector<unsigned char> first(declaration->getVertexSize(0) * count);
  for (size_t i = 0; i < count; i++) {
    unsigned char* at = first.data() + i * 16;
    std::memcpy(at, mesh.vertices[i].ptr(), 12);
    // The colour carries data, not a tint: red is the vignette factor and green the time warp
    // factor, each reduced to eight bits. A vertex beyond the end of a list gets 1 for the
    // vignette and 0 for the time warp.
    const Ogre::ColourValue factors(i < mesh.vignette.size() ? mesh.vignette[i] : 1.0f,
                                    i < mesh.timeWarp.size() ? mesh.timeWarp[i] : 0.0f, 1.0f, 1.0f);
    const Ogre::uint32 packed = factors.getAsABGR();
    std::memcpy(at + 12, &packed, 4);
  }
  positions->writeData(0, first.size(), first.data(), true);
  built->sharedVertexData->vertexBufferBinding->setBinding(0, positions);
  if (sets > 0) {
    Ogre::HardwareVertexBufferSharedPtr coordinates =
        buffers.createVertexBuffer(declaration->getVertexSize(1), count, Ogre::HardwareBuffer::HBU_STATIC, false);
    // A vertex with fewer pairs than the first gets (0, 0) for the missing ones.
    std::vector<float> second(sets * 2 * count, 0.0f);
    for (size_t i = 0; i < count && i < mesh.uvs.size(); i++) {
      for (size_t k = 0; k < sets && k < mesh.uvs[i].size(); k++) {
        // The pairs of one vertex lie side by side. With two sets, vertex 3 and set 1 give (3 * 2
        // + 1) * 2 = 14, so x goes to float 14 and y to float 15.
        second[(i * sets + k) * 2] = mesh.uvs[i][k].x;
        second[(i * sets + k) * 2 + 1] = mesh.uvs[i][k].y;
      }
    }
    coordinates->writeData(0, second.size() * sizeof(float), second.data(), true);
    built->sharedVertexData->vertexBufferBinding->setBinding(1, coordinates);
  }
  // Only whole triangles whose corners are all vertices of the mesh are kept.
  std::vector<Ogre::uint32> kept;
  // Steps through whole triples: seven indices give triangles at 0 and 3, and the seventh is
  // dropped because 6 + 2 is not below 7.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const int* corner = &mesh.indices[t];
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number.
    if (std::all_of(corner, corner + 3, [&](int i) { return i >= 0 && static_cast<size_t>(i) < count; })) {
      kept.insert(kept.end(), {Ogre::uint32(corner[0]), Ogre::uint32(corner[1]), Ogre::uint32(corner[2])});
    }
  }
  Ogre::SubMesh* sub = built->createSubMesh();
  sub->useSharedVertices = true;
  sub->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
  // The name follows the mode that is current at build time. InitializeStereo later gives each
  // entity its viewport's own copy, which overrides it.
  sub->setMaterialName(GetModeMaterial(current) + (left ? "/Left" : "/Right"),
                       Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  sub->indexData->indexStart = 0;
  sub->indexData->indexCount = kept.size();
  // With no triangle left the submesh has an index count of 0 and no index buffer is made.
  if (!kept.empty()) {
    sub->indexData->indexBuffer =
        buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_32BIT, kept.size(), Ogre::HardwareBuffer::HBU_STATIC, false);
    sub->indexData->indexBuffer->writeData(0, kept.size() * 4, kept.data(), true);
  }
  // Infinite bounds keep frustum culling from dropping the mesh, whatever its vertices are.
  built->_setBounds(Ogre::AxisAlignedBox::BOX_INFINITE);
  built->_setBoundingSphereRadius(100000);
  built->load();
  return built;
}

// Writes the current UV and rotation values into this viewport's material copies. The name has to
// match what copyMaterial builds: the mode's material, the eye, then the viewport's suffix. An eye
// without such a copy is skipped.
void StereoManager::pushMeshParameters(StereoViewportData* data) {
  const std::string& prefix = GetModeMaterial(current);
  for (int eye = 0; eye < 2; eye++) {
    const std::string name = prefix + (eye == 0 ? "/Left/" : "/Right/") + data->suffix;
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, GROUP);
    if (!material) continue;
    Ogre::GpuProgramParametersSharedPtr p = material->getTechnique(0)->getPass(0)->getVertexProgramParameters();
    // Both arrays hold two entries per eye: the left eye reads 0 and 1, the right eye 2 and 3.
    p->setNamedConstant("eyeToSourceUVScale", meshUV[eye * 2]);
    p->setNamedConstant("eyeToSourceUVOffset", meshUV[eye * 2 + 1]);
    p->setNamedConstant("eyeRotationStart", timeWarp[eye * 2]);
    p->setNamedConstant("eyeRotationEnd", timeWarp[eye * 2 + 1]);
  }
}

}  // namespace KQ7
