// Line entities: the vertices a polyline and a dashed draw write, a draw that has nothing new to
// do, the placing and checking of point indexes, and the boxes of the entity and its renderable.
#include <functional>
#include <vector>

#include "KQ7Exception.h"
#include "KQ7LineEntity.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

class LinesTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    // The scene is made through onVm, like the engine calls in the tests.
    onVm([&] { scene = root().CreateScene("s"); });
  }
};

// The positions the renderable's vertex buffer holds, read back from the buffer.
std::vector<Ogre::Vector3> drawnPositions(KQ7::SLines* lines) {
  Ogre::RenderOperation op;
  lines->getRenderOperation(op);
  std::vector<Ogre::Vector3> out;
  // With nothing drawn there may be no buffer bound, so the count is checked before the binding is
  // touched.
  if (op.vertexData->vertexCount == 0) return out;
  Ogre::HardwareVertexBufferSharedPtr buffer = op.vertexData->vertexBufferBinding->getBuffer(0);
  // Counted in floats, not bytes, so vertices carrying more than a position are stepped over
  // correctly: 24 bytes would give a stride of 6. The position is taken from the first three
  // floats.
  const size_t stride = buffer->getVertexSize() / sizeof(float);
  std::vector<float> words(stride * op.vertexData->vertexCount);
  buffer->readData(0, words.size() * sizeof(float), words.data());
  for (size_t i = 0; i < op.vertexData->vertexCount; i++) {
    out.emplace_back(words[i * stride], words[i * stride + 1], words[i * stride + 2]);
  }
  return out;
}

// Reads the list of points, which can differ from the vertex buffer until the next draw.
std::vector<Ogre::Vector3> pointsOf(const KQ7::SLines* lines) {
  std::vector<Ogre::Vector3> out;
  for (unsigned int i = 0; i < lines->GetNumberOfPoints(); i++) out.push_back(lines->GetPoint(i));
  return out;
}

const Ogre::Vector3 A(1, 0, 0), B(0, 2, 0), C(0, 0, 3), P(7, 7, 7);

// The buffer's address serves only to tell whether a draw replaced it. The pointer is not owned,
// and is null when nothing is drawn.
Ogre::HardwareVertexBuffer* bufferOf(KQ7::SLines* lines) {
  Ogre::RenderOperation op;
  lines->getRenderOperation(op);
  return op.vertexData->vertexCount ? op.vertexData->vertexBufferBinding->getBuffer(0).get() : nullptr;
}

TEST_F(LinesTest, PolylinesRepeatInnerPointsAndDashesWriteEachOnce) {
  onVm([&] {
    KQ7::SLineEntity* entity = scene->CreateLineEntity("l", false, false);
    KQ7::SLines* lines = entity->GetSLines();
    EXPECT_EQ(lines->GetColour(), Ogre::ColourValue::White);
    EXPECT_EQ(lines->getCustomParameter(0), Ogre::Vector4(1, 1, 1, 1));
    EXPECT_FALSE(lines->getCastShadows());
    EXPECT_EQ(lines->getMaterial()->getName(), "KQ7/Internal/LineAuto");
    lines->AddPoint(A);
    // A single point makes no segment, so nothing is written.
    lines->Draw();
    EXPECT_TRUE(drawnPositions(lines).empty());
    lines->AddPoint(B);
    lines->AddPoint(C);
    lines->Draw();
    // Every two vertices make one segment, so the inner point B ends A-B and starts B-C: n points
    // give 2(n - 1) vertices, here 4.
    EXPECT_EQ(drawnPositions(lines), (std::vector<Ogre::Vector3>{A, B, B, C}));
    // An infinite box keeps the lines from being culled by the camera's frustum.
    EXPECT_TRUE(lines->getBoundingBox().isInfinite());
    // Nothing changed: the buffer stays.
    Ogre::HardwareVertexBuffer* drawn = bufferOf(lines);
    lines->Draw();
    EXPECT_EQ(bufferOf(lines), drawn);
    // Changing the mode does not count as new content: the next draw keeps the 4 polyline
    // vertices. ClearDraw drops them but keeps the points, so the draw after it writes the 3
    // dashed vertices.
    lines->SetDashed(true);
    lines->Draw();
    EXPECT_EQ(drawnPositions(lines).size(), 4u);
    lines->ClearDraw();
    EXPECT_TRUE(drawnPositions(lines).empty());
    lines->Draw();
    EXPECT_EQ(drawnPositions(lines), (std::vector<Ogre::Vector3>{A, B, C}));
    // Unlike ClearDraw, Clear also drops the points, so the dashed draw that follows has nothing
    // to write.
    lines->Clear();
    EXPECT_TRUE(drawnPositions(lines).empty());
    lines->DrawDash();
    EXPECT_TRUE(drawnPositions(lines).empty());

    // The second argument asks for dashes, the third for drawing without depth, which selects the
    // other material.
    KQ7::SLines* over = scene->CreateLineEntity("over", true, true)->GetSLines();
    EXPECT_TRUE(over->GetDashed());
    EXPECT_EQ(over->getMaterial()->getName(), "KQ7/Internal/LineAutoNoDepth");
    EXPECT_EQ(over->getMaterial()->getTechnique(0)->getPass(0)->getDepthFunction(), Ogre::CMPF_ALWAYS_PASS);
    EXPECT_EQ(over->getMaterial()->getTechnique(0)->getPass(0)->getFragmentProgramName(), "KQ7/FP/LINECUSTOMCOLOR");
    over->SetColour(Ogre::ColourValue(1, 0, 0, 0.5f));
    // The colour, alpha included, is handed over as custom parameter 0 of the renderable, so lines
    // sharing a material can differ in colour.
    EXPECT_EQ(over->getCustomParameter(0), Ogre::Vector4(1, 0, 0, 0.5f));

    EXPECT_EQ(entity->GetBoundingBoxSize(false), Ogre::Vector3::ZERO);
    EXPECT_EQ(entity->GetWorldBoundingBoxCenter(true), Ogre::Vector3::ZERO);
    // The request is ignored: line entities never cast shadows.
    entity->SetCastShadows(true);
    EXPECT_FALSE(entity->GetCastShadows());
    entity->SetRenderingDistance(30);
    EXPECT_FLOAT_EQ(entity->GetRenderingDistance(), 30);
    scene->DeleteLineEntity(entity);
    // Deleting the entity also removes the node of its name from the scene.
    EXPECT_EQ(scene->GetNode("l"), nullptr);
  });
}

