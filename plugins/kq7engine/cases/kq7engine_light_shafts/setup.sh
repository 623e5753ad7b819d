# The engine's archives of this build (build/tree/ogre_redist) beside the case's program, and the
# converted test meshes in the case's partition (hard links: the engine's archive refuses links
# out of a partition); the case runs in build/plugins/kq7engine/tests/<case>/case.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
for file in skinned.mesh skinned.skeleton; do ln "../../meshes/$file" "$file" 2>/dev/null || cp "../../meshes/$file" "$file"; done
