# The engine's archives of this build beside the case's program, and the unit square of
# testdata/meshes (a hard link: the engine's archive refuses links out of a partition).
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
ln ../../meshes/quad.mesh quad.mesh 2>/dev/null || cp ../../meshes/quad.mesh quad.mesh
