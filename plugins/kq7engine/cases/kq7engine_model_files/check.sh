# What the conversions wrote, read by the peers that read these formats: the scene document by
# xmllint, every mesh by OGRE's own converter, every texture by ImageMagick; nothing else beside
# the output folders, nothing outside the partition; and every invalid file refused as not valid.
# OGRE's own dotScene plugin (in the test program beside the cases) reads as many entities as the
# document names.
echo "not valid: $(grep -c 'KQ7SceneLoadFile : File not valid: .*/invalid/' log/*.log)"
xmllint --noout cars/my_car/my_car.scene && echo "scene read"
for mesh in cars/my_car/meshes/*.mesh; do
  OgreXMLConverter -log /dev/null "$mesh" "$(mktemp -d)/mesh.xml" >/dev/null 2>&1 && echo "mesh read"
done
for texture in cars/my_car/textures/*; do
  identify "$texture" >/dev/null && echo "texture read"
done
echo "document entities $(grep -c '<entity' cars/my_car/my_car.scene)"
../../kq7_dotscene_reader cars/my_car my_car.scene 2>/dev/null | grep '^entities'
ls -A cars ex
test -e ../x || echo "nothing beside the partition"
ls -A ro
