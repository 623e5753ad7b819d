# The engine's archives of this build beside the case's program, and the height map fixtures made
# by testsupport/hostile_files.py in the case's partition.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/hostile_files.py" heightmaps .
