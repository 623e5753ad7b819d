#!/usr/bin/python3
"""The maths natives' independent oracle: 2,000 random cases computed in float64 by SciPy's rotation
module, for the six Euler orders both ways, slerp, the rotation between two vectors and the rotation
of a vector. Inputs are float32 values, so that the natives read exactly what was computed with.
Each line: native;argument shapes;inputs;expected outputs;comparison (plain, angles, quat_sign).
Usage: maths_oracle.py OUT
"""
import sys

import numpy as np
from scipy.spatial.transform import Rotation, Slerp

rng = np.random.default_rng(20261228)
ORDERS = ["XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"]
lines = []


def f32(values):
    return np.asarray(values, dtype=np.float32).astype(np.float64)


def emit(native, shape, inputs, outputs, comparison):
    text = lambda values: " ".join(repr(float(v)) for v in values)
    lines.append(f"{native};{shape};{text(inputs)};{text(outputs)};{comparison}")


def quaternion():
    # Any length, so that the natives' normalising is part of the case.
    return f32(rng.normal(size=4) * rng.uniform(0.5, 2.0))


def vector():
    return f32(rng.normal(size=3) * rng.uniform(0.5, 2.0))


for order in ORDERS:
    # [t0 t1 t2]: the angle about the middle axis, then about the first and the third.
    for _ in range(100):
        t = f32([rng.uniform(-1.5, 1.5), rng.uniform(-3.1, 3.1), rng.uniform(-3.1, 3.1)])
        q = Rotation.from_euler(order, [t[1], t[0], t[2]]).as_quat()
        emit(f"KQ7MathsEuler{order}ToQuat", "3", t, q, "quat_sign")
    made = 0
    while made < 100:
        q = quaternion()
        first, middle, third = Rotation.from_quat(q).as_euler(order)
        # Close to the gimbal lock the decomposition is not determined to float precision.
        if abs(middle) > np.pi / 2 - 0.05:
            continue
        emit(f"KQ7MathsQuatToEuler{order}", "4", q, [middle, first, third], "angles")
        made += 1

made = 0
while made < 300:
    a, b, t = quaternion(), quaternion(), f32([rng.uniform(0.0, 1.0)])[0]
    na, nb = a / np.linalg.norm(a), b / np.linalg.norm(b)
    # Nearly parallel ends are interpolated linearly by the engine.
    if abs(np.dot(na, nb)) > 0.99:
        continue
    q = Slerp([0.0, 1.0], Rotation.from_quat([na, nb]))([t]).as_quat()[0]
    emit("KQ7MathsQuatInterpolate", "4,4,F,I", list(a) + list(b) + [t, 1], q, "quat_sign")
    made += 1

made = 0
while made < 250:
    s, d = vector(), vector()
    cosine = np.dot(s, d) / (np.linalg.norm(s) * np.linalg.norm(d))
    if abs(cosine) > 0.999:
        continue
    axis = np.cross(s, d)
    axis /= np.linalg.norm(axis)
    q = Rotation.from_rotvec(axis * np.arccos(cosine)).as_quat()
    emit("KQ7MathsGetRotationTo", "3,3", list(s) + list(d), q, "quat_sign")
    made += 1

for _ in range(250):
    q, v = quaternion(), vector()
    emit("KQ7MathsQuatGetDirection", "4,3", list(q) + list(v), Rotation.from_quat(q).apply(v), "plain")

with open(sys.argv[1], "w") as out:
    out.write("\n".join(lines) + "\n")
