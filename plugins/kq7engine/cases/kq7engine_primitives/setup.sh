# The engine's archives of this build (build/tree/ogre_redist) beside the case's program, and in the
# case's partition a 65 x 65 16-bit ramp (0 at the left edge, the maximum at the right) with a
# 64 x 64 one that no terrain takes; the case runs in build/plugins/kq7engine/tests/<case>/case.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
convert -size 65x65 -depth 16 gradient: -rotate 90 ramp.png
convert -size 64x64 -depth 16 gradient: -rotate 90 ramp64.png
