# The engine's archives of this build (build/tree/ogre_redist) beside the case's program, and the
# unit square converted from testdata/meshes in the case's partition (a hard link: the engine's
# archive refuses links out of a partition); the case runs in build/plugins/kq7engine/tests/<case>/case.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
ln ../../meshes/quad.mesh quad.mesh 2>/dev/null || cp ../../meshes/quad.mesh quad.mesh
