#!/usr/bin/python3
# Writes the case's model: a glTF file with its data inline.
import base64, json, struct, sys
# A turned root ("turn", a quarter turn about X) holding a spinning node without mesh ("spinner",
# half a turn about Y in one second) and a triangle ("base").
positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
times = struct.pack("<2f", 0, 1)
rotations = struct.pack("<8f", 0, 0, 0, 1, 0, 1, 0, 0)
data = positions + indices + times + rotations
views, offset = [], 0
for part in (positions, indices, times, rotations):
    views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(part)})
    offset += len(part)
views[1]["byteLength"] = 6
model = {
    "asset": {"version": "2.0"},
    "scene": 0,
    "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "turn", "rotation": [0.7071068, 0, 0, 0.7071068], "children": [1, 2]},
              {"name": "spinner"}, {"name": "base", "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
    "animations": [{"name": "spin", "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}}],
                    "samplers": [{"input": 2, "output": 3, "interpolation": "LINEAR"}]}],
    "buffers": [{"byteLength": len(data),
                 "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    "bufferViews": views,
    "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
        {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC4"},
    ],
}
json.dump(model, open(sys.argv[1], "w"))
