// Animations of imported models, live: the animation and track each channel gives a hand-built
// node, node animations of Assimp's rotating cubes and of a model with one animated node per
// channel, stepped frame by frame or set to its key times against Assimp's keys; the morph cube
// of the glTF samples, its poses and pose animation against the file's weights, its blended
// vertices and its drawn silhouette against one drawn by ImageMagick from those vertices.
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "KQ7Anim.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "imported_model_fixture.h"

namespace {

// Sets animations made by the model importer against the Assimp data they come from: sample files
// are loaded by the engine and read a second time as an aiScene, and one small model is built in
// memory. Node animations are found by their cleaned name, enabled, and moved by whole frames or
// by Apply at a chosen time, after which the node's orientation or position is compared with the
// keys. The morph test passes one key's weights on through pose influences, blended vertices and a
// drawn silhouette, each stage using the result of the one before. Engine calls run inside onVm,
// on the scene, window and parent node that the fixture supplies.
const char* const GROUP = "ImportedAnimations";
const std::string MODELS = "/usr/share/assimp/models/";
const std::string MORPH_CUBE = MODELS + "glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf";
const int WIDTH = 160;
const int HEIGHT = 120;
// The camera looks through a window of 4 by 3 units: 40 pixels a unit.
const float VIEW_W = 4;
// Has the same ratio to HEIGHT as VIEW_W to WIDTH (120 / 3 = 160 / 4), so a unit covers as many
// pixels down as across.
const float VIEW_H = 3;

// The weight of target `target` at key `k` of a channel.
double fileWeight(const aiMeshMorphKey& key, unsigned int target) {
  // A target that the key does not list counts as weight 0. The loop runs to the end, so of two
  // entries for one target the later would count.
  double weight = 0;
  for (unsigned int v = 0; v < key.mNumValuesAndWeights; v++)
    if (key.mValues[v] == target) weight = key.mWeights[v];
  return weight;
}

// The influence of pose `pose` at `time` by linear interpolation between the track's key frames.
double trackWeight(Ogre::VertexAnimationTrack* track, unsigned short pose, double time) {
  // A key frame may leave out a pose that has no influence there, so a missing reference reads as
  // 0 and not as an error.
  auto influence = [&](unsigned short k) {
    for (const auto& ref : track->getVertexPoseKeyFrame(k)->getPoseReferences())
      if (ref.poseIndex == pose) return static_cast<double>(ref.influence);
    return 0.0;
  };
  const unsigned short count = track->getNumKeyFrames();
  // Takes the first pair of key frames whose end is not before `time`. A time that falls exactly
  // on a key frame is thus the end of the earlier pair, with r = 1.
  for (unsigned short k = 0; k + 1 < count; k++) {
    const double t0 = track->getKeyFrame(k)->getTime();
    const double t1 = track->getKeyFrame(k + 1)->getTime();
    if (time <= t1) {
      // Two key frames at one time would give a division by zero, so the earlier one is then taken
      // whole. With key frames at 1.0 and 1.5, a time of 1.2 gives r = 0.4: 0.6 of the first
      // influence plus 0.4 of the second.
      const double r = t1 > t0 ? (time - t0) / (t1 - t0) : 0.0;
      return influence(k) * (1 - r) + influence(static_cast<unsigned short>(k + 1)) * r;
    }
  }
  // Past the last key frame its influence holds. The track must have at least one key frame,
  // because count - 1 is used as an index.
  return influence(static_cast<unsigned short>(count - 1));
}

// Adds to the imported-model fixture a side camera for the silhouette and the search that leads
// from an Assimp channel to the engine's animation.
class ImportAnimationsTest : public ImportedModelTest {
 protected:
  ImportAnimationsTest() : ImportedModelTest(GROUP, WIDTH, HEIGHT) {}
  std::vector<KQ7::SNode*> loadFile(const std::string& path) { return loadNodes(path); }
  // An orthographic camera looking down -x at `centre`, on a black background.
  Ogre::Camera* lookFromTheSide(const Ogre::Vector3& centre) {
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    // The camera and node names are fixed and OGRE refuses a second camera of the same name, so
    // this can be called once for a scene.
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(VIEW_W, VIEW_H);
    camera->setNearClipDistance(0.1f);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(centre + Ogre::Vector3(10, 0, 0));
    // An OGRE camera looks along its own -z; a quarter turn about y carries (0, 0, -1) to (-1, 0,
    // 0). Standing 10 units out on +x, it therefore faces `centre`.
    eye->SetOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);
    return camera;
  }
  // The node animation made for the channel's node: named after it, with its identifier.
  static KQ7::SAnim* animationFor(const std::vector<KQ7::SNode*>& nodes, const aiNodeAnim* channel, KQ7::SNode** owner) {
    // The name goes through the cleaner with "Anim" already appended, so the comparison is made
    // with cleaned names and not with the file's spelling.
    const std::string prefix = ALStringCleaner::cleanString(std::string(channel->mNodeName.C_Str()) + "Anim", false, true, true, true);
    for (KQ7::SNode* node : nodes) {
      // Looks at the first four animation slots of each node. An empty slot or an animation of
      // another kind is passed over and does not end the search.
      for (unsigned short i = 0; i < 4; i++) {
        KQ7::SAnim* animation = node->GetAnimation(i);
        if (!animation || animation->GetType() != KQ7::SAnim::ANIM_NODE) continue;
        const std::string name = animation->GetName();
        // After the prefix nothing but digits may follow: for "boxAnim" both "boxAnim" and
        // "boxAnim12" match, while "boxAnimal" does not. A plain prefix test would also accept the
        // animation of a node with a longer name.
        if (name.rfind(prefix, 0) == 0 && name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
          *owner = node;
          return animation;
        }
      }
    }
    // Without a match `owner` keeps the caller's value, so callers check the returned animation
    // before they use the node.
    return nullptr;
  }
};

