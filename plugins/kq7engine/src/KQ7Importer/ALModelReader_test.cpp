// The reading front of model imports on hostile files made at test time (hostile_models.py): each
// refused with its reason, family by family, without reaching Assimp's reader; what a model names
// is read only inside its folder (or the folders given); the bounds follow their settings, and an
// import ends once the machine closes. Good models beside them read.
#include "ALModelReader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ALModelFormats.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned int STEPS = 0x81F9A09 | aiProcess_GenNormals;

// The hostile models, written once for the whole program.
const fs::path& hostile() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/kq7hostileXXXXXX";
    const fs::path made = mkdtemp(pattern);
    const std::string command = std::string("/usr/bin/python3 ") + ZELM_HOSTILE_MODELS + " '" + made.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    static const fs::path kept = made;
    std::atexit([] { fs::remove_all(kept); });
    return made;
  }();
  return folder;
}

struct Outcome {
  const aiScene* scene;
  std::string reason;
  bool refused;
};

Outcome read(const fs::path& path, KQ7::ALModelLimits limits = {}, std::vector<fs::path> folders = {},
             bool (*closing)() = nullptr) {
  static Assimp::Importer* importer = nullptr;
  delete importer;
  importer = new Assimp::Importer();
  KQ7::ALModelReader reader(*importer, limits, std::move(folders), closing);
  const aiScene* scene = reader.read(path.string(), STEPS);
  return {scene, reader.reason(), reader.refused()};
}

struct Refusal {
  const char* file;
  const char* reason;
};

template <size_t N>
void expectRefusals(const Refusal (&rows)[N]) {
  for (size_t i = 0; i < N; i++) {
    SCOPED_TRACE(rows[i].file);
    const Outcome outcome = read(hostile() / "models" / rows[i].file);
    EXPECT_EQ(outcome.scene, nullptr);
    EXPECT_TRUE(outcome.refused);
    EXPECT_NE(outcome.reason.find(rows[i].reason), std::string::npos) << outcome.reason;
  }
}

TEST(ALModelReader, MeshFilesThatDeclareMoreThanTheyHoldAreRefused) {
  const Refusal rows[] = {
      {"mesh/face_300000.obj", "line 4: a face of more than 1024 corners"},
      {"mesh/header_only.ply", "its header does not end"},
      {"mesh/binary_vertices.ply", "it declares 2000000000 instances of an element, more than its 12 bytes hold"},
      {"mesh/binary_faces.ply", "it declares 1000000000 instances of an element, more than its 13 bytes hold"},
      {"mesh/facets_wrapped.stl", "its facet count does not fit its size"},
  };
  expectRefusals(rows);
}

TEST(ALModelReader, SceneFilesThatNestOrInstanceThemselvesAreRefused) {
  const Refusal rows[] = {
      {"scene/self_instance.dae", "a node that holds itself"},
      {"scene/deep.dae", "its XML nests deeper than modelmaxdepth allows"},
      {"scene/count_minus_one.dae", "count=\"-1\" is no count"},
      {"scene/huge_stride.dae", "an accessor reads outside its array"},
      {"scene/deep.x3d", "its XML nests deeper than modelmaxdepth allows"},
      {"scene/deep_nodes.gltf", "its nodes nest deeper than modelmaxdepth (256)"},
      {"scene/deep_json.gltf", "JSON nested deeper than 32"},
  };
  expectRefusals(rows);
}

TEST(ALModelReader, OtherFilesOfHugeCountsDeepNestingOrBadWeightsAreRefused) {
  const Refusal rows[] = {
      {"other/tess.nff", "a tessellation of 2000000000 levels, more than 8"},
      {"other/counts.ase", "*MESH_NUMVERTEX declares 2000000000 entries and holds 1"},
      {"other/counts.x", "a Mesh whose values do not hold what it declares"},
      {"other/deep.x", "its data objects nest deeper than modelmaxdepth (256)"},
      {"other/no_materials.x", "a material list of 1 materials that holds 0"},
      {"other/two_material_lists.x", "a Mesh of more than one MeshMaterialList"},
      {"other/deep.ac", "its objects nest deeper than modelmaxdepth (256)"},
      {"other/bad_weights.md5mesh", "line 12: a vertex naming weights its mesh does not have"},
      {"other/deep.bvh", "its joints nest deeper than modelmaxdepth (256)"},
      {"other/cycle.fbx", "a model with two parents"},
  };
  expectRefusals(rows);
}

