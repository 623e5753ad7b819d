# The engine's archives of this build (build/tree/ogre_redist) beside the case's program, and the
# case's model, written by model.py.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "$0")/model.py" spinner.gltf
