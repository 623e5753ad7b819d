// Foreign models loaded into a scene by a script through KQ7SceneLoadFile (the import, OGRE meshes,
// materials, entities and their script objects) against, in the same run, Assimp's ReadFile of the
// same file with the importer's own settings and steps (the peer) and TinyXML-2 parsing the file
// alone (the floor: how much of the time is XML). The models: Assimp's "Collada/teapots.DAE" and a
// generated grid of 100,000 triangles (2,000 with --smoke). Each round of the script's side loads
// into a fresh holder node and the scene is cleared after it, outside the timing; the three sides
// take turns. Prints each model's medians and the ratios.
// Run: build/bench/model_load/model_load [--smoke] (on a display: tests/display/with_display.sh).
#include <assimp/scene.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <OgreEntity.h>
#include <OgreSubMesh.h>

#include "ALSceneLoader.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "environments.h"
#include "partitions.h"
#include "variables.h"
#include "vm/interpreter.h"

namespace {

namespace fs = std::filesystem;

const char* const TEAPOTS = "/usr/share/assimp/models/Collada/teapots.DAE";

const char* const SCRIPT =
    "typeof chn = Chn;;\n"
    "typeof s = KQ7_SCENE;;\n"
    "typeof holder = KQ7_OBJECT;;\n"
    "fun start() = set chn = _openchannel nil nil nil; set s = KQ7SceneCreate chn \"bench\";\n"
    "  set holder = KQ7SceneNodeCreate s \"holder\"; 0;;\n"
    "fun teapots() = KQ7SceneLoadFile s nil _checkpack \"models/teapots.dae\" holder 0;;\n"
    "fun grid() = KQ7SceneLoadFile s nil _checkpack \"models/grid.dae\" holder 0;;\n"
    "fun reset() = KQ7SceneClear s; set holder = KQ7SceneNodeCreate s \"holder\"; 0;;\n"
    "fun stop() = KQ7SceneDelete s; _killchannel chn; 0;;\n";

// A grid of `columns` x `rows` quads, two triangles each, as one Collada geometry under one node.
void writeGrid(const std::string& path, int columns, int rows) {
  std::ofstream out(path);
  const int points = (columns + 1) * (rows + 1);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
         "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n"
         "<library_geometries><geometry id=\"grid\" name=\"grid\"><mesh>\n"
         "<source id=\"grid-positions\"><float_array id=\"grid-positions-array\" count=\""
      << points * 3 << "\">";
  for (int y = 0; y <= rows; y++) {
    for (int x = 0; x <= columns; x++) out << x * 0.1f << ' ' << ((x * 7 + y * 13) % 10) * 0.01f << ' ' << y * 0.1f << ' ';
  }
  out << "</float_array>\n<technique_common><accessor source=\"#grid-positions-array\" count=\"" << points
      << "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
         "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
         "<vertices id=\"grid-vertices\"><input semantic=\"POSITION\" source=\"#grid-positions\"/></vertices>\n"
         "<triangles count=\""
      << columns * rows * 2 << "\"><input semantic=\"VERTEX\" source=\"#grid-vertices\" offset=\"0\"/><p>";
  for (int y = 0; y < rows; y++) {
    for (int x = 0; x < columns; x++) {
      const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
      out << a << ' ' << c << ' ' << b << ' ' << b << ' ' << c << ' ' << d << ' ';
    }
  }
  out << "</p></triangles>\n</mesh></geometry></library_geometries>\n"
         "<library_visual_scenes><visual_scene id=\"scene\"><node id=\"gridNode\" name=\"gridNode\">"
         "<instance_geometry url=\"#grid\"/></node></visual_scene></library_visual_scenes>\n"
         "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

double msOf(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const bool done = work();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return done ? ms : -1;
}

struct Model {
  std::string label;
  std::string file;      // the name in the partition, lower-case as the machine looks names up
  std::string function;  // the script's function that loads it
  int rounds;
  size_t triangles;      // at least, in the loaded scene
};

class Bench : public EngineTest {
 public:
  explicit Bench(bool smoke) : smoke_(smoke) {}
  void run() {
    SetUp();
    if (!HasFatalFailure()) TestBody();
    TearDown();
  }

 protected:
  void TestBody() override { onVm([&] { measure(); }); }

 private:
  // The floor: the document parsed, nothing built from it.
  static bool parseXml(const std::string& path) {
    tinyxml2::XMLDocument document;
    return document.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS && document.RootElement();
  }
  // The peer: a fresh importer, as each load makes one, set up and stepped as the load's by a
  // loader of the same file and flags (made outside the timing: it holds an importer of its own).
  static bool readWithAssimp(const std::string& path, KQ7::ALSceneLoader& settings) {
    Assimp::Importer importer;
    const unsigned int steps = settings.applyImporterSettings(importer, !settings.isPly());
    const aiScene* scene = importer.ReadFile(path, steps);
    return scene && scene->mNumMeshes > 0;
  }
  // The triangles of the scene's entities, to tell a load that built the meshes.
  size_t sceneTriangles() {
    size_t triangles = 0;
    for (const auto& entry : root().GetScene("bench")->GetNodeList()) {
      if (entry.second->GetNodeType() != KQ7::SNode::TYPE_ENTITY) continue;
      const Ogre::MeshPtr& mesh = static_cast<KQ7::SEntity*>(entry.second)->getOgreEntityPointer()->getMesh();
      for (const Ogre::SubMesh* sub : mesh->getSubMeshes()) triangles += sub->indexData->indexCount / 3;
    }
    return triangles;
  }
  // The script's function run as the machine runs a call, nothing compiled in the timing: the
  // environment is put back on top of the stack first.
  bool loadByScript(const Model& model) {
    const int32_t record = Msearchinpak(m, MMget(m, 0), model.function.c_str());
    if (record < 0 || MMpush(m, MMfetch(m, record, VAR_VALUE))) return false;
    const bool ran = Minterpreter(m) == 1;
    return ran && MMpull(m) == ITOO(1);
  }

  void measure() {
    char name[] = "/tmp/model_load.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    fs::create_directories(folder + "/models");
    fs::create_directories(folder + "/cache");
    fs::copy_file(TEAPOTS, folder + "/models/teapots.dae");
    const int columns = smoke_ ? 50 : 250, rows = smoke_ ? 20 : 200;
    writeGrid(folder + "/models/grid.dae", columns, rows);
    SPdesallocpackdir();
    SPregistPart((folder + "/cache/").c_str(), "0", 0);
    SPregistPart((folder + "/").c_str(), "0", 2);
    SPinitpack();
    KQ7::SWindow* window = makeRenderWindow(32, 32);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(compile(SCRIPT), 0) << log->text();
    ASSERT_EQ(evaluate("start"), 1) << log->text();
    const std::vector<Model> models = {
        {"teapots.DAE", "models/teapots.dae", "teapots", smoke_ ? 1 : 41, 1},
        {std::to_string(columns * rows * 2) + " triangles", "models/grid.dae", "grid", smoke_ ? 1 : 11,
         static_cast<size_t>(columns * rows * 2)}};
    std::printf("%-22s %-40s %10s\n", "model", "side", "ms");
    for (const Model& model : models) {
      const std::string path = folder + "/" + model.file;
      KQ7::ALSceneLoader settings(path, "", 0, 1.0f);
      std::vector<double> floor, peer, ours;
      // One round of each to warm the caches up, then the rounds measured.
      for (int r = 0; r <= model.rounds; r++) {
        const double f = msOf([&] { return parseXml(path); });
        const double p = msOf([&] { return readWithAssimp(path, settings); });
        ASSERT_EQ(compile(""), 0);
        const double o = msOf([&] { return loadByScript(model); });
        EXPECT_GE(sceneTriangles(), model.triangles) << model.label;
        EXPECT_EQ(evaluate("reset"), 1) << log->text();
        ASSERT_TRUE(f >= 0 && p >= 0 && o >= 0) << model.label << ": a side failed\n" << log->text();
        if (r == 0) continue;
        floor.push_back(f);
        peer.push_back(p);
        ours.push_back(o);
      }
      const double f = median(floor), p = median(peer), o = median(ours);
      std::printf("%-22s %-40s %10.3f\n", model.label.c_str(), "floor (TinyXML-2 parse)", f);
      std::printf("%-22s %-40s %10.3f\n", model.label.c_str(), "peer (Assimp ReadFile, same steps)", p);
      std::printf("%-22s %-40s %10.3f\n", model.label.c_str(), "engine (KQ7SceneLoadFile)", o);
      std::printf("%-22s %-40s %10.2f\n", model.label.c_str(), "ratio engine / peer", o / p);
      std::printf("%-22s %-40s %10.2f\n", model.label.c_str(), "ratio engine / floor", o / f);
    }
    EXPECT_EQ(evaluate("stop"), 1) << log->text();
    root().DeleteRenderWindow(window);
    SPdesallocpackdir();
    fs::remove_all(folder);
  }

  bool smoke_;
};

}  // namespace

int main(int argc, char** argv) {
  Bench bench(argc > 1 && !std::strcmp(argv[1], "--smoke"));
  bench.run();
  return testing::Test::HasFailure() ? 1 : 0;
}
