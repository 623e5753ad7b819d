#!/usr/bin/python3
# Writes the hostile model files of the importer's tests into a folder: files that declare more
# than they hold, nest without end, instance themselves, name files outside their folder or ask a
# reader for unbounded work, each small. `hostile_models.py <folder>`; the models lie in
# <folder>/models/ (in mesh/, scene/ and other/ by family), the files they name outside it in
# <folder>/outside/ and <folder>/models/x.mtl, and good models beside them in <folder>/models/good/.
import json
import os
import struct
import sys

out = os.path.abspath(sys.argv[1])
models = os.path.join(out, "models")
outside = os.path.join(out, "outside")


def write(name, data):
    path = os.path.join(models, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def nested(open_, close, depth, inner=""):
    return open_ * depth + inner + close * depth


os.makedirs(outside, exist_ok=True)
with open(os.path.join(outside, "x.mtl"), "w") as f:
    f.write("newmtl stolen\nKd 1 0 0\n")
with open(os.path.join(outside, "x.bin"), "wb") as f:
    f.write(bytes(36))
TRIANGLE = "v 0 0 0\nv 1 0 0\nv 0 1 0\n"

# --- OBJ, PLY, STL ---------------------------------------------------------------------------------

write("mesh/face_300000.obj", TRIANGLE + "f " + " ".join(["1 2 3"] * 100000) + "\n")
# From models/mesh/deep/er/, four levels up is the folder holding models/ and outside/.
write("mesh/deep/er/mtllib_outside.obj", "mtllib ../../../../outside/x.mtl\n" + TRIANGLE + "f 1 2 3\n")
write("mesh/mtllib_up.obj", "mtllib ../x.mtl\n" + TRIANGLE + "f 1 2 3\n")
write("mesh/mtllib_absolute.obj", "mtllib %s\n" % os.path.join(outside, "x.mtl") + TRIANGLE + "f 1 2 3\n")
write("x.mtl", "newmtl beside\nKd 0 1 0\n")
write("mesh/header_only.ply", "ply\nformat ascii 1.0\n")
write("mesh/binary_vertices.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\n"
      "property float x\nproperty float y\nproperty float z\nend_header\n" + "\0" * 12)
write("mesh/binary_faces.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
      "property float y\nproperty float z\nelement face 1000000000\nproperty list uchar int vertex_indices\n"
      "end_header\n" + "\0" * 36 + "\3" + "\0" * 12)
# 84 + 50 * (2^31 + 1) is 134 in 32 bits: the size of a file of one facet.
write("mesh/facets_wrapped.stl", b"\0" * 80 + struct.pack("<I", 2 ** 31 + 1) + b"\0" * 50)

# --- Collada, X3D, glTF ----------------------------------------------------------------------------

COLLADA = '<?xml version="1.0"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">%s</COLLADA>'
SCENE = '<scene><instance_visual_scene url="#s"/></scene>'
write("scene/self_instance.dae", COLLADA % ('<library_nodes><node id="n"><instance_node url="#n"/></node></library_nodes>'
                                           '<library_visual_scenes><visual_scene id="s"><node id="r"><instance_node url="#n"/>'
                                           '</node></visual_scene></library_visual_scenes>' + SCENE))
write("scene/deep.dae", COLLADA % ('<library_visual_scenes><visual_scene id="s">' + nested("<node>", "</node>", 10000) +
                                   '</visual_scene></library_visual_scenes>' + SCENE))


def collada_mesh(count="9", stride="3"):
    return COLLADA % (
        '<library_geometries><geometry id="g"><mesh><source id="p"><float_array id="a" count="%s">0 0 0 1 0 0 0 1 0'
        '</float_array><technique_common><accessor source="#a" count="3" stride="%s"><param name="X" type="float"/>'
        '<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>'
        '<vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="1">'
        '<input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry>'
        '</library_geometries><library_visual_scenes><visual_scene id="s"><node id="r"><instance_geometry url="#g"/>'
        '</node></visual_scene></library_visual_scenes>' % (count, stride) + SCENE)


write("scene/count_minus_one.dae", collada_mesh(count="-1"))
write("scene/huge_stride.dae", collada_mesh(stride="100000000"))
write("scene/deep.x3d", '<?xml version="1.0"?><X3D><Scene>' + nested("<Transform>", "</Transform>", 10000) + "</Scene></X3D>")
GLTF_ASSET = {"version": "2.0"}
write("scene/deep_nodes.gltf", json.dumps({"asset": GLTF_ASSET, "scenes": [{"nodes": [0]}],
                                           "nodes": [{"children": [i + 1]} for i in range(9999)] + [{}]}))
write("scene/deep_json.gltf", '{"asset":{"version":"2.0"},"extras":' + nested("[", "]", 100000) + "}")


def gltf_buffer(uri):
    return json.dumps({"asset": GLTF_ASSET, "buffers": [{"uri": uri, "byteLength": 36}],
                       "bufferViews": [{"buffer": 0, "byteLength": 36}],
                       "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
                       "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
                       "nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}]})


write("scene/deep/buffer_outside.gltf", gltf_buffer("../../../outside/x.bin"))
write("scene/buffer_absolute.gltf", gltf_buffer(os.path.join(outside, "x.bin")))

# --- The others -------------------------------------------------------------------------------------

write("other/tess.nff", "tess 2000000000\ns 0 0 0 1\n")
write("other/counts.ase", '*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n*NODE_NAME "a"\n*MESH {\n*MESH_NUMVERTEX 2000000000\n'
      "*MESH_NUMFACES 2000000000\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n}\n}\n}\n")
write("other/counts.x", "xof 0303txt 0032\nMesh {\n2000000000;\n0;0;0;;\n1;\n3;0,0,0;;\n}\n")
x_mesh = "xof 0303txt 0032\nMesh {\n4;\n0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n2;\n3;0,1,2;, 4;0,1,2,3;;\n"
material = "Material {\n1;0;0;1;;\n1;\n0;0;0;;\n0;0;0;;\n}\n"
write("other/no_materials.x", x_mesh + "MeshMaterialList {\n1;\n2;\n0,0;;\n}\n}\n")
write("other/two_material_lists.x", x_mesh + ("MeshMaterialList {\n1;\n2;\n0,0;;\n" + material + "}\n") * 2 + "}\n")
write("other/deep.x", "xof 0303txt 0032\n" + nested("Frame {\n", "}\n", 10000))
write("other/deep.ac", "AC3Db\n" + "OBJECT world\nkids 1\n" + "OBJECT group\nkids 1\n" * 10000 + "OBJECT poly\nkids 0\n")
write("other/bad_weights.md5mesh", 'MD5Version 10\ncommandline ""\nnumJoints 1\nnumMeshes 1\n\n'
      'joints {\n"root" -1 ( 0 0 0 ) ( 0 0 0 )\n}\nmesh {\nshader ""\nnumverts 3\nvert 0 ( 0 0 ) 5 100\n'
      "vert 1 ( 0 0 ) 0 1\nvert 2 ( 0 0 ) 0 1\nnumtris 1\ntri 0 0 1 2\nnumweights 1\nweight 0 7 1 ( 0 0 0 )\n}\n")
joint = "JOINT j\n{\nOFFSET 0 0 1\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
write("other/deep.bvh", "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n" +
      joint * 20000 + "End Site\n{\nOFFSET 0 0 1\n}\n" + "}\n" * 20001 + "MOTION\nFrames: 1\nFrame Time: 0.04\n" +
      " ".join(["0"] * 60003) + "\n")
write("other/cycle.fbx", '; FBX 7.5.0 project file\nFBXHeaderExtension:  {\n  FBXHeaderVersion: 1003\n  FBXVersion: 7500\n}\n'
      'Objects:  {\n  Model: 1, "Model::a", "Null" {\n  }\n'
      '  Model: 2, "Model::b", "Null" {\n  }\n}\nConnections:  {\n  C: "OO",1,0\n  C: "OO",2,1\n  C: "OO",1,2\n}\n')

# --- Good models beside them -----------------------------------------------------------------------

write("good/triangle.obj", TRIANGLE + "f 1 2 3\n")
write("good/triangle.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n")
write("good/triangle.gltf", gltf_buffer("triangle.bin"))
with open(os.path.join(models, "good", "triangle.bin"), "wb") as f:
    f.write(struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0))
