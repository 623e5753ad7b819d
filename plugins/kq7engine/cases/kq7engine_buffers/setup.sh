# The engine's archives of this build (build/tree/ogre_redist) beside the case's program; the case
# runs in build/plugins/kq7engine/tests/<case>/case. A folder outside the partition and a link to it
# from inside, whose paths the script reads from outside.txt and linked.txt.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
rm -rf ../outside ../dotdot.png
mkdir ../outside
printf '%s' "$(cd ../outside && pwd)" >outside.txt
ln -s ../outside linked
printf '%s' "$(pwd)/linked" >linked.txt
