# The engine's archives of this build (build/tree/ogre_redist) beside the case's program, and
# Debian's test models in the case's partition under the lower-case names the machine looks up:
# the duck (also under a "content://" name, and as "my car.dae" for the conversions, beside the
# case and in a folder), the skinned model and the invalid files. The first partition, ro/, is
# read-only and empty: the conversions write into the next one, the case's folder.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
mkdir ro
models=/usr/share/assimp/models
cp "$models/Collada/duck.dae" "$models/Collada/duckCM.tga" .
cp "$models/Collada/duck.dae" "my car.dae"
mkdir -p content:/x/models drop
cp "$models/Collada/duck.dae" "$models/Collada/duckCM.tga" content:/x/models/
cp "$models/Collada/duckCM.tga" drop/
cp "$models/Collada/duck.dae" "drop/my car.dae"
cp "$models/glTF2/simple_skin/simple_skin.gltf" .
mkdir invalid
for file in "$models"/invalid/*; do
  name="$(basename "$file")"
  case "$name" in OutOfMemory.off | readme.txt) continue ;; esac
  cp "$file" "invalid/${name,,}"
done