// Lets the engine advance the animation frame by frame, then asks it which time it reached and
// computes the expected turn for that very time. Rounding in the frame steps therefore does not
// count as an error.
TEST_F(ImportAnimationsTest, RotatingCubesTurnAsAssimpInterpolatesTheirKeys) {
  onVm([&] {
    for (const char* file : {"ASE/RotatingCube.ASE", "3DS/RotatingCube.3DS"}) {
      const std::vector<KQ7::SNode*> nodes = loadFile(MODELS + file);
      // This second loader supplies the Assimp scene to compare with; the nodes under test come
      // from loadFile.
      KQ7::ALSceneLoader reference(scene, MODELS + file, GROUP, 0, 1.0f);
      const aiScene* model = reference.readFile();
      ASSERT_TRUE(model && model->mNumAnimations >= 1) << file;
      const aiAnimation* source = model->mAnimations[0];
      int animated = 0;
      for (unsigned int c = 0; c < source->mNumChannels; c++) {
        const aiNodeAnim* channel = source->mChannels[c];
        // With fewer than two rotation keys there is no turn to interpolate.
        if (channel->mNumRotationKeys < 2) continue;
        KQ7::SNode* node = nullptr;
        KQ7::SAnim* animation = animationFor(nodes, channel, &node);
        ASSERT_TRUE(animation) << file << " " << channel->mNodeName.C_Str();
        animated++;
        const double rate = rateOf(source);
        // Assimp counts in ticks and the engine in seconds, so the duration is divided by the
        // ticks per second.
        EXPECT_NEAR(animation->GetLength(), source->mDuration / rate, 1e-5) << file;
        EXPECT_EQ(animation->GetNumAnimationsTracks(), 1u);
        animation->SetInitialLoop(true);
        animation->SetLoop(true);
        animation->SetEnable(true);
        // The samples run 1, 4, 7, 10 and 13 frames, 35 in all or 0.7 s. Looping keeps the
        // position inside the animation if it is shorter than that.
        for (int sample = 0; sample < 5; sample++) {
          // Frames of 20 ms, a different number between the samples.
          for (int f = 0; f <= sample * 3; f++) root().Update();
          // Read back from the engine in seconds and turned into ticks again below, because the
          // channel's keys are timed in ticks.
          const double seconds = animation->GetTimePosition();
          EXPECT_TRUE(sameTurn(node->GetOrientation(), rotationAt(channel, seconds * rate), 1e-4))
              << file << " at " << seconds << " s";
        }
        // Switched off so that the frames run for the next channel do not go on moving this one.
        animation->SetEnable(false);
      }
      // Without this the test would pass on a file whose channels were all skipped.
      EXPECT_GE(animated, 1) << file;
    }
  });
}