// A 3ds Max ASCII scene of one textured triangle with a second coordinate channel, in a group,
// with a helper below it.
const char* const ASE_SCENE = R"(*3DSMAX_ASCIIEXPORT 200
*MATERIAL_LIST {
	*MATERIAL_COUNT 1
	*MATERIAL 0 {
		*MATERIAL_NAME "m"
	}
}
*GROUP "g" {
*GEOMOBJECT {
	*NODE_NAME "a"
	*NODE_TM {
		*NODE_NAME "a"
		*TM_ROW0 1 0 0
	}
	*MESH {
		*MESH_NUMVERTEX 3
		*MESH_NUMFACES 1
		*MESH_VERTEX_LIST {
			*MESH_VERTEX 0 0 0 0
			*MESH_VERTEX 1 1 0 0
			*MESH_VERTEX 2 0 1 0
		}
		*MESH_FACE_LIST {
			*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0
		}
		*MESH_NUMTVERTEX 3
		*MESH_TVERTLIST {
			*MESH_TVERT 0 0 0 0
			*MESH_TVERT 1 1 0 0
			*MESH_TVERT 2 0 1 0
		}
		*MESH_NUMTVFACES 1
		*MESH_TFACELIST {
			*MESH_TFACE 0 0 1 2
		}
		*MESH_MAPPINGCHANNEL 2 {
			*MESH_NUMTVERTEX 3
			*MESH_TVERTLIST {
				*MESH_TVERT 0 0 0 0
				*MESH_TVERT 1 0 1 0
				*MESH_TVERT 2 1 1 0
			}
			*MESH_NUMTVFACES 1
			*MESH_TFACELIST {
				*MESH_TFACE 0 2 1 0
			}
		}
	}
	*MATERIAL_REF 0
}
}
*HELPEROBJECT {
	*NODE_NAME "b"
	*NODE_PARENT "a"
}
)";

// The reader takes a keyword only where a blank follows it, finds a block's keywords through
// the blocks inside it, takes a face's line whole and leaves a face or a coordinate face that no
// entry sets unset: each way the check and the reader could see two different files is refused.
TEST(ALModelReader, AseScenesTheReaderWouldSeeOtherwiseAreRefused) {
  const fs::path path = hostile() / "models" / "other" / "scene.ase";
  const auto readWith = [&](const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
    return read(path);
  };
  const Outcome good = readWith(ASE_SCENE);
  ASSERT_NE(good.scene, nullptr) << good.reason;
  ASSERT_EQ(good.scene->mNumMeshes, 1u);
  EXPECT_TRUE(good.scene->mMeshes[0]->HasTextureCoords(1));

  struct Spoil {
    const char* from;
    const char* to;
    const char* reason;
  };
  const Spoil rows[] = {
      {"*MESH_FACE 0: A:", "*MESH_FACE 0 A:", "a face whose index is not followed by ':'"},
      {"*MESH_TVERT 2 0 1 0", "*MESH_TVERT 1 0 1 0", "*MESH_TVERT gives an index twice"},
      {"*MESH_SMOOTHING 1 *MESH_MTLID 0\n\t\t}", "\n*MESH_FACE 0: A: 0 B: 1 C: 2 }",
       "more than a face on the line of a *MESH_FACE"},
      {"*MESH_VERTEX_LIST {", "*MESH_VERTEX_LIST{", "*MESH_VERTEX_LIST without a blank after it"},
      {"*MESH_NUMFACES 1", "*EXTRA {\n*MESH_NUMFACES 1\n}", "*MESH_NUMFACES outside its block at line 18"},
      {"*MATERIAL_REF 0", "*EXTRA {\n*NODE_NAME \"b\"\n}", "*NODE_NAME outside its block at line 50"},
      {"*MESH_NUMTVFACES 1\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 0 0 1 2\n\t\t}", "",
       "a mesh whose coordinate or colour faces (0) are not its faces (1)"},
      {"*MESH_MAPPINGCHANNEL 2", "*MESH_MAPPINGCHANNEL 1", "a mapping channel numbered other than from 2"},
      {"\t\t}\n\t}\n\t*MATERIAL_REF", "\t\t}\n*MESH_MAPPINGCHANNEL 2 {\n}\n\t}\n\t*MATERIAL_REF",
       "two mapping channels numbered 2"},
      {"\t*MATERIAL_REF 0", "\t*MESH {\n}\n\t*MATERIAL_REF 0", "an object of more than one *MESH"},
      {"*MESH_VERTEX 2 0 1 0", "*MESH_VERTEX 2 0 1 0*MESH_NUMFACES",
       "a '*' or brace inside a word or string at line 21"},
      {"*MATERIAL_NAME \"m\"", "*MATERIAL_NAME \"m *MESH\"", "a '*' or brace inside a word or string at line 5"},
  };
  for (const Spoil& row : rows) {
    SCOPED_TRACE(row.to);
    std::string text = ASE_SCENE;
    const size_t at = text.find(row.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(row.from).size(), row.to);
    const Outcome outcome = readWith(text);
    EXPECT_EQ(outcome.scene, nullptr);
    EXPECT_EQ(outcome.reason, row.reason);
  }
}

