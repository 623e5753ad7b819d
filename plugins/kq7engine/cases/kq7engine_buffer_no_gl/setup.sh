# The engine's archives of this build (build/tree/ogre_redist) beside the case's program; the case
# runs in build/plugins/kq7engine/tests/<case>/case.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