TEST_F(LinesTest, PointsAreInsertedAfterTheirIndexAndBadIndexesThrow) {
  onVm([&] {
    KQ7::SLines* lines = scene->CreateLineEntity("l", false, false)->GetSLines();
    // Index 0 is accepted on an empty list although there is no point 0 to insert after.
    lines->AddPoint(0, P);
    EXPECT_EQ(pointsOf(lines), (std::vector<Ogre::Vector3>{P}));
    // The new point goes after the one indexed: index 0 puts P between A and B. Index 3, equal to
    // the count, is also accepted and appends just as index 2 does.
    const struct {
      unsigned int index;
      std::vector<Ogre::Vector3> expected;
    } rows[] = {
        {0, {A, P, B, C}},
        {1, {A, B, P, C}},
        {2, {A, B, C, P}},
        {3, {A, B, C, P}},
    };
    for (const auto& row : rows) {
      lines->Clear();
      lines->AddLine(A, B);
      lines->AddPoint(C);
      lines->AddPoint(row.index, P);
      EXPECT_EQ(pointsOf(lines), row.expected) << "index " << row.index;
    }
    lines->Clear();
    lines->AddLine(A.x, A.y, A.z, B.x, B.y, B.z);
    lines->AddPoint(C.x, C.y, C.z);
    // Drawn before the refusals so that the checks after them can show that neither the points nor
    // the buffer changed.
    lines->Draw();
    Ogre::HardwareVertexBuffer* drawn = bufferOf(lines);
    const struct {
      const char* source;
      // With 3 points, AddPoint first fails at 4 because it accepts the count itself, while the
      // other calls already fail at 3.
      std::function<void()> call;
    } refusals[] = {
        {"SLines::AddPoint", [&] { lines->AddPoint(4, P); }},
        {"SLines::GetPoint", [&] { lines->GetPoint(3); }},
        {"SLines::SetPoint", [&] { lines->SetPoint(3, P); }},
        {"SLines::RemovePoint", [&] { lines->RemovePoint(3); }},
    };
    for (const auto& refusal : refusals) {
      // Only the out-of-bound exception is caught here; a call that returns normally is reported
      // by the failure line after it.
      try {
        refusal.call();
        ADD_FAILURE() << refusal.source << " did not throw";
      } catch (const KQ7::SExceptionOutOfBound& e) {
        EXPECT_EQ(e.GetDescription(), "Index out of bound, no such point!");
        EXPECT_EQ(e.GetSource(), refusal.source);
      }
    }
    EXPECT_EQ(pointsOf(lines), (std::vector<Ogre::Vector3>{A, B, C}));
    EXPECT_EQ(bufferOf(lines), drawn);
    // SetPoint gives A, P, C, and removing index 0 leaves P, C. After these edits the old vertices
    // are gone, so stale lines are not shown.
    lines->SetPoint(1, P);
    lines->RemovePoint(0);
    EXPECT_EQ(pointsOf(lines), (std::vector<Ogre::Vector3>{P, C}));
    EXPECT_TRUE(drawnPositions(lines).empty());
  });
}

}  // namespace
