# The engine's archives of this build (build/tree/ogre_redist) beside the case's program, and the
# box of 2 on a side converted from testdata/meshes in the case's partition (a hard link: the
# engine's archive refuses links out of a partition); the case runs in
# build/plugins/kq7engine/tests/<case>/case.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
ln ../../meshes/platform.mesh platform.mesh 2>/dev/null || cp ../../meshes/platform.mesh platform.mesh