// Two channels name the same node, the first without keys and the second with two position keys.
// Each must become an animation of its own, and the empty one still gets a track, with no key
// frames in it.
TEST_F(ImportAnimationsTest, EachChannelOfANodeGivesItAnAnimationWithOneTrackOfItsKeyFrames) {
  onVm([&] {
    aiScene model;
    // The aiScene frees its nodes, animations, channels and key arrays when it is destroyed, so
    // all of them are made with new and none is deleted here.
    model.mRootNode = new aiNode("root");
    aiNode* box = new aiNode("box");
    model.mRootNode->addChildren(1, &box);
    model.mNumAnimations = 1;
    model.mAnimations = new aiAnimation*[1]{new aiAnimation()};
    aiAnimation* animation = model.mAnimations[0];
    animation->mTicksPerSecond = 0;
    animation->mDuration = 50;
    animation->mNumChannels = 2;
    animation->mChannels = new aiNodeAnim*[2]{new aiNodeAnim(), new aiNodeAnim()};
    animation->mChannels[0]->mNodeName = "box";
    aiNodeAnim* moving = animation->mChannels[1];
    moving->mNodeName = "box";
    moving->mNumPositionKeys = 2;
    // 25.0000001 ticks at 25 a second are 1.000000004 s, nearer to 1 than a float can tell apart,
    // so the key time reads exactly 1.0f and can be compared for equality below.
    moving->mPositionKeys = new aiVectorKey[2]{{0, {0, 0, 0}}, {25.0000001, {4, 0, 0}}};
    // The model does not come from a file, so no loader is passed.
    KQ7::ALScene imported(nullptr, scene, GROUP, &model, parent, "model", true);
    std::vector<KQ7::SNode*> nodes;
    std::vector<KQ7::SMaterial*> materials;
    ASSERT_TRUE(imported.load(nodes, materials));
    // The root comes first and the box second, which is why the box is nodes[1] below.
    ASSERT_EQ(nodes.size(), 2u);
    // 0 ticks per second reads as 25: 50 ticks last two seconds.
    const struct {
      // The animation's index on the node follows the order of the channels, so row 0 is the empty
      // channel and row 1 the moving one.
      unsigned short index;
      std::vector<float> times;
    } rows[] = {{0, {}}, {1, {0.0f, 1.0f}}};
    for (const auto& row : rows) {
      KQ7::SAnim* made = nodes[1]->GetAnimation(row.index);
      ASSERT_TRUE(made) << row.index;
      EXPECT_EQ(made->GetName().rfind("boxAnim", 0), 0u) << made->GetName();
      EXPECT_FLOAT_EQ(made->GetLength(), 2.0f);
      ASSERT_EQ(made->GetNumAnimationsTracks(), 1u);
      KQ7::SAnimTrack* track = made->GetAnimationTrack(0);
      EXPECT_EQ(track->GetName(), "0");
      ASSERT_EQ(track->GetNumKeyFrames(), row.times.size());
      for (unsigned int k = 0; k < row.times.size(); k++) EXPECT_EQ(track->GetKeyPositionTime(k), row.times[k]);
    }
    // Half-way through the second, the box is half-way along.
    KQ7::SAnim* moves = nodes[1]->GetAnimation(static_cast<unsigned short>(1));
    moves->SetEnable(true);
    moves->Apply(0.5f);
    // Between x = 0 at 0 s and x = 4 at 1 s, a linear path is at x = 2 at 0.5 s.
    EXPECT_TRUE(nodes[1]->GetPosition().positionEquals(Ogre::Vector3(2, 0, 0), 1e-5f)) << nodes[1]->GetPosition();
  });
}

