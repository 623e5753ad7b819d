// Foreign models converted into engine files by ALSceneLoader::convertFile (the scene document,
// meshes, material script and textures) against, in the same run, Assimp's own command-line tool
// exporting the same file with the same kind of steps into a binary glTF (a binary mesh, a JSON
// scene and the textures), timed as a process. The models: Assimp's "Collada/duck.dae" and
// "PLY/Wuson.ply", and a generated PLY grid of 100,000 triangles (2,000 with --smoke). The sides
// take turns, each output folder removed outside the timing; prints each model's best of 5 (1 with
// --smoke) and the ratio. On OGRE alone: a conversion needs no render system.
// Run: build/bench/model_convert/model_convert [--smoke]
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <MeshLodGenerator/OgreMeshLodGenerator.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ALSceneLoader.h"
#include "callback_table.h"
#include "plugin_kernel.h"

namespace {

namespace fs = std::filesystem;

const char* const MODELS = "/usr/share/assimp/models/";
// The importer's mesh optimisation, as the conversion tests use it.
const unsigned int FLAGS = KQ7::ALSceneLoader::OPTIMIZE_MESHES;
const char* const PEER_STEPS = "-fglb2 -cts -gn -tri -lbw -icl -rrm -sbpt -fd -fid -guv -tuv -fi";

// A grid of `columns` x `rows` quads, two triangles each, as an ASCII PLY file.
void writeGrid(const std::string& path, int columns, int rows) {
  std::ofstream out(path);
  out << "ply\nformat ascii 1.0\nelement vertex " << (columns + 1) * (rows + 1)
      << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << columns * rows * 2
      << "\nproperty list uchar int vertex_indices\nend_header\n";
  for (int y = 0; y <= rows; y++)
    for (int x = 0; x <= columns; x++) out << x * 0.1f << ' ' << ((x * 7 + y * 13) % 10) * 0.01f << ' ' << y * 0.1f << '\n';
  for (int y = 0; y < rows; y++) {
    for (int x = 0; x < columns; x++) {
      const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
      out << "3 " << a << ' ' << c << ' ' << b << "\n3 " << b << ' ' << c << ' ' << d << '\n';
    }
  }
}

double msOf(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const bool done = work();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return done ? ms : -1;
}

bool convert(const std::string& model, const fs::path& out) {
  return KQ7::ALSceneLoader(model, "General", FLAGS, 1.0f).convertFile(out, "model");
}

bool exportWithAssimp(const std::string& model, const fs::path& out) {
  fs::create_directories(out);
  const std::string command = "cd '" + out.string() + "' && assimp export '" + model + "' out.glb " + PEER_STEPS +
                              " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::is_regular_file(out / "out.glb");
}

struct Model {
  std::string label;
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
  CBmachine table{};
  SCinitCBm(&table);
  ww = &table;
  auto logs = std::make_unique<Ogre::LogManager>();
  logs->createLog("model_convert", true, false, true);
  int status = 0;
  {
    Ogre::Root root("", "", "");
    Ogre::DefaultHardwareBufferManager buffers;
    Ogre::MeshLodGenerator lod;
    root.loadPlugin(OGRE_PLUGIN_DIR "/Codec_STBI");
    char name[] = "/tmp/model_convert.XXXXXX";
    if (!mkdtemp(name)) return 1;
    const fs::path folder = name;
    const int columns = smoke ? 50 : 250, rows = smoke ? 20 : 200;
    writeGrid((folder / "grid.ply").string(), columns, rows);
    const std::vector<Model> models = {{"duck.dae", std::string(MODELS) + "Collada/duck.dae"},
                                       {"Wuson.ply", std::string(MODELS) + "PLY/Wuson.ply"},
                                       {std::to_string(columns * rows * 2) + " triangles", (folder / "grid.ply").string()}};
    const int rounds = smoke ? 1 : 5;
    std::printf("%-18s %-44s %10s\n", "model", "side", "best ms");
    for (const Model& model : models) {
      double peer = std::numeric_limits<double>::max(), ours = peer;
      for (int r = 0; r < rounds && status == 0; r++) {
        const fs::path out = folder / "out";
        const double p = msOf([&] { return exportWithAssimp(model.path, out); });
        fs::remove_all(out);
        const double o = msOf([&] { return convert(model.path, out); });
        fs::remove_all(out);
        if (p < 0 || o < 0) {
          std::fprintf(stderr, "%s: the %s failed\n", model.label.c_str(), p < 0 ? "peer" : "conversion");
          status = 1;
        }
        peer = std::min(peer, p);
        ours = std::min(ours, o);
      }
      if (status) break;
      std::printf("%-18s %-44s %10.3f\n", model.label.c_str(), "peer (assimp export, glb2, same steps)", peer);
      std::printf("%-18s %-44s %10.3f\n", model.label.c_str(), "engine (ALSceneLoader::convertFile)", ours);
      std::printf("%-18s %-44s %10.2f\n", model.label.c_str(), "ratio engine / peer", ours / peer);
    }
    fs::remove_all(folder);
  }
  logs.reset();
  return status;
}
