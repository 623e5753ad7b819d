# The engine's archives of this build beside the case's program, and the case's hostile material
# scripts, written here: each named .txt, so that no group's own parse of its scripts meets them.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/scripts.py" .