// Sets each animation straight to the time of each rotation key. There the orientation has to
// equal the key itself, whichever way the engine turns between keys.
TEST_F(ImportAnimationsTest, EveryAnimatedNodeOfTheColladaModelTurnsThroughItsKeys) {
  onVm([&] {
    const std::string file = MODELS + "Collada/anims_with_full_rotations_between_keys.DAE";
    const std::vector<KQ7::SNode*> nodes = loadFile(file);
    KQ7::ALSceneLoader reference(scene, file, GROUP, 0, 1.0f);
    const aiScene* model = reference.readFile();
    ASSERT_TRUE(model && model->mNumAnimations >= 1);
    unsigned int channels = 0;
    for (unsigned int a = 0; a < model->mNumAnimations; a++) {
      const aiAnimation* source = model->mAnimations[a];
      // `channels` is counted in the loop header and is not reset for each animation, so it ends
      // as the total over the file.
      for (unsigned int c = 0; c < source->mNumChannels; c++, channels++) {
        const aiNodeAnim* channel = source->mChannels[c];
        KQ7::SNode* node = nullptr;
        KQ7::SAnim* animation = animationFor(nodes, channel, &node);
        ASSERT_TRUE(animation) << channel->mNodeName.C_Str();
        animation->SetEnable(true);
        for (unsigned int k = 0; k < channel->mNumRotationKeys; k++) {
          const double seconds = channel->mRotationKeys[k].mTime / rateOf(source);
          animation->Apply(static_cast<float>(seconds));
          EXPECT_TRUE(sameTurn(node->GetOrientation(), channel->mRotationKeys[k].mValue, 1e-4))
              << channel->mNodeName.C_Str() << " key " << k;
        }
        // Switched off before the next channel, so that one animation at a time is enabled here.
        animation->SetEnable(false);
      }
    }
    EXPECT_EQ(channels, 64u);
  });
}

// The morph cube's software-blended positions of its one sub-entity.
std::vector<Ogre::Vector3> blendedPositions(Ogre::Entity* entity) {
  // Has to come first: it makes OGRE blend the poses at the current time position. The buffer read
  // below would otherwise hold an earlier state or none.
  entity->_updateAnimation();
  Ogre::VertexData* data = entity->getSubEntity(0)->_getSoftwareVertexAnimVertexData();
  std::vector<Ogre::Vector3> positions;
  // Without software-blended data the list stays empty, which the caller notices by comparing its
  // size with the number of vertices.
  if (!data) return positions;
  const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
  const auto* bytes = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
  for (size_t v = 0; v < data->vertexCount; v++) {
    // A vertex starts at its number times the stride, and the position lies at the element's
    // offset inside it: with a stride of 32 and an offset of 0, vertex 2 starts at byte 64. The
    // position is read as three floats.
    const auto* at = reinterpret_cast<const float*>(bytes + v * buffer->getVertexSize() + element->getOffset());
    positions.emplace_back(at[0], at[1], at[2]);
  }
  // The positions are copied by now; the buffer must be unlocked before OGRE can write or draw
  // from it again.
  buffer->unlock();
  return positions;
}

