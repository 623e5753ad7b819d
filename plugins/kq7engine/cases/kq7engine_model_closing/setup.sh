# The engine's archives of this build beside the case's program, and in its partition a sound
# model large enough that Assimp reads it for seconds: a grid of 800 x 800 vertices in quads.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 - <<'PY'
n = 800
with open("grid.obj", "w") as f:
    f.write("".join("v %d %d %d\n" % (x, y, (x * y) % 7) for y in range(n) for x in range(n)))
    f.write("".join("f %d %d %d %d\n" % (y * n + x + 1, y * n + x + 2, (y + 1) * n + x + 2, (y + 1) * n + x + 1)
                    for y in range(n - 1) for x in range(n - 1)))
PY
