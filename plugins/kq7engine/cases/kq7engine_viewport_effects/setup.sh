# The engine's archives of this build (build/tree/ogre_redist) beside the case's program; the case
# runs in build/plugins/kq7engine/tests/<case>/case. A link from inside the partition to a folder
# outside it, whose path the script reads from linked.txt.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
rm -rf ../outside
mkdir ../outside
ln -s ../outside linked
printf '%s' "$(pwd)/linked" >linked.txt
