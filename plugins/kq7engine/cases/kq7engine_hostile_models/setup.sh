# The engine's archives of this build (build/tree/ogre_redist) beside the case's program; the
# hostile models and the good ones beside them in the case's partition (models/), and the files
# they name outside the models' folders in outside/ and models/x.mtl.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "$0")/../../testsupport/hostile_models.py" .
