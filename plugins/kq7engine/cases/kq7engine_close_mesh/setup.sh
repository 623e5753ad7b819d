# The engine's archives of this build beside the case's program, and a mesh of 1.28 million
# triangles made by testsupport/hostile_files.py.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/hostile_files.py" bigmesh .
