# The engine's archives of this build beside the case's program, and the case's compositor scripts.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/scripts.py" .