// Checks the weights at every key through the track, then picks one key and checks the vertices
// blended there, and last the picture drawn from them. A failure in an early stage explains those
// in the later ones.
TEST_F(ImportAnimationsTest, TheMorphCubeBlendsItsPosesAsTheFilesWeightsSay) {
  onVm([&] {
    const std::vector<KQ7::SNode*> nodes = loadFile(MORPH_CUBE);
    KQ7::ALSceneLoader reference(scene, MORPH_CUBE, GROUP, 0, 1.0f);
    const aiScene* model = reference.readFile();
    ASSERT_TRUE(model && model->mNumAnimations == 1 && model->mAnimations[0]->mNumMorphMeshChannels == 1);
    const aiMesh* source = model->mMeshes[0];
    const aiMeshMorphAnim* channel = model->mAnimations[0]->mMorphMeshChannels[0];
    ASSERT_EQ(channel->mNumKeys, 127u);
    KQ7::SEntity* cube = nullptr;
    for (KQ7::SNode* node : nodes)
      if (auto* entity = dynamic_cast<KQ7::SEntity*>(node)) cube = entity;
    ASSERT_TRUE(cube);
    Ogre::MeshPtr mesh = cube->GetMesh();
    std::vector<std::string> names;
    for (const Ogre::Pose* pose : mesh->getPoseList()) {
      names.push_back(pose->getName());
      EXPECT_EQ(pose->getVertexOffsets().size(), 24u) << pose->getName();
    }
    // The order matters as well as the names: poses 0 and 1 are the file's targets 0 and 1, and
    // trackWeight is called with these numbers below.
    EXPECT_EQ(names, (std::vector<std::string>{"Cube_Pose_0", "Cube_Pose_1", "NeutralPose0"}));
    ASSERT_TRUE(mesh->hasAnimation("Morph_Square"));
    Ogre::Animation* square = mesh->getAnimation("Morph_Square");
    ASSERT_EQ(square->getNumVertexTracks(), 1u);
    // OGRE gives vertex track 0 to shared geometry and track n + 1 to sub-mesh n, so 1 is the
    // cube's first sub-mesh.
    Ogre::VertexAnimationTrack* track = square->getVertexTrack(1);
    ASSERT_EQ(track->getAnimationType(), Ogre::VAT_POSE);
    // The track holds fewer key frames than the file has keys. The weights are therefore compared
    // through interpolation at each key's time and not key frame by key frame.
    EXPECT_LT(track->getNumKeyFrames(), 127u);
    const double rate = rateOf(model->mAnimations[0]);
    for (unsigned int k = 0; k < channel->mNumKeys; k++) {
      // The length is a float, so the last key's time, computed as a double, may lie a hair past
      // it.
      const double time = std::min(channel->mKeys[k].mTime / rate, static_cast<double>(square->getLength()));
      for (unsigned short t = 0; t < 2; t++)
        EXPECT_NEAR(trackWeight(track, t, time), fileWeight(channel->mKeys[k], t), 1e-5) << "key " << k << " target " << t;
    }

    // A key where both weights lie strictly between 0 and 1 and differ.
    unsigned int chosen = 0;
    // Stops at the first key that fits. Index 0 also means that none was found, so key 0 itself
    // cannot be the choice.
    for (unsigned int k = 0; k < channel->mNumKeys && !chosen; k++) {
      const double w0 = fileWeight(channel->mKeys[k], 0), w1 = fileWeight(channel->mKeys[k], 1);
      // Weights of 0.5 and 0.3 qualify; 0.5 and 0.48 do not, because two swapped targets would
      // then hardly change the result.
      if (w0 > 0.2 && w0 < 0.8 && w1 > 0.1 && std::fabs(w0 - w1) > 0.05) chosen = k;
    }
    ASSERT_GT(chosen, 0u);
    const double w0 = fileWeight(channel->mKeys[chosen], 0), w1 = fileWeight(channel->mKeys[chosen], 1);
    const float seconds = static_cast<float>(channel->mKeys[chosen].mTime / rate);
    KQ7::SAnim* animation = cube->GetAnimation("Morph_Square");
    ASSERT_TRUE(animation);
    animation->SetEnable(true);
    // Paused so that the time set by hand stays in place while the pictures are made.
    animation->SetPaused(true);
    animation->SetTimePosition(seconds);
    const std::vector<Ogre::Vector3> blended = blendedPositions(cube->getOgreEntityPointer());
    ASSERT_EQ(blended.size(), source->mNumVertices);
    for (unsigned int v = 0; v < source->mNumVertices; v++) {
      const aiVector3D base = source->mVertices[v];
      // Assimp's targets hold whole positions, so each adds its distance from the base times its
      // weight. A coordinate of 1 with targets at 2 and 0 and weights of 0.5 and 0.25 becomes 1 +
      // 0.5 - 0.25 = 1.25.
      const aiVector3D expected = base + static_cast<float>(w0) * (source->mAnimMeshes[0]->mVertices[v] - base) +
                                  static_cast<float>(w1) * (source->mAnimMeshes[1]->mVertices[v] - base);
      for (int axis = 0; axis < 3; axis++)
        EXPECT_NEAR(blended[v][axis], expected[axis], 1e-5) << "vertex " << v << " axis " << axis;
    }

    // Drawn in white without light: the silhouette of the blended cube.
    Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().create("Imported/White", GROUP);
    white->setLightingEnabled(false);
    // Faces are drawn whichever way they turn, as the reference below also fills every face.
    white->getTechnique(0)->getPass(0)->setCullingMode(Ogre::CULL_NONE);
    cube->getOgreEntityPointer()->setMaterial(white);
    // The targets move the cube's vertices along the world's z: seen from the side, it narrows.
    const Ogre::Affine3 world = cube->GetOgreSceneNodePointer()->_getFullTransform();
    Ogre::AxisAlignedBox box;
    // The blended vertices are in the mesh's own space; the node's transform takes them to the
    // world, where the camera is placed.
    for (const Ogre::Vector3& p : blended) box.merge(world * p);
    Ogre::Camera* camera = lookFromTheSide(box.getCenter());
    const std::string blendedPicture = picture("morph_cube_blended");
    animation->SetTimePosition(0);
    const std::string startPicture = picture("morph_cube_start");
    // ImageMagick's compare writes the number of differing pixels to the standard error stream,
    // hence the redirection. "null:" throws the difference image away.
    const std::string differing = shellOutput("compare -metric AE '" + blendedPicture + "' '" + startPicture + "' null: 2>&1");
    // More than one pixel in a hundred, here 192 of 19200, has to differ between the two times.
    // Otherwise a picture that ignored the weights could go unnoticed.
    EXPECT_GT(std::atof(differing.c_str()), WIDTH * HEIGHT / 100.0) << differing;
    const Ogre::Affine3 view = camera->getViewMatrix() * world;
    std::ostringstream command;
    // Without antialiasing the reference has hard edges and just the two colours black and white.
    command << "convert -size " << WIDTH << "x" << HEIGHT << " xc:black +antialias -fill white";
    for (unsigned int f = 0; f < source->mNumFaces; f++) {
      command << " -draw 'polygon";
      for (unsigned int i = 0; i < source->mFaces[f].mNumIndices; i++) {
        const Ogre::Vector3 p = view * blended[source->mFaces[f].mIndices[i]];
        // Camera space has its origin in the middle and y upwards, while image rows run downwards.
        // Half a pixel is taken off because ImageMagick puts pixel centres at whole numbers: the
        // middle lands on (79.5, 59.5), and x = 1 on column 119.5.
        command << " " << p.x / VIEW_W * WIDTH + WIDTH / 2.0f - 0.5f << "," << HEIGHT / 2.0f - p.y / VIEW_H * HEIGHT - 0.5f;
      }
      command << "'";
    }
    const std::string silhouette = ::testing::TempDir() + "morph_cube_blended.reference.png";
    command << " '" << silhouette << "'";
    ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
    EXPECT_TRUE(framesMatch(blendedPicture, silhouette, FrameTolerance{2.0, 1.0}));
  });
}

}  // namespace
