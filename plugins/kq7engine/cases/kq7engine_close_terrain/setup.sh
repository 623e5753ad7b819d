# The engine's archives of this build beside the case's program, and a height map of the largest
# terrain the engine builds by default (1025 x 1025).
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 -c '
import math
n = 1025
row = bytes(int(127 + 100 * math.sin(x / 40.0)) for x in range(n))
open("hills.pgm", "wb").write(b"P5\n%d %d\n255\n" % (n, n) + row * n)'
