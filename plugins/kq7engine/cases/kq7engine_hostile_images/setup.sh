# The engine's archives of this build beside the case's program, the image fixtures made by
# testsupport/hostile_files.py in the case's partition, and a material script with one material
# showing each image as its texture (and a sky box material showing the lying DDS as a cube map).
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/hostile_files.py" images .
for image in good.* huge.* short.* tables.jpg runs.hdr; do
  printf 'material "%s"\n{\n  technique\n  {\n    pass\n    {\n      texture_unit\n      {\n        texture %s\n      }\n    }\n  }\n}\n' "$image" "$image"
done >hostile.material
printf 'material sky\n{\n  technique\n  {\n    pass\n    {\n      texture_unit\n      {\n        cubic_texture huge.dds combinedUVW\n      }\n    }\n  }\n}\n' >>hostile.material