TEST(ALModelReader, WhatAModelNamesIsReadOnlyInsideItsFolders) {
  const fs::path models = hostile() / "models";
  const Refusal rows[] = {
      {"mesh/deep/er/mtllib_outside.obj", "it names ../../../../outside/x.mtl, outside the model's folder"},
      {"mesh/mtllib_up.obj", "it names ../x.mtl, outside the model's folder"},
      {"mesh/mtllib_absolute.obj", "outside/x.mtl, outside the model's folder"},
      {"scene/deep/buffer_outside.gltf", "it names ../../../outside/x.bin, outside the model's folder"},
      {"scene/buffer_absolute.gltf", "outside/x.bin, outside the model's folder"},
  };
  expectRefusals(rows);
  // A folder given (a resource location) holds what the model may name besides its own.
  EXPECT_NE(read(models / "mesh/mtllib_up.obj", {}, {models}).scene, nullptr);
  EXPECT_NE(read(models / "scene/deep/buffer_outside.gltf", {}, {hostile() / "outside"}).scene, nullptr);
  // A link in the model's folder that leads out of it leads nowhere.
  const fs::path linked = models / "good" / "linked.gltf";
  std::ofstream(linked) << "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"link.bin\",\"byteLength\":36}]}";
  fs::remove(models / "good" / "link.bin");
  fs::create_symlink(hostile() / "outside" / "x.bin", models / "good" / "link.bin");
  const Outcome link = read(linked);
  EXPECT_EQ(link.scene, nullptr);
  EXPECT_EQ(link.reason, "it names link.bin, outside the model's folder");
  // A model that is not there, or a folder, is no model.
  EXPECT_FALSE(read(models / "good" / "missing.obj").scene);
  EXPECT_FALSE(read(models / "good").scene);
}

TEST(ALModelReader, GoodModelsReadAndTheBoundsFollowTheirSettings) {
  const fs::path good = hostile() / "models" / "good";
  for (const char* name : {"triangle.obj", "triangle.ply", "triangle.gltf"}) {
    SCOPED_TRACE(name);
    const Outcome outcome = read(good / name);
    ASSERT_NE(outcome.scene, nullptr) << outcome.reason;
    EXPECT_EQ(outcome.scene->mNumMeshes, 1u);
  }
  // A chain of 100 nodes, the triangle at its end, passes the default 256 levels but not 64.
  std::string chain = "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[";
  for (int i = 0; i < 99; i++) chain += "{\"children\":[" + std::to_string(i + 1) + "]},";
  std::ofstream(good / "chain.gltf")
      << chain << "{\"mesh\":0}],\"buffers\":[{\"uri\":\"triangle.bin\",\"byteLength\":36}],"
      << "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
      << "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}],"
      << "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}]}";
  KQ7::ALModelLimits shallow;
  shallow.maxDepth = 64;
  EXPECT_NE(read(good / "chain.gltf").scene, nullptr);
  EXPECT_EQ(read(good / "chain.gltf", shallow).reason, "its nodes nest deeper than modelmaxdepth (64)");
  // A grid of 10,000 quads reads in a few megabytes, not in one.
  std::ofstream grid(good / "grid.obj");
  for (int y = 0; y <= 100; y++)
    for (int x = 0; x <= 100; x++) grid << "v " << x << ' ' << y << " 0\n";
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 100; x++) grid << "f " << y * 101 + x + 1 << ' ' << y * 101 + x + 2 << ' ' << (y + 1) * 101 + x + 2 << ' ' << (y + 1) * 101 + x + 1 << '\n';
  grid.close();
  KQ7::ALModelLimits small;
  small.maxBytes = 1 << 20;
  EXPECT_NE(read(good / "grid.obj").scene, nullptr);
  const std::string reason = read(good / "grid.obj", small).reason;
  EXPECT_NE(reason.find("reading it would take more than modelmaxbytes (1048576 bytes)"), std::string::npos) << reason;
}

std::atomic<bool> closed{false};

TEST(ALModelReader, AnImportEndsOnceTheMachineCloses) {
  const fs::path good = hostile() / "models" / "good";
  closed = true;
  const Outcome outcome = read(good / "triangle.obj", {}, {}, [] { return closed.load(); });
  closed = false;
  EXPECT_EQ(outcome.scene, nullptr);
  EXPECT_EQ(outcome.reason, "the machine is closing");
  // Formats the importer does not read are refused as such, whatever their content.
  std::ofstream(good / "cube.blend") << "BLENDER";
  EXPECT_EQ(read(good / "cube.blend").reason, "its format is not one the importer reads");
}

}  // namespace
