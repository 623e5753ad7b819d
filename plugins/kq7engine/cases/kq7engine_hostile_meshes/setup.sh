# The engine's archives of this build beside the case's program, and the mesh and skeleton
# fixtures made by testsupport/hostile_files.py in the case's partition (models.txt names them).
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/hostile_files.py" models .
